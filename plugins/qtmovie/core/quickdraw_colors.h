// Host colours (0x00RRGGBB) and 16-bit-per-component colours, both ways,
// and the 4-byte time code record the time code objects keep.
#pragma once
#include <cstdint>

namespace qtmovie {

struct Rgb16 {
    uint16_t red, green, blue;
};

/// Each 8-bit component c widened to c x 257.
Rgb16 ToRgb16(uint32_t hostColor);
/// The high byte of each component.
uint32_t ToHostColor(const Rgb16& color);

/// A time code record as its 4 bytes: a counter, or hours, minutes,
/// seconds and frames in that byte order.
struct RecordBytes {
    uint8_t b[4] = {0, 0, 0, 0};
    int32_t Counter() const;
    void SetCounter(int32_t value);
};

/// Sets or clears `bit` in `flags`.
int32_t WithFlag(int32_t flags, int32_t bit, bool on);

}  // namespace qtmovie
