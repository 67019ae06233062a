// Packing and unpacking of the file-specification record.
#include "glue/fsspec_record.h"

#include <cstring>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"

namespace zpxmain {
namespace {

constexpr size_t kParIdAt = 2;
constexpr size_t kNameAt = 6;

}  // namespace

HostMemoryBlock FSSpecBlock(const FSSpec& spec) {
    unsigned char bytes[kFSSpecRecordSize];
    std::memcpy(bytes, &spec.vRefNum, sizeof spec.vRefNum);
    std::memcpy(bytes + kParIdAt, &spec.parID, sizeof spec.parID);
    std::memcpy(bytes + kNameAt, spec.name, sizeof spec.name);
    return bridge::NewMemoryBlockFromBytes(bytes, kFSSpecRecordSize);
}

std::optional<FSSpec> FSSpecFromBlock(HostMemoryBlock block) {
    if (!block) return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(bridge::memoryBlockGetPtr(block));
    if (!p || bridge::memoryBlockGetSize(block) < kFSSpecRecordSize) return std::nullopt;
    FSSpec spec{};
    std::memcpy(&spec.vRefNum, p, sizeof spec.vRefNum);
    std::memcpy(&spec.parID, p + kParIdAt, sizeof spec.parID);
    std::memcpy(spec.name, p + kNameAt, sizeof spec.name);
    return spec;
}

}  // namespace zpxmain
