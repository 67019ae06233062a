// Basic movie toolbox types: four-character codes, fixed-point numbers and
// time values, sized as the file format and the QuickTime API use them.
#pragma once
#include <cstdint>

namespace mtb {

using OSErr = int16_t;
using OSType = uint32_t;      // four-character code, first character in the high byte
using Fixed = int32_t;        // 16.16 signed
using ShortFixed = int16_t;   // 8.8 signed (volumes)
using TimeScale = int32_t;    // units per second
using TimeValue = int32_t;    // the 32-bit API's times
using TimeValue64 = int64_t;  // times inside the engine

constexpr Fixed kFixed1 = 0x00010000;
constexpr ShortFixed kFullVolume = 0x0100;

constexpr OSType FourCC(const char (&s)[5]) {
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

// A 3x3 transformation in the file's order: a b u / c d v / x y w, where
// u, v and w are 2.30 fixed and the rest 16.16.
struct MatrixRecord {
    Fixed m[3][3] = {{kFixed1, 0, 0}, {0, kFixed1, 0}, {0, 0, 0x40000000}};
    bool operator==(const MatrixRecord&) const = default;
};

}  // namespace mtb
