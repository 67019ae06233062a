// Lookup tables of the 32-bit table-driven AES, computed at compile time from
// the S-box and the MixColumns / InvMixColumns matrices.
//
// Words are big-endian views of a state column: byte 0 of the column is the
// top byte. te[0][x] is the column MixColumns makes of S(x) in row 0, te[1..3]
// are the same column rotated right by 8, 16 and 24 bits; td likewise for
// InvMixColumns and the inverse S-box. The last rounds use the byte S-boxes.
#pragma once
#include <array>
#include <cstdint>

namespace aes {

struct CipherTables {
    alignas(64) uint32_t te[4][256];
    alignas(64) uint32_t td[4][256];
    alignas(64) uint8_t sbox[256];
    alignas(64) uint8_t invSbox[256];
};

extern const CipherTables kTables;

// GF(2^8) arithmetic with the AES polynomial x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t GfDouble(uint8_t a) {
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = GfDouble(a);
        b >>= 1;
    }
    return r;
}

constexpr uint32_t Column(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | uint32_t{b3};
}

// InvMixColumns of one column; used for the decryption round keys.
constexpr uint32_t InvMixColumn(uint32_t w) {
    const uint8_t a0 = static_cast<uint8_t>(w >> 24), a1 = static_cast<uint8_t>(w >> 16);
    const uint8_t a2 = static_cast<uint8_t>(w >> 8), a3 = static_cast<uint8_t>(w);
    auto row = [](uint8_t x0, uint8_t x1, uint8_t x2, uint8_t x3) {
        return static_cast<uint8_t>(GfMul(x0, 14) ^ GfMul(x1, 11) ^ GfMul(x2, 13) ^ GfMul(x3, 9));
    };
    return Column(row(a0, a1, a2, a3), row(a1, a2, a3, a0), row(a2, a3, a0, a1),
                  row(a3, a0, a1, a2));
}

}  // namespace aes
