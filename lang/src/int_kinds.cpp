#include "int_kinds.h"

#include <cmath>
#include <unordered_map>

#include "interp.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

const char* IntKindName(IntKind k) {
    switch (k) {
        case IntKind::Int8: return "Int8";
        case IntKind::Int16: return "Int16";
        case IntKind::Int32: return "Int32";
        case IntKind::Int64: return "Int64";
        case IntKind::UInt8: return "UInt8";
        case IntKind::UInt16: return "UInt16";
        case IntKind::UInt32: return "UInt32";
        case IntKind::UInt64: return "UInt64";
        case IntKind::None: break;
    }
    return "Integer";
}

IntKind IntKindOfName(const std::string& lower) {
    static const std::unordered_map<std::string, IntKind> kinds = {
        {"int8", IntKind::Int8},     {"int16", IntKind::Int16},   {"short", IntKind::Int16},
        {"uint8", IntKind::UInt8},   {"byte", IntKind::UInt8},    {"uint16", IntKind::UInt16},
        {"uint32", IntKind::UInt32}, {"uint64", IntKind::UInt64},
    };
    auto it = kinds.find(lower);
    return it == kinds.end() ? IntKind::None : it->second;
}

rbhost::Type HostTypeOf(IntKind k) {
    switch (k) {
        case IntKind::Int64:
        case IntKind::UInt32:
        case IntKind::UInt64: return Type::Int64;
        case IntKind::None: return Type::Nil;
        default: return Type::Integer;
    }
}

bool IsUnsignedKind(IntKind k) {
    return k == IntKind::UInt8 || k == IntKind::UInt16 || k == IntKind::UInt32 || k == IntKind::UInt64;
}

namespace {

int Rank(IntKind k) {
    switch (k) {
        case IntKind::Int8:
        case IntKind::UInt8: return 8;
        case IntKind::Int16:
        case IntKind::UInt16: return 16;
        case IntKind::Int32:
        case IntKind::UInt32: return 32;
        default: return 64;
    }
}

inline IntKind RuntimeKind(const Value& v, IntKind k) {
    if (k != IntKind::None) return k;
    return v.type() == Type::Int64 ? IntKind::Int64 : IntKind::Int32;
}

inline bool Integral(const Value& v) { return v.type() == Type::Integer || v.type() == Type::Int64; }

}  // namespace

double DoubleOf(const Value& v, IntKind k) {
    if (!Integral(v)) return v.asDouble();
    return static_cast<double>(WideOf(v, k));
}

IntKind PromoteKind(IntKind k) {
    if (k == IntKind::None) return IntKind::None;
    return Rank(k) < 32 ? IntKind::Int32 : k;
}

IntKind CombineKinds(IntKind a, IntKind b) {
    a = PromoteKind(a);
    b = PromoteKind(b);
    if (a == IntKind::None || b == IntKind::None) return IntKind::None;
    if (Rank(a) != Rank(b)) return Rank(a) > Rank(b) ? a : b;
    return IsUnsignedKind(a) ? a : b;
}

std::string KindText(const Value& v, IntKind k) {
    __int128 w = WideOf(v, k);
    if (w >= 0 && w <= INT64_MAX) return std::to_string(static_cast<int64_t>(w));
    if (w < 0) return std::to_string(static_cast<int64_t>(w));
    return std::to_string(static_cast<uint64_t>(w));
}

IntOpCode::IntOpCode(Pos p, Op o, CodePtr a, CodePtr b, IntKind x, IntKind y)
    : Code(p), op(o), left(std::move(a)), right(std::move(b)), ka(x), kb(y) {
    bool compare = op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
    IntKind r = right ? CombineKinds(x == IntKind::None ? IntKind::Int32 : x, y == IntKind::None ? IntKind::Int32 : y)
                      : PromoteKind(x);
    if (!compare && op != Op::Div && op != Op::Pow && (r == IntKind::UInt32 || r == IntKind::UInt64)) kind = r;
    vtype = compare ? Type::Boolean : op == Op::Div || op == Op::Pow ? Type::Double : HostTypeOf(r);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            IntKind xi = x != IntKind::None ? x : i ? IntKind::Int64 : IntKind::Int32;
            IntKind yj = y != IntKind::None ? y : j ? IntKind::Int64 : IntKind::Int32;
            result[i][j] = right ? CombineKinds(xi, yj) : PromoteKind(xi);
        }
    }
    if (x == IntKind::None || (right && y == IntKind::None)) vtype = compare ? Type::Boolean : Type::Nil;
}

Value IntOpCode::eval(Interp& in) {
    Value a = left->eval(in);
    Value b = right ? right->eval(in) : Value();
    if (!Integral(a) || (right && !Integral(b))) {
        // A Double (or a wrong type) on either side: the ordinary operators, on the numbers' values.
        if (Integral(a) && ka != IntKind::None) a = Value::Double(DoubleOf(a, ka));
        if (right && Integral(b) && kb != IntKind::None) b = Value::Double(DoubleOf(b, kb));
        if (!right) return op == Op::Neg ? Negate(in, a) : LogicalNot(in, a);
        switch (op) {
            case Op::Eq: return Value::Boolean(Equal(in, a, b));
            case Op::Ne: return Value::Boolean(!Equal(in, a, b));
            case Op::Lt:
            case Op::Le:
            case Op::Gt:
            case Op::Ge: return Value::Boolean(Compare(in, op, a, b));
            case Op::And:
            case Op::Or:
            case Op::Xor: return Bitwise(in, op, a, b);
            default: return Arithmetic(in, op, a, b);
        }
    }
    IntKind x = RuntimeKind(a, ka);
    __int128 wa = WideOf(a, x);
    if (!right) {
        IntKind r = PromoteKind(x);
        uint64_t u = static_cast<uint64_t>(wa);
        return WrapTo(op == Op::Neg ? 0 - u : ~u, r);
    }
    IntKind y = RuntimeKind(b, kb);
    __int128 wb = WideOf(b, y);
    IntKind r = result[a.type() == Type::Int64][b.type() == Type::Int64];
    uint64_t ua = static_cast<uint64_t>(wa), ub = static_cast<uint64_t>(wb);
    switch (op) {
        case Op::Add: return WrapTo(ua + ub, r);
        case Op::Sub: return WrapTo(ua - ub, r);
        case Op::Mul: return WrapTo(ua * ub, r);
        case Op::And: return WrapTo(ua & ub, r);
        case Op::Or: return WrapTo(ua | ub, r);
        case Op::Xor: return WrapTo(ua ^ ub, r);
        case Op::Div: return Value::Double(static_cast<double>(wa) / static_cast<double>(wb));
        case Op::Pow: return Value::Double(std::pow(static_cast<double>(wa), static_cast<double>(wb)));
        case Op::IntDiv:
        case Op::Mod: {
            // Both operands as the result type first: -1 \ 2 of a UInt32 divides 4294967295.
            __int128 na = WideOf(WrapTo(ua, r), r), nb = WideOf(WrapTo(ub, r), r);
            if (nb == 0) in.raise(kDivideByZero, op == Op::Mod ? "Mod by zero" : "integer division by zero");
            // Both fit one machine word of the result's signedness: no 128-bit division.
            if (IsUnsignedKind(r)) {
                uint64_t x = static_cast<uint64_t>(na), y = static_cast<uint64_t>(nb);
                return WrapTo(op == Op::Mod ? x % y : x / y, r);
            }
            int64_t x = static_cast<int64_t>(na), y = static_cast<int64_t>(nb);
            if (y == -1) return WrapTo(op == Op::Mod ? 0 : 0 - static_cast<uint64_t>(x), r);
            return WrapTo(static_cast<uint64_t>(op == Op::Mod ? x % y : x / y), r);
        }
        default: break;
    }
    // Comparisons are of the numbers' values, but a UInt64 meets a signed
    // value as an Int64, as REALbasic compares them (2^64-1 > 0 is False).
    if ((x == IntKind::UInt64) != (y == IntKind::UInt64) && (!IsUnsignedKind(x) || !IsUnsignedKind(y))) {
        if (x == IntKind::UInt64) wa = static_cast<int64_t>(ua);
        else wb = static_cast<int64_t>(ub);
    }
    switch (op) {
        case Op::Eq: return Value::Boolean(wa == wb);
        case Op::Ne: return Value::Boolean(wa != wb);
        case Op::Lt: return Value::Boolean(wa < wb);
        case Op::Le: return Value::Boolean(wa <= wb);
        case Op::Gt: return Value::Boolean(wa > wb);
        case Op::Ge: return Value::Boolean(wa >= wb);
        default: break;
    }
    return Arithmetic(in, op, a, b);
}

Value KindCastCode::eval(Interp& in) { return in.coerce(value->eval(in), type); }

Value KindTextCode::eval(Interp& in) {
    Value v = arg->eval(in);
    if (!Integral(v)) return digits ? v : MakeText(Format(in, v));
    if (digits) {
        if (from == IntKind::Int8) return WrapTo(static_cast<uint64_t>(v.asInt64()), IntKind::UInt8);
        if (from == IntKind::Int16) return WrapTo(static_cast<uint64_t>(v.asInt64()), IntKind::UInt16);
        return v;
    }
    return MakeText(KindText(v, from));
}

}  // namespace rblang
