#include <algorithm>
#include <array>
#include <cstring>

#include "html_codec.h"
#include "html_entities.h"
#include "rbsdk/values.h"
#include "simd.h"

namespace strcore {
namespace {

constexpr size_t kBlock = 16384;
// Longest reference one unit can become: "&thetasym;".
constexpr size_t kMaxPerUnit = 10;

constexpr bool NeedsReference(char16_t c) {
    return c >= 128 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>';
}

char* PutDecimal(char* o, unsigned v) {
    char digits[5];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) *o++ = digits[--n];
    return o;
}

// The replacement of a unit: itself (it is ASCII then), "&#39;", "&name;"
// or "&#N;".
char* PutUnit(char* o, char16_t c) {
    if (!NeedsReference(c)) {
        *o++ = static_cast<char>(c);
        return o;
    }
    *o++ = '&';
    if (c == '\'') {
        *o++ = '#';
        *o++ = '3';
        *o++ = '9';
    } else if (const char* name = EntityNameFor(c)) {
        while (*name) *o++ = *name++;
    } else {
        *o++ = '#';
        o = PutDecimal(o, c);
    }
    *o++ = ';';
    return o;
}

// Replacements of the units below 256, each padded to 8 characters (the
// longest, "&frac12;" or "&#159;", fits), so the encoder writes each with
// one store.
struct SmallUnits {
    std::array<std::array<char, 8>, 256> text{};
    std::array<uint8_t, 256> length{};
};

const SmallUnits& Small() {
    static const SmallUnits table = [] {
        SmallUnits t;
        for (unsigned u = 0; u < 256; ++u) {
            char buffer[kMaxPerUnit];
            const size_t n = static_cast<size_t>(PutUnit(buffer, static_cast<char16_t>(u)) - buffer);
            std::copy(buffer, buffer + n, t.text[u].begin());
            t.length[u] = static_cast<uint8_t>(n);
        }
        return t;
    }();
    return table;
}

// True when the 8 units at p need no reference; their low bytes are copied
// to out either way.
inline bool CopyEightPlain(const unsigned char* p, char* out) {
#if defined(STRCORE_X86)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                          _mm_setzero_si128());
    __m128i special = _mm_cmpeq_epi16(v, _mm_set1_epi16('"'));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(v, _mm_set1_epi16('\'')));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(v, _mm_set1_epi16('<')));
    special = _mm_or_si128(special, _mm_cmpeq_epi16(v, _mm_set1_epi16('>')));
    return _mm_movemask_epi8(_mm_andnot_si128(special, ascii)) == 0xFFFF;
#else
    (void)p;
    (void)out;
    return false;
#endif
}

}  // namespace

Bytes EncodeHtml(Utf16View text) {
    const SmallUnits& small = Small();
    const size_t n = text.size();
    // Room for text that grows by more than half before the buffer moves.
    Bytes out(2 * n + 4096);
    for (size_t pos = 0; pos < n;) {
        const size_t end = std::min(n, pos + kBlock);
        char* o = out.extend((end - pos) * kMaxPerUnit);
        while (pos < end) {
            if (pos + 8 <= end && CopyEightPlain(text.bytes() + 2 * pos, o)) {
                pos += 8;
                o += 8;
                continue;
            }
            // A stretch through the tables: one store for each unit below
            // 256, whatever it becomes. Text dense in references stays here
            // most of the time; plain text goes back to whole vectors soon.
            for (const size_t stop = std::min(end, pos + 64); pos < stop; ++pos) {
                const char16_t c = text[pos];
                if (c < 256) [[likely]] {
                    std::memcpy(o, small.text[c].data(), sizeof(small.text[c]));
                    o += small.length[c];
                } else {
                    o = PutUnit(o, c);
                }
            }
        }
        out.shrinkTo(static_cast<size_t>(o - out.data()));
    }
    return out;
}

bool IsHtmlReady(std::string_view bytes, uint32_t encoding) {
    switch (encoding) {
        case rbsdk::kEncodingMacRoman:
        case rbsdk::kEncodingWindowsLatin1:
        case rbsdk::kEncodingASCII:
        case rbsdk::kEncodingUTF8:
            break;
        default:
            return false;
    }
    for (unsigned char b : bytes)
        if (b >= 0x80 || b == '"' || b == '&' || b == '\'' || b == '<' || b == '>') return false;
    return true;
}

}  // namespace strcore
