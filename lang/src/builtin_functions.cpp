#include "builtin_functions.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <unordered_map>

#include "format.h"
#include "interp.h"
#include "text_util.h"
#include "values.h"
#include "rbhost/message_loop.h"

namespace rblang {

using rbhost::Type;
using Args = std::vector<Value>;

namespace {

const Value& Text(Interp& in, Args& a, size_t i, const char* fn) {
    if (a[i].type() != Type::String)
        in.raise(kTypeMismatch, std::string(fn) + " expects a String, found " + TypeNameOf(in, a[i]));
    return a[i];
}

int64_t Int(Interp& in, Args& a, size_t i, const char* fn) {
    const Value& v = a[i];
    if (v.type() == Type::Integer || v.type() == Type::Int64 || v.type() == Type::Color) return v.asInt64();
    if (v.type() == Type::Double || v.type() == Type::Single) {
        double d = std::trunc(v.asDouble());
        if (!(d > -9.2e18 && d < 9.2e18)) in.raise(kOutOfBounds, std::string(fn) + ": number out of range");
        return static_cast<int64_t>(d);
    }
    in.raise(kTypeMismatch, std::string(fn) + " expects a number, found " + TypeNameOf(in, v));
}

double Num(Interp& in, Args& a, size_t i, const char* fn) {
    if (!a[i].isNumber()) in.raise(kTypeMismatch, std::string(fn) + " expects a number, found " + TypeNameOf(in, a[i]));
    return a[i].asDouble();
}

// Text for character functions: UTF-8, or the bytes of a raw string.
struct CharText {
    std::string bytes;
    bool raw;
};
CharText Chars(Interp& in, Args& a, size_t i, const char* fn) {
    const Value& v = Text(in, a, i, fn);
    if (IsRawBytes(v)) return {std::string(v.bytes()), true};
    return {Utf8Of(in, v), false};
}
Value FromChars(const CharText& t, std::string_view bytes) {
    return MakeString(bytes, t.raw ? rbsdk::kEncodingRawBytes : rbsdk::kEncodingUTF8);
}
// Character i (0-based) to byte offset.
size_t ByteOf(const CharText& t, const std::vector<size_t>& starts, size_t i) {
    if (t.raw) return std::min(i, t.bytes.size());
    return i < starts.size() ? starts[i] : t.bytes.size();
}
size_t Count(const CharText& t) { return t.raw ? t.bytes.size() : CharCount(t.bytes); }
std::vector<size_t> Starts(const CharText& t) { return t.raw ? std::vector<size_t>{} : CharStarts(t.bytes); }
// Byte offset to 1-based character position.
int32_t CharPos(const CharText& t, size_t byte) {
    if (t.raw) return static_cast<int32_t>(byte + 1);
    return static_cast<int32_t>(CharCount(std::string_view(t.bytes).substr(0, byte)) + 1);
}

Value Same(const Value& s, std::string_view bytes) { return MakeString(bytes, s.asStr().encoding()); }

Value Int32(int64_t v) { return Value::Integer(static_cast<int32_t>(v)); }

Value BPrint(Interp& in, Args& a) {
    if (a.empty()) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    } else {
        WriteOut(in, a[0]);
    }
    return Value();
}

Value BLen(Interp& in, Args& a) { return Int32(Count(Chars(in, a, 0, "Len"))); }
Value BLenB(Interp& in, Args& a) { return Int32(Text(in, a, 0, "LenB").bytes().size()); }

Value BLeft(Interp& in, Args& a) {
    CharText t = Chars(in, a, 0, "Left");
    int64_t n = Int(in, a, 1, "Left");
    if (n <= 0) return FromChars(t, "");
    auto st = Starts(t);
    return FromChars(t, std::string_view(t.bytes).substr(0, ByteOf(t, st, static_cast<size_t>(n))));
}
Value BRight(Interp& in, Args& a) {
    CharText t = Chars(in, a, 0, "Right");
    int64_t n = Int(in, a, 1, "Right");
    size_t count = Count(t);
    if (n <= 0) return FromChars(t, "");
    size_t from = static_cast<uint64_t>(n) >= count ? 0 : count - static_cast<size_t>(n);
    auto st = Starts(t);
    return FromChars(t, std::string_view(t.bytes).substr(ByteOf(t, st, from)));
}
Value BMid(Interp& in, Args& a) {
    CharText t = Chars(in, a, 0, "Mid");
    int64_t start = Int(in, a, 1, "Mid");
    int64_t len = a.size() > 2 ? Int(in, a, 2, "Mid") : -1;
    if (start < 1) start = 1;
    size_t count = Count(t);
    if (static_cast<uint64_t>(start) > count || len == 0) return FromChars(t, "");
    auto st = Starts(t);
    size_t b = ByteOf(t, st, static_cast<size_t>(start - 1));
    size_t e = len < 0 ? t.bytes.size() : ByteOf(t, st, static_cast<size_t>(std::min<int64_t>(start - 1 + len, static_cast<int64_t>(count))));
    return FromChars(t, std::string_view(t.bytes).substr(b, e - b));
}
Value BLeftB(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "LeftB");
    int64_t n = Int(in, a, 1, "LeftB");
    return Same(s, s.bytes().substr(0, n <= 0 ? 0 : static_cast<size_t>(n)));
}
Value BRightB(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "RightB");
    int64_t n = Int(in, a, 1, "RightB");
    size_t size = s.bytes().size();
    size_t k = n <= 0 ? 0 : std::min<size_t>(size, static_cast<size_t>(n));
    return Same(s, s.bytes().substr(size - k));
}
Value BMidB(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "MidB");
    int64_t start = Int(in, a, 1, "MidB");
    int64_t len = a.size() > 2 ? Int(in, a, 2, "MidB") : -1;
    if (start < 1) start = 1;
    std::string_view b = s.bytes();
    if (static_cast<uint64_t>(start) > b.size() || len == 0) return Same(s, "");
    return Same(s, b.substr(static_cast<size_t>(start - 1), len < 0 ? std::string_view::npos : static_cast<size_t>(len)));
}

Value InStrImpl(Interp& in, Args& a, bool bytes) {
    const char* fn = bytes ? "InStrB" : "InStr";
    size_t k = 0;
    int64_t start = 1;
    if (a.size() == 3) {
        start = Int(in, a, 0, fn);
        k = 1;
    }
    if (start < 1) start = 1;
    if (bytes) {
        std::string_view s = Text(in, a, k, fn).bytes(), f = Text(in, a, k + 1, fn).bytes();
        if (f.empty()) return Int32(static_cast<uint64_t>(start) <= s.size() + 1 ? start : 0);
        size_t p = static_cast<uint64_t>(start - 1) > s.size() ? std::string_view::npos : s.find(f, static_cast<size_t>(start - 1));
        return Int32(p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1);
    }
    CharText s = Chars(in, a, k, fn), f = Chars(in, a, k + 1, fn);
    size_t count = Count(s);
    if (f.bytes.empty()) return Int32(static_cast<uint64_t>(start) <= count + 1 ? start : 0);
    if (static_cast<uint64_t>(start) > count) return Int32(0);
    auto st = Starts(s);
    size_t p = FindNoCase(s.bytes, f.bytes, ByteOf(s, st, static_cast<size_t>(start - 1)));
    return Int32(p == std::string::npos ? 0 : CharPos(s, p));
}
Value BInStr(Interp& in, Args& a) { return InStrImpl(in, a, false); }
Value BInStrB(Interp& in, Args& a) { return InStrImpl(in, a, true); }

Value BChr(Interp& in, Args& a) {
    int64_t cp = Int(in, a, 0, "Chr");
    // Surrogate code points are halves of UTF-16 pairs, not characters.
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        in.raise(kOutOfBounds, "Chr: " + std::to_string(cp) + " is not a character code");
    return MakeText(EncodeUtf8(static_cast<uint32_t>(cp)));
}
Value BChrB(Interp& in, Args& a) {
    int64_t b = Int(in, a, 0, "ChrB");
    if (b < 0 || b > 255) in.raise(kOutOfBounds, "ChrB: " + std::to_string(b) + " is not a byte");
    return MakeString(std::string(1, static_cast<char>(b)), rbsdk::kEncodingRawBytes);
}
Value BAsc(Interp& in, Args& a) {
    CharText t = Chars(in, a, 0, "Asc");
    if (t.bytes.empty()) return Int32(0);
    return Int32(t.raw ? static_cast<unsigned char>(t.bytes[0]) : FirstCodePoint(t.bytes));
}
Value BAscB(Interp& in, Args& a) {
    std::string_view b = Text(in, a, 0, "AscB").bytes();
    return Int32(b.empty() ? 0 : static_cast<unsigned char>(b[0]));
}

Value BStr(Interp& in, Args& a) {
    if (a[0].type() == Type::String) in.raise(kTypeMismatch, "Str expects a number, found String");
    return MakeText(Format(in, a[0]));
}
Value BCStr(Interp& in, Args& a) {
    if (a[0].type() == Type::String) return a[0];
    return MakeText(Format(in, a[0]));
}

double ParseVal(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        char k = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
        int base = k == 'h' ? 16 : k == 'b' ? 2 : k == 'o' ? 8 : 0;
        if (base) {
            uint64_t v = 0;
            for (i += 2; i < s.size(); ++i) {
                int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                        : std::isxdigit(static_cast<unsigned char>(s[i])) ? std::tolower(s[i]) - 'a' + 10 : 99;
                if (d >= base) break;
                v = v * base + d;
            }
            return static_cast<double>(v);
        }
    }
    size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t digits = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    }
    if (j == digits) return 0;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            j = k;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
    }
    return std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
}
Value BVal(Interp& in, Args& a) { return Value::Double(ParseVal(Utf8Of(in, Text(in, a, 0, "Val")))); }

Value Radix(Interp& in, Args& a, int bits, const char* fn) {
    const Value& v = a[0];
    uint64_t x = static_cast<uint64_t>(Int(in, a, 0, fn));
    if (v.type() != Type::Int64) x &= 0xFFFFFFFFu;
    if (x == 0) return MakeText("0");
    std::string r;
    const char* digits = "0123456789ABCDEF";
    while (x) {
        r.insert(r.begin(), digits[x & ((1u << bits) - 1)]);
        x >>= bits;
    }
    return MakeText(r);
}
Value BHex(Interp& in, Args& a) { return Radix(in, a, 4, "Hex"); }
Value BOct(Interp& in, Args& a) { return Radix(in, a, 3, "Oct"); }
Value BBin(Interp& in, Args& a) { return Radix(in, a, 1, "Bin"); }

Value Cased(Interp& in, Args& a, bool upper) {
    CharText t = Chars(in, a, 0, upper ? "Uppercase" : "Lowercase");
    if (t.raw) {
        std::string r = t.bytes;
        for (char& c : r) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
        return FromChars(t, r);
    }
    return FromChars(t, ChangeCase(t.bytes, upper));
}
Value BUpper(Interp& in, Args& a) { return Cased(in, a, true); }
Value BLower(Interp& in, Args& a) { return Cased(in, a, false); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
Value Trimmed(Interp& in, Args& a, bool left, bool right) {
    const Value& s = Text(in, a, 0, "Trim");
    std::string_view b = s.bytes();
    size_t i = 0, j = b.size();
    if (left)
        while (i < j && IsSpace(b[i])) ++i;
    if (right)
        while (j > i && IsSpace(b[j - 1])) --j;
    return Same(s, b.substr(i, j - i));
}
Value BTrim(Interp& in, Args& a) { return Trimmed(in, a, true, true); }
Value BLTrim(Interp& in, Args& a) { return Trimmed(in, a, true, false); }
Value BRTrim(Interp& in, Args& a) { return Trimmed(in, a, false, true); }

Value ReplaceImpl(Interp& in, Args& a, bool all, bool bytes) {
    const char* fn = bytes ? "ReplaceAllB" : all ? "ReplaceAll" : "Replace";
    if (bytes) {
        const Value& s = Text(in, a, 0, fn);
        std::string_view f = Text(in, a, 1, fn).bytes(), r = Text(in, a, 2, fn).bytes();
        std::string out(s.bytes());
        if (f.empty()) return s;
        for (size_t p = out.find(f); p != std::string::npos; p = out.find(f, p + r.size())) out.replace(p, f.size(), r);
        return Same(s, out);
    }
    CharText s = Chars(in, a, 0, fn), f = Chars(in, a, 1, fn), r = Chars(in, a, 2, fn);
    if (f.bytes.empty()) return FromChars(s, s.bytes);
    std::string out;
    size_t from = 0;
    while (true) {
        size_t p = FindNoCase(s.bytes, f.bytes, from);
        if (p == std::string::npos) break;
        out.append(s.bytes, from, p - from).append(r.bytes);
        from = p + f.bytes.size();
        if (!all) break;
    }
    out.append(s.bytes, from, std::string::npos);
    s.raw = s.raw && r.raw;
    return FromChars(s, out);
}
Value BReplace(Interp& in, Args& a) { return ReplaceImpl(in, a, false, false); }
Value BReplaceAll(Interp& in, Args& a) { return ReplaceImpl(in, a, true, false); }
Value BReplaceAllB(Interp& in, Args& a) { return ReplaceImpl(in, a, true, true); }

Value BEncodeHex(Interp& in, Args& a) {
    std::string_view b = Text(in, a, 0, "EncodeHex").bytes();
    bool spaces = a.size() > 1 && Truth(in, a[1]);
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    for (size_t i = 0; i < b.size(); ++i) {
        if (spaces && i) r += ' ';
        unsigned char c = static_cast<unsigned char>(b[i]);
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return MakeText(r);
}
Value BDecodeHex(Interp& in, Args& a) {
    std::string_view b = Text(in, a, 0, "DecodeHex").bytes();
    std::string r;
    int half = -1;
    for (char c : b) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (half < 0) {
            half = v;
        } else {
            r += static_cast<char>(half * 16 + v);
            half = -1;
        }
    }
    return MakeString(r, rbsdk::kEncodingRawBytes);
}

using Clock = std::chrono::steady_clock;
const Clock::time_point& StartTime() {
    static const Clock::time_point t = Clock::now();
    return t;
}
Value BMicroseconds(Interp&, Args&) {
    return Value::Double(std::chrono::duration<double, std::micro>(Clock::now() - StartTime()).count());
}
Value BTicks(Interp&, Args&) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - StartTime()).count();
    return Int32(us * 60 / 1000000);
}
Value BDoEvents(Interp& in, Args& a) {
    int64_t ms = a.empty() ? 0 : Int(in, a, 0, "DoEvents");
    rbhost::RunHostEvents(ms > 0 ? static_cast<int>(std::min<int64_t>(ms, INT32_MAX)) : 0);
    return Value();
}

uint32_t Code(Interp& in, Args& a, size_t i, const char* fn) { return static_cast<uint32_t>(Int(in, a, i, fn)); }
Value BDefineEncoding(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "DefineEncoding");
    uint32_t code = Code(in, a, 1, "DefineEncoding");
    if (s.asStr().isNil()) return s;
    return Value::String(rbhost::Str::Make(s.bytes(), code));
}
Value BConvertEncoding(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "ConvertEncoding");
    uint32_t code = Code(in, a, 1, "ConvertEncoding");
    if (s.asStr().isNil()) return s;
    return Value::String(in.rt.convert(s.asStr(), code));
}
Value BEncoding(Interp& in, Args& a) {
    const Value& s = Text(in, a, 0, "Encoding");
    return Value::Integer(static_cast<int32_t>(s.asStr().encoding()));
}

Value BAbs(Interp& in, Args& a) {
    const Value& v = a[0];
    if (v.type() == Type::Integer) return Int32(v.asInteger() < 0 ? -int64_t{v.asInteger()} : v.asInteger());
    if (v.type() == Type::Int64) return Value::Int64(v.asInt64() < 0 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(v.asInt64())) : v.asInt64());
    return Value::Double(std::fabs(Num(in, a, 0, "Abs")));
}
Value BSqrt(Interp& in, Args& a) { return Value::Double(std::sqrt(Num(in, a, 0, "Sqrt"))); }
Value BFloor(Interp& in, Args& a) { return Value::Double(std::floor(Num(in, a, 0, "Floor"))); }
Value BCeil(Interp& in, Args& a) { return Value::Double(std::ceil(Num(in, a, 0, "Ceil"))); }
Value BRound(Interp& in, Args& a) { return Value::Double(std::round(Num(in, a, 0, "Round"))); }
Value MinMax(Interp& in, Args& a, bool max) {
    Value best = a[0];
    for (size_t i = 0; i < a.size(); ++i) {
        Num(in, a, i, max ? "Max" : "Min");
        if (Compare(in, max ? Op::Gt : Op::Lt, a[i], best)) best = a[i];
    }
    bool ints = true;
    for (const Value& v : a) ints = ints && (v.type() == Type::Integer || v.type() == Type::Int64);
    return ints ? best : Value::Double(best.asDouble());
}
Value BMin(Interp& in, Args& a) { return MinMax(in, a, false); }
Value BMax(Interp& in, Args& a) { return MinMax(in, a, true); }

Value BCountFields(Interp& in, Args& a) {
    Text(in, a, 0, "CountFields");
    Text(in, a, 1, "CountFields");
    if (a[0].bytes().empty()) return Int32(0);
    if (a[1].bytes().empty()) return Int32(1);
    return Int32(SplitText(in, a[0], a[1]).size());
}
Value BNthField(Interp& in, Args& a) {
    Text(in, a, 0, "NthField");
    Text(in, a, 1, "NthField");
    int64_t n = Int(in, a, 2, "NthField");
    if (a[1].bytes().empty()) return n == 1 ? a[0] : MakeText("");
    auto parts = SplitText(in, a[0], a[1]);
    if (n < 1 || static_cast<uint64_t>(n) > parts.size()) return MakeText("");
    return MakeText(parts[static_cast<size_t>(n - 1)]);
}
Value BStrComp(Interp& in, Args& a) {
    Text(in, a, 0, "StrComp");
    Text(in, a, 1, "StrComp");
    int64_t mode = a.size() > 2 ? Int(in, a, 2, "StrComp") : 0;
    int c;
    if (mode == 0) {
        c = a[0].bytes().compare(a[1].bytes());
    } else {
        c = CompareText(Utf8Of(in, a[0]), Utf8Of(in, a[1]));
    }
    return Int32(c < 0 ? -1 : c > 0 ? 1 : 0);
}

Value BFormat(Interp& in, Args& a) {
    double v = Num(in, a, 0, "Format");
    return MakeText(FormatNumber(v, Utf8Of(in, Text(in, a, 1, "Format"))));
}
Value BCDbl(Interp& in, Args& a) {
    if (a[0].isNumber()) return Value::Double(a[0].asDouble());
    return BVal(in, a);
}

Value BQuit(Interp& in, Args& a) {
    int64_t status = a.empty() ? 0 : Int(in, a, 0, "Quit");
    // The system keeps 8 bits of a status: 256 would read as success.
    if (status < 0 || status > 255)
        in.raise(kOutOfBounds, "Quit: status " + std::to_string(status) + " is outside 0 to 255");
    throw QuitRequest{static_cast<int>(status)};
}

const std::vector<Builtin> kBuiltins = {
    {"Print", 0, 1, BPrint, false},
    {"Len", 1, 1, BLen, true},
    {"LenB", 1, 1, BLenB, true},
    {"Left", 2, 2, BLeft, true},
    {"LeftB", 2, 2, BLeftB, true},
    {"Right", 2, 2, BRight, true},
    {"RightB", 2, 2, BRightB, true},
    {"Mid", 2, 3, BMid, true},
    {"MidB", 2, 3, BMidB, true},
    {"InStr", 2, 3, BInStr, true},
    {"InStrB", 2, 3, BInStrB, true},
    {"Chr", 1, 1, BChr, true},
    {"ChrB", 1, 1, BChrB, true},
    {"Asc", 1, 1, BAsc, true},
    {"AscB", 1, 1, BAscB, true},
    {"Str", 1, 1, BStr, true},
    {"CStr", 1, 1, BCStr, true},
    {"Val", 1, 1, BVal, true},
    {"CDbl", 1, 1, BCDbl, true},
    {"Format", 2, 2, BFormat, true},
    {"Hex", 1, 1, BHex, true},
    {"Oct", 1, 1, BOct, true},
    {"Bin", 1, 1, BBin, true},
    {"Uppercase", 1, 1, BUpper, true},
    {"Lowercase", 1, 1, BLower, true},
    {"Trim", 1, 1, BTrim, true},
    {"LTrim", 1, 1, BLTrim, true},
    {"RTrim", 1, 1, BRTrim, true},
    {"Replace", 3, 3, BReplace, true},
    {"ReplaceAll", 3, 3, BReplaceAll, true},
    {"ReplaceAllB", 3, 3, BReplaceAllB, true},
    {"EncodeHex", 1, 2, BEncodeHex, true},
    {"DecodeHex", 1, 1, BDecodeHex, true},
    {"Microseconds", 0, 0, BMicroseconds, false},
    {"Ticks", 0, 0, BTicks, false},
    {"DoEvents", 0, 1, BDoEvents, false},
    {"DefineEncoding", 2, 2, BDefineEncoding, true},
    {"ConvertEncoding", 2, 2, BConvertEncoding, true},
    {"Encoding", 1, 1, BEncoding, true},
    {"Abs", 1, 1, BAbs, true},
    {"Sqrt", 1, 1, BSqrt, true},
    {"Floor", 1, 1, BFloor, true},
    {"Ceil", 1, 1, BCeil, true},
    {"Round", 1, 1, BRound, true},
    {"Min", 2, 16, BMin, true},
    {"Max", 2, 16, BMax, true},
    {"CountFields", 2, 2, BCountFields, true},
    {"NthField", 3, 3, BNthField, true},
    {"StrComp", 2, 3, BStrComp, true},
    {"Quit", 0, 1, BQuit, false},
};

}  // namespace

const std::vector<Builtin>& Builtins() { return kBuiltins; }

const Builtin* FindBuiltin(const std::string& lower) {
    static const std::unordered_map<std::string, const Builtin*> byName = [] {
        std::unordered_map<std::string, const Builtin*> m;
        for (const Builtin& b : kBuiltins) m[rbhost::Lower(b.name)] = &b;
        return m;
    }();
    auto it = byName.find(lower);
    return it == byName.end() ? nullptr : it->second;
}

bool IsBuiltinNamespace(const std::string& lower) { return lower == "encodings"; }

bool FindNamespaceConstant(const std::string& ns, const std::string& member, Value& out) {
    if (ns != "encodings") return false;
    static const std::unordered_map<std::string, uint32_t> codes = {
        {"utf8", rbsdk::kEncodingUTF8},        {"utf16", rbsdk::kEncodingUTF16},
        {"utf32", rbsdk::kEncodingUTF32},      {"ascii", rbsdk::kEncodingASCII},
        {"windowslatin1", rbsdk::kEncodingWindowsLatin1}, {"windowsansi", rbsdk::kEncodingWindowsLatin1},
        {"macroman", rbsdk::kEncodingMacRoman}, {"raw", rbsdk::kEncodingRawBytes},
    };
    auto it = codes.find(member);
    if (it == codes.end()) return false;
    out = Value::Integer(static_cast<int32_t>(it->second));
    return true;
}

std::vector<std::string> SplitText(Interp& in, const Value& s, const Value& sep) {
    if (s.type() != Type::String || sep.type() != Type::String) in.raise(kTypeMismatch, "Split expects Strings");
    std::string text = Utf8Of(in, s), d = Utf8Of(in, sep);
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    if (d.empty()) {
        auto st = CharStarts(text);
        for (size_t i = 0; i < st.size(); ++i) parts.push_back(text.substr(st[i], (i + 1 < st.size() ? st[i + 1] : text.size()) - st[i]));
        return parts;
    }
    size_t from = 0;
    while (true) {
        size_t p = text.find(d, from);
        if (p == std::string::npos) break;
        parts.push_back(text.substr(from, p - from));
        from = p + d.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

void WriteOut(Interp& in, const Value& v) {
    std::string text = v.type() == Type::String ? Utf8Of(in, v) : Format(in, v);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace rblang
