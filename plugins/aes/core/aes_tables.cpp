// The S-boxes and round tables, computed at compile time.
#include "aes_tables.h"

namespace aes {
namespace {

constexpr uint8_t GfInverse(uint8_t a) {
    if (a == 0) return 0;
    // a^254 = a^-1 in GF(2^8).
    uint8_t r = 1, base = a;
    for (int e = 254; e; e >>= 1) {
        if (e & 1) r = GfMul(r, base);
        base = GfMul(base, base);
    }
    return r;
}

constexpr uint8_t Rotl8(uint8_t x, int n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr uint8_t SubByte(uint8_t x) {
    const uint8_t b = GfInverse(x);
    return static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
}

constexpr uint32_t RotateRight(uint32_t w, int n) { return (w >> n) | (w << (32 - n)); }

constexpr CipherTables BuildTables() {
    CipherTables t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = SubByte(static_cast<uint8_t>(x));
        t.sbox[x] = s;
        t.invSbox[s] = static_cast<uint8_t>(x);
    }
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.sbox[x];
        const uint8_t is = t.invSbox[x];
        // Column 0 of MixColumns is (2, 1, 1, 3); of InvMixColumns (14, 9, 13, 11).
        const uint32_t e = Column(GfMul(s, 2), s, s, GfMul(s, 3));
        const uint32_t d = Column(GfMul(is, 14), GfMul(is, 9), GfMul(is, 13), GfMul(is, 11));
        for (int r = 0; r < 4; ++r) {
            t.te[r][x] = r ? RotateRight(e, 8 * r) : e;
            t.td[r][x] = r ? RotateRight(d, 8 * r) : d;
        }
    }
    return t;
}

}  // namespace

constinit const CipherTables kTables = BuildTables();

}  // namespace aes
