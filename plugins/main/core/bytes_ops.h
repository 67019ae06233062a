// The byte work of the general utilities: the case-insensitive 32-bit hash
// and the XOR of whole four-byte groups. Core: no host types.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace maincore {

// Starts from the length + 1 and folds in each byte, lowered for A to Z:
// h = c XOR (h rotated left by 3). "" gives 1, "a" and "A" give 113.
uint32_t Hash32(std::string_view bytes);

// XORs every complete group of four bytes, counted from the start, with
// `key` repeated four times; the last size % 4 bytes stay as they are.
void XorWholeGroups(std::span<uint8_t> bytes, uint8_t key);

}  // namespace maincore
