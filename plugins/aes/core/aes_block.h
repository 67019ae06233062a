// One-block AES in the 32-bit table-driven form: four table lookups per column
// and round, rounds unrolled, the round count chosen once at entry.
#pragma once
#include <cstdint>

namespace aes {

// `rounds` is 10, 12 or 14; `encKeys` / `decKeys` hold 4 * (rounds + 1) words.
// `in` and `out` may be the same block.
void EncryptBlock(const uint32_t* encKeys, int rounds, const uint8_t in[16], uint8_t out[16]);
void DecryptBlock(const uint32_t* decKeys, int rounds, const uint8_t in[16], uint8_t out[16]);

}  // namespace aes
