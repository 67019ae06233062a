// Byte-wise operations on byte strings.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "buffer.h"

namespace strcore {

enum class BitOp { And, Or, Xor };

// Byte i of the result is a[i] op key[i mod key length]; an empty key
// combines every byte with a single zero byte.
Bytes CombineBytes(BitOp op, std::string_view a, std::string_view key);

// Non-overlapping occurrences of find in s, counted from the left; 0 for an
// empty find.
size_t CountOccurrences(std::string_view s, std::string_view find);

// Bytes below 32 or above 127 become the replacement.
Bytes ReplaceNonPrintable(std::string_view s, unsigned char replacement);

// 0: every byte below 128; 1: every byte 32-127; 2: every byte 32 or more.
// Any other mode, and an empty string, give false.
bool IsAsciiString(std::string_view s, int32_t mode);

// The parts one after another.
Bytes ConcatBytes(std::span<const std::string_view> parts);

}  // namespace strcore
