#include "format.h"

#include <cmath>
#include <cstdio>

namespace rblang {

namespace {

bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

std::string Group(const std::string& digits) {
    std::string r;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) r += ',';
        r += digits[i];
    }
    return r;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    // No pattern places digits of these; they read as Str gives them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Sections: positive;negative;zero.
    std::string_view sections[3];
    size_t count = 0, from = 0;
    for (size_t i = 0; i <= pattern.size() && count < 3; ++i) {
        if (i == pattern.size() || pattern[i] == ';') {
            sections[count++] = pattern.substr(from, i - from);
            from = i + 1;
        }
    }
    std::string_view s = sections[0];
    bool explicitNegative = false;
    if (value < 0 && count > 1) {
        s = sections[1];
        explicitNegative = true;
    }
    if (value == 0 && count > 2) s = sections[2];
    if (s.empty()) s = "0";
    // Where the number's placeholders are, and what they ask for.
    size_t first = s.find_first_of("0#"), last = s.find_last_of("0#");
    if (first == std::string_view::npos) return std::string(s);
    std::string_view body = s.substr(first, last - first + 1);
    size_t dot = s.find('.', first);
    if (dot != std::string_view::npos && dot > last) {
        last = dot;
        body = s.substr(first, last - first + 1);
    }
    size_t bodyDot = body.find('.');
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        bool decimal = bodyDot != std::string_view::npos && i > bodyDot;
        if (c == ',' && !decimal) grouping = true;
        if (!IsPlaceholder(c)) continue;
        if (decimal) {
            ++maxDec;
            if (c == '0') minDec = maxDec;
        } else if (c == '0') {
            ++minInt;
        }
    }
    std::string prefix(s.substr(0, first)), suffix(s.substr(last + 1));
    bool percent = (prefix + suffix).find('%') != std::string::npos;
    double v = std::fabs(value) * (percent ? 100 : 1);
    char buf[512];
    if (!std::isfinite(v) || v >= 1e300) return std::to_string(value);
    // Halves round away from zero, as the host's Format does (printf would round to even).
    double scale = std::pow(10.0, maxDec);
    if (v * scale < 1e15) v = std::round(v * scale) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", maxDec, v);
    std::string text = buf;
    std::string whole = text, frac;
    if (size_t p = text.find('.'); p != std::string::npos) {
        whole = text.substr(0, p);
        frac = text.substr(p + 1);
    }
    while (static_cast<int>(frac.size()) > minDec && !frac.empty() && frac.back() == '0') frac.pop_back();
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
    if (grouping) whole = Group(whole);
    std::string number = whole;
    if (!frac.empty() || (bodyDot != std::string_view::npos && minDec > 0)) number += "." + frac;
    bool negative = value < 0 && !explicitNegative && (number.find_first_not_of("0.,") != std::string::npos);
    return (negative ? "-" : "") + prefix + number + suffix;
}

}  // namespace rblang
