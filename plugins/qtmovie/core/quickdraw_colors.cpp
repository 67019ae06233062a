// Colour widening and the time code record's bytes.
#include "core/quickdraw_colors.h"

#include <cstring>

namespace qtmovie {

Rgb16 ToRgb16(uint32_t c) {
    return {uint16_t((c >> 16 & 0xFF) * 257), uint16_t((c >> 8 & 0xFF) * 257), uint16_t((c & 0xFF) * 257)};
}

uint32_t ToHostColor(const Rgb16& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

int32_t RecordBytes::Counter() const {
    int32_t v;
    std::memcpy(&v, b, 4);  // the counter shares the bytes in native order
    return v;
}

void RecordBytes::SetCounter(int32_t value) { std::memcpy(b, &value, 4); }

int32_t WithFlag(int32_t flags, int32_t bit, bool on) { return on ? (flags | bit) : (flags & ~bit); }

}  // namespace qtmovie
