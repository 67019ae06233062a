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
Value WrapTo(uint64_t v, IntKind k);
// An integer value of static kind k (None: its own host type) as a number.
__int128 WideOf(const Value& v, IntKind k);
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
