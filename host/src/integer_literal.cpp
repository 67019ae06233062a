// Integer literals: the one reading shared by the command, the lexer and
// declaration defaults (rules in the header).
#include "rbhost/integer_literal.h"

namespace rbhost {
namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool IsAlnum(char c) { return DigitValue(c) != 99; }

// The base a prefix at the start of `t` names, and the prefix's length.
int PrefixBase(std::string_view t, size_t& length) {
    length = 2;
    if (t.size() < 2) return 0;
    const char k = static_cast<char>(t[1] | 0x20);
    if (t[0] == '&') return k == 'h' ? 16 : k == 'o' ? 8 : k == 'b' ? 2 : 0;
    if (t[0] == '0' && k == 'x') return 16;
    return 0;
}

// Digits of a 32-bit pattern in each base.
size_t PatternDigits32(int base) { return base == 16 ? 8 : base == 8 ? 11 : 32; }

}  // namespace

size_t IntegerLiteralExtent(std::string_view text) {
    size_t n = 0;
    if (size_t prefix = 0; PrefixBase(text, prefix)) n = prefix;
    else if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    while (n < text.size() && IsAlnum(text[n])) ++n;
    return n;
}

IntegerLiteral ParseIntegerLiteral(std::string_view text, Sign sign) {
    IntegerLiteral r;
    size_t at = 0;
    bool negative = false;
    if (sign == Sign::Allowed && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    size_t prefix = 0;
    const int base = PrefixBase(text.substr(at), prefix);
    if (base) at += prefix;
    const size_t first = at;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; at < text.size(); ++at) {
        const int d = DigitValue(text[at]);
        if (d >= (base ? base : 10)) {
            r.badOffset = at;
            return r;
        }
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base ? base : 10))
            overflow = true;  // keep reading: a bad digit later is still Malformed
        magnitude = magnitude * (base ? base : 10) + d;
    }
    if (at == first) {
        r.badOffset = at;
        return r;
    }
    r.status = IntegerLiteral::Status::OutOfRange;
    if (overflow) return r;
    int64_t value = 0;
    if (base) {
        const bool narrow = at - first <= PatternDigits32(base) && magnitude <= UINT32_MAX;
        r.patternBits = narrow ? 32 : 64;
        value = narrow ? static_cast<int32_t>(static_cast<uint32_t>(magnitude)) : static_cast<int64_t>(magnitude);
        if (negative) {
            if (value == INT64_MIN) return r;
            value = -value;
        }
    } else {
        const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
        if (magnitude > limit) return r;
        value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }
    r.status = IntegerLiteral::Status::Ok;
    r.value = value;
    return r;
}

}  // namespace rbhost
