#include "charsets.h"

#include <algorithm>
#include <array>

namespace strcore {
namespace {

// Windows-1252 bytes 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> MakeTable(Charset set) {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = (set == Charset::Windows1252 && b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80]
                                                                      : static_cast<char16_t>(b);
    return t;
}

constexpr auto kLatin1 = MakeTable(Charset::Latin1);
constexpr auto kCp1252 = MakeTable(Charset::Windows1252);

const std::array<char16_t, 256>& Table(Charset set) {
    return set == Charset::Latin1 ? kLatin1 : kCp1252;
}

// Reverse lookup for units of 0x100 and above: the Windows-1252 characters
// outside Latin-1, sorted by unit.
struct Reverse {
    char16_t unit;
    unsigned char byte;
};
constexpr auto kCp1252Reverse = [] {
    std::array<Reverse, 27> r{};
    size_t n = 0;
    for (int b = 0x80; b < 0xA0; ++b)
        if (kCp1252High[b - 0x80] >= 0x100) r[n++] = {kCp1252High[b - 0x80], static_cast<unsigned char>(b)};
    for (size_t i = 1; i < r.size(); ++i)
        for (size_t j = i; j > 0 && r[j - 1].unit > r[j].unit; --j) std::swap(r[j - 1], r[j]);
    return r;
}();

// -1 when no byte stands for the unit.
int ByteFor(Charset set, char16_t unit) {
    if (set == Charset::Latin1) return unit < 0x100 ? unit : -1;
    if (unit < 0x100) {
        // 0x80-0x9F as units: only the bytes left undefined map below 0x100,
        // and they stand for U+0000, so these units have no byte.
        if (unit >= 0x80 && unit < 0xA0) return -1;
        return unit;
    }
    const auto it = std::lower_bound(kCp1252Reverse.begin(), kCp1252Reverse.end(), unit,
                                     [](const Reverse& r, char16_t u) { return r.unit < u; });
    return (it != kCp1252Reverse.end() && it->unit == unit) ? it->byte : -1;
}

}  // namespace

char16_t CharsetUnit(Charset set, unsigned char byte) { return Table(set)[byte]; }

Bytes EncodeCharset(Charset set, Utf16View text) {
    const size_t n = text.size();
    Bytes out;
    char* const start = out.extend(n);
    char* o = start;
    for (size_t i = 0; i < n; ++i) {
        const int b = ByteFor(set, text[i]);
        if (b >= 0) *o++ = static_cast<char>(b);
    }
    out.shrinkTo(static_cast<size_t>(o - start));
    return out;
}

Units DecodeCharset(Charset set, std::string_view bytes) {
    const auto& table = Table(set);
    Units out;
    char16_t* o = out.extend(bytes.size());
    for (unsigned char b : bytes) *o++ = table[b];
    return out;
}

}  // namespace strcore
