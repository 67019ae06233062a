// 16- and 32-bit integers as bytes, big-endian or little-endian.
#pragma once
#include <cstdint>

namespace largestream {

inline void Put16(uint8_t* p, uint16_t v, bool little) {
    p[little ? 0 : 1] = static_cast<uint8_t>(v);
    p[little ? 1 : 0] = static_cast<uint8_t>(v >> 8);
}

inline uint16_t Get16(const uint8_t* p, bool little) {
    return static_cast<uint16_t>(little ? p[0] | p[1] << 8 : p[1] | p[0] << 8);
}

inline void Put32(uint8_t* p, uint32_t v, bool little) {
    for (int i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t Get32(const uint8_t* p, bool little) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[little ? i : 3 - i]) << (8 * i);
    return v;
}

}  // namespace largestream
