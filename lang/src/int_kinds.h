// The sized and unsigned integer types: their names, wrapping, and the
// operators on them (C's promotions: narrower than 32 bits works as Integer,
// the wider operand's type wins, and of equal widths the unsigned one).
#pragma once
#include <string>

#include "ast.h"
#include "code.h"

namespace rblang {

const char* IntKindName(IntKind k);
IntKind IntKindOfName(const std::string& lower);  // "uint8", "byte" ...; None for others
rbhost::Type HostTypeOf(IntKind k);
bool IsUnsignedKind(IntKind k);
// The low bits of v as a value of kind k.
inline Value WrapTo(uint64_t v, IntKind k) {
    switch (k) {
        case IntKind::Int8: return Value::Integer(static_cast<int8_t>(v));
        case IntKind::Int16: return Value::Integer(static_cast<int16_t>(v));
        case IntKind::Int32: return Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(v)));
        case IntKind::UInt8: return Value::Integer(static_cast<uint8_t>(v));
        case IntKind::UInt16: return Value::Integer(static_cast<uint16_t>(v));
        case IntKind::UInt32: return Value::Int64(static_cast<uint32_t>(v));
        default: return Value::Int64(static_cast<int64_t>(v));
    }
}

// An integer value of static kind k (None: its own host type) as a number.
inline __int128 WideOf(const Value& v, IntKind k) {
    int64_t bits = v.asInt64();
    switch (k) {
        case IntKind::Int8: return static_cast<int8_t>(bits);
        case IntKind::Int16: return static_cast<int16_t>(bits);
        case IntKind::Int32: return static_cast<int32_t>(bits);
        case IntKind::UInt8: return static_cast<uint8_t>(bits);
        case IntKind::UInt16: return static_cast<uint16_t>(bits);
        case IntKind::UInt32: return static_cast<uint32_t>(bits);
        case IntKind::UInt64: return static_cast<uint64_t>(bits);
        default: return bits;
    }
}

double DoubleOf(const Value& v, IntKind k);
IntKind PromoteKind(IntKind k);
IntKind CombineKinds(IntKind a, IntKind b);  // the result kind of a + b
std::string KindText(const Value& v, IntKind k);

// An operator with a sized or unsigned integer operand; right is null for Neg and Not.
struct IntOpCode : Code {
    IntOpCode(Pos p, Op o, CodePtr a, CodePtr b, IntKind x, IntKind y);
    Op op;
    CodePtr left, right;
    IntKind ka, kb;
    IntKind result[2][2];  // the result kind, by whether each side is an Int64 at run time
    Value eval(Interp& in) override;
};

// A value stored where the runtime keeps it (a class's property): wrapped first.
struct KindCastCode : Code {
    KindCastCode(Pos p, CodePtr v, IntKind k) : Code(p), value(std::move(v)) {
        type.type = HostTypeOf(k);
        type.kind = k;
        kind = k;
    }
    // Integer(x), CType(x, T): the value converted as assignment converts it.
    KindCastCode(Pos p, CodePtr v, const TypeSpec& t) : Code(p), value(std::move(v)), type(t) {
        kind = t.kind;
        vtype = t.type;
        if (t.type == rbhost::Type::Object) klass = t.className;
    }
    CodePtr value;
    TypeSpec type;
    Value eval(Interp& in) override;
};

// Str, CStr, Print of a UInt64 (digits of the unsigned number); Hex, Oct and
// Bin of an Int8 or Int16 (the digits of its own width).
struct KindTextCode : Code {
    KindTextCode(Pos p, CodePtr a, IntKind k) : Code(p), arg(std::move(a)), from(k) {}
    CodePtr arg;
    IntKind from;
    bool digits = false;  // Hex, Oct, Bin: give the value its unsigned width
    Value eval(Interp& in) override;
};

}  // namespace rblang
