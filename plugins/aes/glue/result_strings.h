// The string entries the library looks up once at entry, and the result
// strings built with them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rbsdk/values.h"

namespace pellum {

// Looks up REALBuildString, REALLockString and REALUnlockString.
void LookUpStringEntries();

// A new string with room for `capacity` bytes of output, or nil.
HostString NewResultString(size_t capacity);

// Where the output goes: the text of a string from NewResultString.
inline uint8_t* ResultBytes(HostString s) { return s->buffer + 1; }

// Shrinks the string to the `length` bytes written.
void SetResultLength(HostString s, size_t length);

// A new string holding a copy of the bytes (empty when length is 0), or nil.
HostString CopyToString(const uint8_t* bytes, size_t length);

}  // namespace pellum
