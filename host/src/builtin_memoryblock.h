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
    void own(int32_t n);
    // Takes a new size, keeping the bytes that fit and zeros after them.
    void resize(int32_t n);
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

// The bytes that may be touched from the block's address: its size, or for a
// block of unknown size what the host knows lies behind the address (to the
// end of the string or record it points into, see known_extents.h); -1 when
// nothing is known.
int64_t ReachableBytes(const MemoryBlockState& st);

}  // namespace rbhost
