// Hexadecimal digit tables shared by the codecs.
#pragma once
#include <array>
#include <cstdint>

namespace strcore {

inline constexpr char kUpperHex[] = "0123456789ABCDEF";

// Digit value of a byte, or -1 when it is not 0-9, A-F or a-f.
inline constexpr std::array<int8_t, 256> kHexValue = [] {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') t[c] = static_cast<int8_t>(c - '0');
        else if (c >= 'A' && c <= 'F') t[c] = static_cast<int8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') t[c] = static_cast<int8_t>(c - 'a' + 10);
        else t[c] = -1;
    }
    return t;
}();

// Digit value with every other byte counting as 0.
inline int HexValueOrZero(unsigned char c) {
    const int v = kHexValue[c];
    return v < 0 ? 0 : v;
}

}  // namespace strcore
