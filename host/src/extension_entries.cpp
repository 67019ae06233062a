// Entries this host offers its own plug-ins beyond the plug-in interface's
// list. A plug-in asks the resolver for one by name and does without it
// (through the ordinary entries) when a host lacks it.
//
//   rbhostNewStringToFill: HostString (int32_t length). A raw-bytes string
//   of that length whose bytes are not cleared first; the caller writes all
//   of them before handing the string on, or releases it unseen. Saves the
//   clearing pass of REALBuildString(nullptr, length) for bulk reads.
//
//   rbhostMemoryBlockReachableBytes: int32_t (HostMemoryBlock). The bytes a
//   plug-in may read or write from the block's address (memoryBlockGetPtr):
//   its size when it has one; for a block of unknown size over memory the
//   host knows (a string's text, a host record, another block's bytes), the
//   bytes from the address to the end of it; -1 when the host knows nothing
//   of the memory; 0 for nil or an object that is no memory block. At most
//   2^31 - 1.
#include <algorithm>

#include "builtin_memoryblock.h"
#include "internal.h"

namespace rbhost {
namespace {

HostString NewStringToFillEntry(int32_t length) {
    try {
        return NewStringToFill(length);
    } catch (...) {
        return nullptr;  // nothing may cross into plug-in code
    }
}

int32_t MemoryBlockReachableBytesEntry(HostMemoryBlock block) {
    const auto* st = BuiltinOf<MemoryBlockState>(block);
    if (!st) return 0;
    if (!st->ptr) return st->size < 0 ? -1 : 0;
    return static_cast<int32_t>(std::min<int64_t>(ReachableBytes(*st), INT32_MAX));
}

}  // namespace

void* ExtensionEntry(std::string_view name) {
    if (name == "rbhostNewStringToFill") return reinterpret_cast<void*>(&NewStringToFillEntry);
    if (name == "rbhostMemoryBlockReachableBytes") return reinterpret_cast<void*>(&MemoryBlockReachableBytesEntry);
    return nullptr;
}

}  // namespace rbhost
