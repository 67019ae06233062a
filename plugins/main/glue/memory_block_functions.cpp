// Copies between host strings and memory blocks. A block of unknown size
// (one that wraps memory it does not own) has no bytes that can be counted,
// so copies of it give nil rather than read past what it holds.
#include <cstring>
#include <optional>
#include <span>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

// The bytes a block holds, when it has an address and a known size.
std::optional<std::span<const uint8_t>> BytesOf(HostMemoryBlock block) {
    if (!block) return std::nullopt;
    const int32_t size = bridge::memoryBlockGetSize(block);
    const auto* p = static_cast<const uint8_t*>(bridge::memoryBlockGetPtr(block));
    if (size < 0 || (!p && size > 0)) return std::nullopt;
    return std::span<const uint8_t>(p, static_cast<size_t>(size));
}

// A new block of `size` bytes starting with `bytes` (at most size of them),
// zeros after.
HostMemoryBlock NewBlockFrom(std::span<const uint8_t> bytes, int32_t size) {
    HostMemoryBlock block = bridge::newMemoryBlock(size);
    if (!block) return nullptr;
    auto* p = static_cast<uint8_t*>(bridge::memoryBlockGetPtr(block));
    if (!p) {
        bridge::REALUnlockObject(block);
        return nullptr;
    }
    const size_t n = bytes.size() < static_cast<size_t>(size) ? bytes.size() : static_cast<size_t>(size);
    if (n > 0) std::memcpy(p, bytes.data(), n);
    return block;
}

HostString RawString(std::span<const uint8_t> bytes) {
    return bridge::BuildHostString(bytes.data(), static_cast<int32_t>(bytes.size()), rbsdk::kEncodingRawBytes);
}

}  // namespace

HostMemoryBlock StringToMemoryBlock(HostString s) {
    if (!s) return nullptr;
    const std::string_view text = bridge::StringBytes(s);
    return NewBlockFrom({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                        static_cast<int32_t>(text.size()));
}

// Shares the string's bytes without copying; the block holds a reference to
// the string, so its memory stays valid as long as the block lives.
HostMemoryBlock StringToMemoryBlockByReference(HostString s) { return NewStringMemoryBlock(s); }

HostString MemoryBlockToString(HostMemoryBlock block) {
    const auto bytes = BytesOf(block);
    return bytes ? RawString(*bytes) : nullptr;
}

HostString MemoryBlockToStringWithLength(HostMemoryBlock block, int32_t length) {
    const auto bytes = BytesOf(block);
    if (!bytes || length <= 0) return nullptr;
    return RawString(bytes->first(std::min(bytes->size(), static_cast<size_t>(length))));
}

HostMemoryBlock CloneMemoryBlock(HostMemoryBlock block) {
    const auto bytes = BytesOf(block);
    return bytes ? NewBlockFrom(*bytes, static_cast<int32_t>(bytes->size())) : nullptr;
}

HostMemoryBlock CloneMemoryBlockWithLength(HostMemoryBlock block, int32_t length) {
    const auto bytes = BytesOf(block);
    if (!bytes || length < 0) return nullptr;
    return NewBlockFrom(*bytes, length);
}

}  // namespace zpxmain
