#include "html_codec.h"
#include "html_entities.h"

namespace strcore {
namespace {

// A reference name is what follows "&" for at most this many units.
constexpr size_t kMaxScan = 7;

int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of a numeric name ("#65", "#x41"); 0 or less means no reference.
int NumericValue(const char16_t* name, size_t m) {
    bool negative = false;
    int value = 0;
    if (m > 1 && name[1] == 'x') {
        for (size_t i = 2; i < m && i < 6; ++i) {
            if (name[i] == '-') {
                negative = true;
            } else if (int d = HexDigit(name[i]); d >= 0) {
                value = value * 16 + d;
            } else {
                break;
            }
        }
    } else {
        for (size_t i = 1; i < m; ++i) {
            if (name[i] == '-') {
                negative = true;
            } else if (name[i] >= '0' && name[i] <= '9') {
                value = value * 10 + (name[i] - '0');
            } else {
                break;
            }
        }
    }
    return negative ? -value : value;
}

}  // namespace

Units DecodeHtml(Utf16View text) {
    const size_t n = text.size();
    Units out(n);
    char16_t* const start = out.extend(n);
    char16_t* o = start;
    size_t k = 0;
    while (k < n) {
        const char16_t c = text[k];
        if (c != '&') {
            *o++ = c;
            ++k;
            continue;
        }
        char16_t name[kMaxScan];
        size_t m = 0;
        size_t j = k + 1;
        while (j < n && m < kMaxScan) {
            const char16_t u = text[j];
            if (u == ';') break;
            name[m++] = u;
            ++j;
        }
        // No name, or seven units without a ";": a name is at most six
        // units long, also where the text ends inside it, so the longer
        // entity names are never read. The "&" is then plain text.
        const bool plain = m == 0 || m == kMaxScan;
        bool found = false;
        char16_t unit = 0;
        if (!plain) {
            if (const char16_t u = EntityUnitFor({name, m})) {
                found = true;
                unit = u;
            } else if (name[0] == '#') {
                if (const int v = NumericValue(name, m); v >= 1) {
                    found = true;
                    unit = static_cast<char16_t>(v & 0xFFFF);
                }
            }
        }
        if (found) {
            *o++ = unit;
            k = j < n ? j + 1 : n;  // after the ";", or the name ran to the end
        } else {
            *o++ = '&';
            ++k;
        }
    }
    out.shrinkTo(static_cast<size_t>(o - start));
    return out;
}

}  // namespace strcore
