// Plain one-byte-at-a-time forms of the decoders whose fast paths work on
// whole vectors; tests and fuzz targets compare the two.
#pragma once
#include <string>
#include <string_view>

namespace strref {

inline int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline std::string DecodeQuotedPrintable(std::string_view s) {
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    auto skipBreak = [&](size_t i) {
        const char c = s[i++];
        if (i < s.size() && isBreak(s[i]) && s[i] != c) ++i;
        return i;
    };
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isBreak(c)) {
            out += '\n';
            i = skipBreak(i);
        } else if (c != '=') {
            out += c;
            ++i;
        } else if (i + 1 < s.size() && isBreak(s[i + 1])) {
            i = skipBreak(i + 1);
        } else if (i + 1 < s.size() && (s[i + 1] == ' ' || s[i + 1] == '\t')) {
            i += 2;
            while (i < s.size() && !isBreak(s[i])) ++i;
            if (i < s.size()) i = skipBreak(i);
        } else if (i + 2 < s.size()) {
            const int hi = HexDigit(static_cast<unsigned char>(s[i + 1]));
            const int lo = HexDigit(static_cast<unsigned char>(s[i + 2]));
            if (hi >= 0 && lo >= 0) out += static_cast<char>(hi * 16 + lo);
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

inline std::string DecodeHex(std::string_view s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(static_cast<unsigned char>(s[i]));
        const int lo = HexDigit(static_cast<unsigned char>(s[i + 1]));
        out += static_cast<char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
    }
    return out;
}

}  // namespace strref
