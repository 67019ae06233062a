// The built-in MemoryBlock class: bytes it owns, or memory it wraps.
#pragma once
#include <cstdint>
#include <vector>

#include "internal.h"

namespace rbhost {

// A memory block's bytes. The data address is a word of the block's own
// object record (its MemoryBlock instance data), so a plug-in that finds
// that word can point the block at other memory; a block whose word does not
// point at its own bytes (wrapped or redirected memory) has an unknown size.
struct MemoryBlockState : BuiltinState {
    explicit MemoryBlockState(uint8_t*& dataWord) : ptr(dataWord) {}
    MemoryBlockState(const MemoryBlockState&) = delete;
    MemoryBlockState& operator=(const MemoryBlockState&) = delete;

    // Owns `n` zero bytes (one spare byte: the address is never null).
    void own(int32_t n) {
        owned.assign(static_cast<size_t>(n) + 1, 0);
        ptr = owned.data();
        ownedSize = n;
    }
    bool ownsBytes() const { return ptr == owned.data(); }

    std::vector<uint8_t> owned;
    int32_t ownedSize = 0;
    uint8_t*& ptr;  // the record's data word
    // The byte count as the host reports it: -1 unless the block shows its own bytes.
    struct SizeView {
        const MemoryBlockState* st;
        operator int32_t() const { return st->ownsBytes() ? st->ownedSize : -1; }
    } size{this};
    bool littleEndian = true;
};

HostObjectRecord* NewMemoryBlock(int32_t size);         // null when size < 0
HostObjectRecord* WrapMemory(void* address);            // size -1

}  // namespace rbhost
