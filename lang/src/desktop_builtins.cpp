#include "desktop_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "interp.h"
#include "rbhost/dialogs.h"
#include "values.h"

namespace rblang {

using rbhost::Type;
using Args = std::vector<Value>;

namespace {

double Num(Interp& in, const Value& v, const char* fn) {
    if (!v.isNumber()) in.raise(kTypeMismatch, std::string(fn) + " expects numbers, found " + TypeNameOf(in, v));
    return v.asDouble();
}

int Channel(double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); }

Value MakeColor(int r, int g, int b) {
    return Value::Color(static_cast<uint32_t>((std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) | std::clamp(b, 0, 255)));
}

Value BDebugLog(Interp& in, Args& a) {
    std::string text = a[0].type() == Type::String ? Utf8Of(in, a[0]) : Format(in, a[0]);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return Value();
}
// A message box when the program shows a window; without one there is no
// desktop to show it on, and the message goes to standard error.
Value BMsgBox(Interp& in, Args& a) {
    const std::string text = a[0].type() == Type::String ? Utf8Of(in, a[0]) : Format(in, a[0]);
    if (rbhost::ShowMessageBox(text)) return Value();
    return BDebugLog(in, a);
}
Value BRGB(Interp& in, Args& a) {
    return MakeColor(static_cast<int>(Num(in, a[0], "RGB")), static_cast<int>(Num(in, a[1], "RGB")), static_cast<int>(Num(in, a[2], "RGB")));
}
// Hue, saturation and value from 0 to 1.
Value BHSV(Interp& in, Args& a) {
    double h = Num(in, a[0], "HSV"), s = std::clamp(Num(in, a[1], "HSV"), 0.0, 1.0), v = std::clamp(Num(in, a[2], "HSV"), 0.0, 1.0);
    h = (h - std::floor(h)) * 6;
    int sector = static_cast<int>(h) % 6;
    double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: break;
    }
    return MakeColor(Channel(r), Channel(g), Channel(b));
}
Value BCMY(Interp& in, Args& a) {
    return MakeColor(Channel(1 - Num(in, a[0], "CMY")), Channel(1 - Num(in, a[1], "CMY")), Channel(1 - Num(in, a[2], "CMY")));
}

uint32_t ColorOf(Interp& in, const Value& v) {
    if (v.type() != Type::Color) in.raise(kTypeMismatch, "expected a Color, found " + TypeNameOf(in, v));
    return v.asColor();
}
Value BRed(Interp& in, Args& a) { return Value::Integer(static_cast<int32_t>((ColorOf(in, a[0]) >> 16) & 0xFF)); }
Value BGreen(Interp& in, Args& a) { return Value::Integer(static_cast<int32_t>((ColorOf(in, a[0]) >> 8) & 0xFF)); }
Value BBlue(Interp& in, Args& a) { return Value::Integer(static_cast<int32_t>(ColorOf(in, a[0]) & 0xFF)); }
Value BAlpha(Interp& in, Args& a) { return Value::Integer(static_cast<int32_t>((ColorOf(in, a[0]) >> 24) & 0xFF)); }
Value BMicro(Interp& in, Args&) {
    Args none;
    return FindBuiltin("microseconds")->fn(in, none);
}
Value BTicks(Interp& in, Args&) {
    Args none;
    return FindBuiltin("ticks")->fn(in, none);
}

const Builtin kDesktop[] = {
    {"MsgBox", 1, 1, BMsgBox, false}, {"RGB", 3, 3, BRGB, true}, {"HSV", 3, 3, BHSV, true}, {"CMY", 3, 3, BCMY, true},
};
const Builtin kSystem[] = {
    {"DebugLog", 1, 1, BDebugLog, false}, {"Microseconds", 0, 0, BMicro, false}, {"Ticks", 0, 0, BTicks, false},
};
const Builtin kColor[] = {
    {"Red", 1, 1, BRed, true}, {"Green", 1, 1, BGreen, true}, {"Blue", 1, 1, BBlue, true}, {"Alpha", 1, 1, BAlpha, true},
};

template <size_t N>
const Builtin* Find(const Builtin (&table)[N], const std::string& lower) {
    for (const Builtin& b : table) {
        if (rbhost::Lower(b.name) == lower) return &b;
    }
    return nullptr;
}

}  // namespace

const Builtin* FindDesktopBuiltin(const std::string& lower) { return Find(kDesktop, lower); }
const Builtin* FindSystemMember(const std::string& lower) { return Find(kSystem, lower); }
const Builtin* FindColorMember(const std::string& lower) { return Find(kColor, lower); }

}  // namespace rblang
