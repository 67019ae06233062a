// What the host knows lies behind an address: object and string records (in
// low memory), and the text of strings a plug-in holds (REALLockString, as a
// StringMemoryBlockZPX does). A memory block over such memory has no size of
// its own, yet its accesses can stop at the end of what it points into. Other
// memory (a string's text that no plug-in holds, a block's own bytes, the
// plug-ins' memory) stays unknown.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rbhost {

// Notes `bytes` bytes from `start` as live; a later note of the same start
// replaces it. Safe from any thread.
void NoteKnownExtent(const void* start, size_t bytes);
void ForgetKnownExtent(const void* start);
// Bytes from `p` to the end of the live extent that holds it; -1 when none
// does (0 at its very end).
int64_t KnownBytesFrom(const void* p);

}  // namespace rbhost
