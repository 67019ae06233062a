// Global memory blocks as Windows hands them out: a block is named by a
// 32-bit handle from platform/handles (Kind::GlobalMemory), never by its
// address, and its bytes are reached between GlobalLock and GlobalUnlock.
// The lock count is kept per block; a locked block may still be freed, as on
// Windows, after which addresses from GlobalLock must not be used. Every call
// is thread-safe. A packed DIB is such a block: its BITMAPINFOHEADER, the
// colour table (8 bits and fewer), then the rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::memory {

using HGLOBAL = uint32_t;  // 0: none

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr uint32_t GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Largest block GlobalAlloc makes; bigger requests fail like exhausted memory.
constexpr size_t kMaxGlobalBlock = size_t{1} << 34;

// A new block of `bytes` bytes (zero-filled with GMEM_ZEROINIT, else of
// content not cleared); 0 when it cannot be made. Every flag value is taken as
// movable: a handle is always a handle, never an address.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);

// The block's first byte, counting one lock; null for an unknown handle or a
// block of 0 bytes.
void* GlobalLock(HGLOBAL block);

// Counts one lock off. True while locks remain; false when this was the last
// lock, and false (with nothing changed) when the block was not locked or the
// handle is unknown.
bool GlobalUnlock(HGLOBAL block);

// The block's size in bytes; 0 for an unknown handle.
size_t GlobalSize(HGLOBAL block);

// Locks held on the block now; 0 for an unknown handle.
uint32_t GlobalLockCount(HGLOBAL block);

// Frees the block: 0 when it was freed, else the handle itself (unknown,
// freed already), as Windows reports it.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace platform::memory
