#include "url_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex_digits.h"

namespace strcore {
namespace {

constexpr size_t kBlock = 65536;

constexpr bool Escaped(int c) {
    if (c < 0x20 || c >= 0x7F) return true;
    for (char e : std::string_view("\"#%&/;<=>?[\\]^`{|}"))
        if (c == e) return true;
    return false;
}

// Every byte's replacement as up to three characters and a length, so the
// encoder writes four bytes per input byte and advances by the length.
struct Replacement {
    char text[4];
    uint32_t length;
};
using ReplacementTable = std::array<Replacement, 256>;

constexpr ReplacementTable MakeTable(bool form) {
    ReplacementTable t{};
    for (int c = 0; c < 256; ++c) {
        Replacement& r = t[c];
        const bool escape = Escaped(c) || c == ' ' || c == '+';
        if (form && c == ' ') {
            r = {{'+', 0, 0, 0}, 1};
        } else if (!form && c == '+') {
            r = {{'+', 0, 0, 0}, 1};
        } else if (escape) {
            r = {{'%', kUpperHex[c >> 4], kUpperHex[c & 15], 0}, 3};
        } else {
            r = {{static_cast<char>(c), 0, 0, 0}, 1};
        }
    }
    return t;
}

constexpr ReplacementTable kPlainTable = MakeTable(false);
constexpr ReplacementTable kFormTable = MakeTable(true);

}  // namespace

Bytes EncodeUrl(std::string_view bytes, int options) {
    const ReplacementTable& table = (options & kUrlFormEncoding) ? kFormTable : kPlainTable;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    Bytes out(n + n / 2 + 16);
    for (size_t pos = 0; pos < n;) {
        const size_t end = std::min(n, pos + kBlock);
        // One spare byte: the last replacement writes all four.
        char* const start = out.extend((end - pos) * 3 + 1);
        char* o = start;
        for (; pos < end; ++pos) {
            const Replacement& r = table[in[pos]];
            std::memcpy(o, r.text, 4);
            o += r.length;
        }
        out.shrinkTo(static_cast<size_t>(o - out.data()));
    }
    return out;
}

Bytes DecodeUrl(std::string_view bytes, int options) {
    const bool form = options & kUrlFormEncoding;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    Bytes out(n);
    char* const start = out.extend(n);
    char* o = start;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = in[i];
        if (c == '%') {
            const int hi = i + 1 < n ? HexValueOrZero(in[i + 1]) : 0;
            const int lo = i + 2 < n ? HexValueOrZero(in[i + 2]) : 0;
            *o++ = static_cast<char>(hi * 16 + lo);
            i += 3;
        } else if (c == '+' && form) {
            *o++ = ' ';
            ++i;
        } else {
            *o++ = static_cast<char>(c);
            ++i;
        }
    }
    out.shrinkTo(static_cast<size_t>(o - start));
    return out;
}

}  // namespace strcore
