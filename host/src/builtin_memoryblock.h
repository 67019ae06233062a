#pragma once
#include <cstdint>
#include <vector>

#include "internal.h"

namespace rbhost {

// Bytes of a memory block: owned, or memory it wraps (size -1: unknown).
struct MemoryBlockState : BuiltinState {
    std::vector<uint8_t> owned;
    uint8_t* ptr = nullptr;
    int32_t size = 0;
    bool littleEndian = true;
};

HostObjectRecord* NewMemoryBlock(int32_t size);         // null when size < 0
HostObjectRecord* WrapMemory(void* address);            // size -1

}  // namespace rbhost
