#include "values.h"

#include <cmath>
#include <cstdio>

#include "interp.h"

namespace rblang {

using rbhost::Type;

namespace {

bool IsIntegral(Type t) { return t == Type::Integer || t == Type::Int64; }
bool IsReal(Type t) { return t == Type::Double || t == Type::Single; }
bool IsNum(Type t) { return IsIntegral(t) || IsReal(t); }

Value IntResult(Type a, Type b, int64_t v) {
    if (a == Type::Integer && b == Type::Integer)
        return Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
    return Value::Int64(v);
}

[[noreturn]] void Mismatch(Interp& in, const char* what, const Value& a, const Value& b) {
    in.raise(kTypeMismatch, std::string("cannot apply '") + what + "' to " + TypeNameOf(in, a) + " and " +
                                TypeNameOf(in, b));
}

int64_t WrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t WrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t WrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string TypeNameOf(Interp& in, const Value& v) {
    if (v.type() == Type::Object) return in.rt.className(v);
    return rbhost::TypeName(v.type());
}

bool SameValue(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Nil: return true;
        case Type::String: return a.asStr().get() == b.asStr().get();
        case Type::Object: return a.object() == b.object();
        case Type::Double:
        case Type::Single: return a.asDouble() == b.asDouble();
        default: return a.asInt64() == b.asInt64();
    }
}

Value MakeText(std::string_view utf8) {
    if (utf8.empty()) return Value::String(rbhost::Str());
    return Value::Text(utf8);
}

Value MakeString(std::string_view bytes, uint32_t encoding) {
    if (bytes.empty()) return Value::String(rbhost::Str());
    return Value::String(rbhost::Str::Make(bytes, encoding));
}

bool IsRawBytes(const Value& s) { return !s.asStr().isNil() && s.asStr().encoding() == rbsdk::kEncodingRawBytes; }

std::string Utf8Of(Interp& in, const Value& s) {
    const rbhost::Str& str = s.asStr();
    if (str.isNil()) return {};
    uint32_t enc = str.encoding();
    if (enc == rbsdk::kEncodingUTF8 || enc == rbsdk::kEncodingASCII || enc == rbsdk::kEncodingRawBytes)
        return std::string(str.bytes());
    rbhost::Str c = in.rt.convert(str, rbsdk::kEncodingUTF8);
    if (c.isNil()) return std::string(str.bytes());
    return std::string(c.bytes());
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::string FormatDouble(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-INF" : "INF";
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    std::string s = buf;
    // "1e+07" reads as in the host: "1e+7".
    size_t e = s.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 2;
        while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
    }
    return s;
}

std::string Format(Interp& in, const Value& v) {
    switch (v.type()) {
        case Type::Integer:
        case Type::Int64: return std::to_string(v.asInt64());
        case Type::Double:
        case Type::Single: return FormatDouble(v.asDouble());
        case Type::Boolean: return v.asBoolean() ? "True" : "False";
        case Type::Color: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "&h%08X", v.asColor());
            return buf;
        }
        case Type::String: return Utf8Of(in, v);
        default: break;
    }
    in.raise(kTypeMismatch, "expected a number, Boolean or String, found " + TypeNameOf(in, v));
}

Value Arithmetic(Interp& in, Op op, const Value& a, const Value& b) {
    Type ta = a.type(), tb = b.type();
    if (op == Op::Add && ta == Type::String && tb == Type::String) return Concat(in, a, b);
    if (!IsNum(ta) || !IsNum(tb)) Mismatch(in, OpText(op), a, b);
    bool ints = IsIntegral(ta) && IsIntegral(tb);
    switch (op) {
        case Op::Add:
            if (ints) return IntResult(ta, tb, WrapAdd(a.asInt64(), b.asInt64()));
            return Value::Double(a.asDouble() + b.asDouble());
        case Op::Sub:
            if (ints) return IntResult(ta, tb, WrapSub(a.asInt64(), b.asInt64()));
            return Value::Double(a.asDouble() - b.asDouble());
        case Op::Mul:
            if (ints) return IntResult(ta, tb, WrapMul(a.asInt64(), b.asInt64()));
            return Value::Double(a.asDouble() * b.asDouble());
        case Op::Div: return Value::Double(a.asDouble() / b.asDouble());
        case Op::Pow: return Value::Double(std::pow(a.asDouble(), b.asDouble()));
        case Op::IntDiv:
        case Op::Mod: {
            if (!ints && op == Op::Mod) {
                double y = b.asDouble();
                if (y == 0) in.raise(kDivideByZero, "Mod by zero");
                return Value::Double(std::fmod(a.asDouble(), y));
            }
            auto toInt = [](const Value& v) -> int64_t {
                if (IsIntegral(v.type())) return v.asInt64();
                double d = std::trunc(v.asDouble());
                if (!(d > -9.2e18 && d < 9.2e18)) return 0;
                return static_cast<int64_t>(d);
            };
            int64_t x = toInt(a), y = toInt(b);
            if (y == 0) in.raise(kDivideByZero, op == Op::Mod ? "Mod by zero" : "integer division by zero");
            Type rt = ints ? ta : Type::Int64, rb = ints ? tb : Type::Int64;
            if (y == -1) return IntResult(rt, rb, op == Op::Mod ? 0 : WrapSub(0, x));
            return IntResult(rt, rb, op == Op::Mod ? x % y : x / y);
        }
        default: break;
    }
    Mismatch(in, OpText(op), a, b);
}

Value Negate(Interp& in, const Value& a) {
    switch (a.type()) {
        case Type::Integer: return Value::Integer(static_cast<int32_t>(0u - static_cast<uint32_t>(a.asInteger())));
        case Type::Int64: return Value::Int64(WrapSub(0, a.asInt64()));
        case Type::Double: return Value::Double(-a.asDouble());
        case Type::Single: return Value::Single(static_cast<float>(-a.asDouble()));
        default: break;
    }
    in.raise(kTypeMismatch, "cannot negate " + TypeNameOf(in, a));
}

Value LogicalNot(Interp& in, const Value& a) {
    switch (a.type()) {
        case Type::Boolean: return Value::Boolean(!a.asBoolean());
        case Type::Integer: return Value::Integer(~a.asInteger());
        case Type::Int64: return Value::Int64(~a.asInt64());
        default: break;
    }
    in.raise(kTypeMismatch, "'Not' needs a Boolean or an integer, found " + TypeNameOf(in, a));
}

Value Bitwise(Interp& in, Op op, const Value& a, const Value& b) {
    if (!IsIntegral(a.type()) || !IsIntegral(b.type())) Mismatch(in, OpText(op), a, b);
    int64_t x = a.asInt64(), y = b.asInt64();
    int64_t r = op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y);
    return IntResult(a.type(), b.type(), r);
}

bool Truth(Interp& in, const Value& v) {
    if (v.type() == Type::Boolean) return v.asBoolean();
    in.raise(kTypeMismatch, "expected a Boolean, found " + TypeNameOf(in, v));
}

Value Concat(Interp& in, const Value& a, const Value& b) {
    const rbhost::Str& x = a.asStr();
    const rbhost::Str& y = b.asStr();
    if (x.bytes().empty()) return y.isNil() && !x.isNil() ? a : b;
    if (y.bytes().empty()) return a;
    uint32_t ex = x.encoding(), ey = y.encoding();
    if (ex == ey) {
        std::string r;
        r.reserve(x.bytes().size() + y.bytes().size());
        r.append(x.bytes()).append(y.bytes());
        return Value::String(rbhost::Str::Make(r, ex));
    }
    if (ex == rbsdk::kEncodingRawBytes || ey == rbsdk::kEncodingRawBytes) {
        std::string r(x.bytes());
        r.append(y.bytes());
        return Value::String(rbhost::Str::Make(r, rbsdk::kEncodingRawBytes));
    }
    std::string r = Utf8Of(in, a);
    r += Utf8Of(in, b);
    return Value::String(rbhost::Str::Make(r, rbsdk::kEncodingUTF8));
}

bool Equal(Interp& in, const Value& a, const Value& b) { return Compare(in, Op::Eq, a, b); }

bool Compare(Interp& in, Op op, const Value& a, const Value& b) {
    Type ta = a.type(), tb = b.type();
    int c = 0;
    if (IsNum(ta) && IsNum(tb)) {
        if (IsIntegral(ta) && IsIntegral(tb)) {
            int64_t x = a.asInt64(), y = b.asInt64();
            c = x < y ? -1 : x > y ? 1 : 0;
        } else {
            double x = a.asDouble(), y = b.asDouble();
            if (std::isnan(x) || std::isnan(y)) return op == Op::Ne;
            c = x < y ? -1 : x > y ? 1 : 0;
        }
    } else if (ta == Type::String && tb == Type::String) {
        const rbhost::Str& x = a.asStr();
        const rbhost::Str& y = b.asStr();
        if (x.get() == y.get()) {
            c = 0;
        } else if (IsRawBytes(a) || IsRawBytes(b)) {
            // Bytes without an encoding compare exactly: "a" and "A" are different bytes.
            int k = x.bytes().compare(y.bytes());
            c = k < 0 ? -1 : k > 0 ? 1 : 0;
        } else if (x.encoding() == y.encoding()) {
            c = CompareText(x.bytes(), y.bytes());
        } else {
            c = CompareText(Utf8Of(in, a), Utf8Of(in, b));
        }
    } else if ((ta == Type::Boolean && tb == Type::Boolean) || (ta == Type::Color && tb == Type::Color) ||
               ((ta == Type::Object || ta == Type::Nil) && (tb == Type::Object || tb == Type::Nil))) {
        if (op != Op::Eq && op != Op::Ne) Mismatch(in, OpText(op), a, b);
        bool same = ta == Type::Object || tb == Type::Object ? a.object() == b.object() : a.asInt64() == b.asInt64();
        if (ta != tb && (ta == Type::Nil || tb == Type::Nil)) same = false;
        return op == Op::Eq ? same : !same;
    } else {
        Mismatch(in, OpText(op), a, b);
    }
    switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        case Op::Ge: return c >= 0;
        default: break;
    }
    Mismatch(in, OpText(op), a, b);
}

}  // namespace rblang
