// Conversions of QuickDraw's stored pixels into 32-bit A,R,G,B.
#pragma once
#include <cstdint>

namespace mtb {

/// A 5-bit channel widened to 8 bits by repeating its high bits.
inline uint8_t Widen5(uint32_t v) { return uint8_t(v << 3 | v >> 2); }

/// One 16-bit 1-5-5-5 pixel (the high bit ignored) as A,R,G,B.
inline void Put555(uint16_t v, uint8_t* out) {
    out[0] = 0xFF;
    out[1] = Widen5(v >> 10 & 31);
    out[2] = Widen5(v >> 5 & 31);
    out[3] = Widen5(v & 31);
}

inline void PutRgb(uint32_t rgb, uint8_t* out) {
    out[0] = 0xFF;
    out[1] = uint8_t(rgb >> 16);
    out[2] = uint8_t(rgb >> 8);
    out[3] = uint8_t(rgb);
}

}  // namespace mtb
