// Host records (objects and strings) kept in the low 2 GiB of the address
// space, so that a record's address fits a host Integer and reads back as the
// same address. When no low memory is left a record comes from the ordinary
// heap; its address then does not fit, and plug-ins that report addresses
// give 0 for it rather than a truncated one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rbhost {

// A block of `size` bytes, 16-byte aligned, contents not cleared; null when
// memory is exhausted. Safe from any thread.
void* AllocateLowRecord(size_t size);
// Gives back a block from AllocateLowRecord (null is ignored).
void FreeLowRecord(void* record);
// Bytes from p to the end of the live low-memory record holding p (its block,
// the size asked rounded up to 16 bytes); -1 when p lies in none (records from
// the heap fallback are not traced).
int64_t LowRecordBytesFrom(const void* p);

}  // namespace rbhost
