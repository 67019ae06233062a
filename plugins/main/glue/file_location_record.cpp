// Packing and unpacking of the FSSpec record.
#include "glue/file_location_record.h"

#include <cstring>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"

namespace zpxmain {
namespace {

constexpr size_t kParIdAt = 2;
constexpr size_t kNameAt = 6;

}  // namespace

HostMemoryBlock FSSpecBlock(const FSSpec& location) {
    unsigned char bytes[kFSSpecRecordSize];
    std::memcpy(bytes, &location.vRefNum, sizeof location.vRefNum);
    std::memcpy(bytes + kParIdAt, &location.parID, sizeof location.parID);
    std::memcpy(bytes + kNameAt, location.name, sizeof location.name);
    return bridge::NewMemoryBlockFromBytes(bytes, kFSSpecRecordSize);
}

std::optional<FSSpec> FSSpecFromBlock(HostMemoryBlock block) {
    if (!block) return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(bridge::memoryBlockGetPtr(block));
    if (!p || bridge::memoryBlockGetSize(block) < kFSSpecRecordSize) return std::nullopt;
    FSSpec location{};
    std::memcpy(&location.vRefNum, p, sizeof location.vRefNum);
    std::memcpy(&location.parID, p + kParIdAt, sizeof location.parID);
    std::memcpy(location.name, p + kNameAt, sizeof location.name);
    return location;
}

}  // namespace zpxmain
