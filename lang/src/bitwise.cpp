#include "bitwise.h"

#include <unordered_map>

#include "interp.h"
#include "values.h"

namespace rblang {

using rbhost::Type;
using Args = std::vector<Value>;

namespace {

uint64_t Bits(Interp& in, const Value& v, const char* fn) {
    if (v.type() == Type::Integer || v.type() == Type::Int64) return static_cast<uint64_t>(v.asInt64());
    if (v.type() == Type::Double || v.type() == Type::Single) return static_cast<uint64_t>(static_cast<int64_t>(v.asDouble()));
    in.raise(kTypeMismatch, std::string("Bitwise.") + fn + " expects integers, found " + TypeNameOf(in, v));
}

Value U64(uint64_t v) { return Value::Int64(static_cast<int64_t>(v)); }

// The low numBits bits (64 when not given).
uint64_t Keep(Interp& in, const Args& a, size_t k, uint64_t v, const char* fn) {
    if (a.size() <= k) return v;
    int64_t n = static_cast<int64_t>(Bits(in, a[k], fn));
    if (n < 1 || n > 64) in.raise("OutOfBoundsException", std::string("Bitwise.") + fn + ": numBits " + std::to_string(n) + " is outside 1 to 64");
    return n == 64 ? v : v & ((uint64_t{1} << n) - 1);
}

Value BAnd(Interp& in, Args& a) { return U64(Bits(in, a[0], "BitAnd") & Bits(in, a[1], "BitAnd")); }
Value BOr(Interp& in, Args& a) { return U64(Bits(in, a[0], "BitOr") | Bits(in, a[1], "BitOr")); }
Value BXor(Interp& in, Args& a) { return U64(Bits(in, a[0], "BitXor") ^ Bits(in, a[1], "BitXor")); }
Value BNot(Interp& in, Args& a) { return U64(~Bits(in, a[0], "OnesComplement")); }
Value BShl(Interp& in, Args& a) {
    uint64_t v = Keep(in, a, 2, Bits(in, a[0], "ShiftLeft"), "ShiftLeft");
    uint64_t n = Bits(in, a[1], "ShiftLeft");
    return U64(Keep(in, a, 2, n >= 64 ? 0 : v << n, "ShiftLeft"));
}
Value BShr(Interp& in, Args& a) {
    uint64_t v = Keep(in, a, 2, Bits(in, a[0], "ShiftRight"), "ShiftRight");
    uint64_t n = Bits(in, a[1], "ShiftRight");
    return U64(n >= 64 ? 0 : v >> n);
}

const std::vector<Builtin> kModule = {
    {"BitAnd", 2, 2, BAnd, true},        {"BitOr", 2, 2, BOr, true},          {"BitXor", 2, 2, BXor, true},
    {"OnesComplement", 1, 1, BNot, true}, {"ShiftLeft", 2, 3, BShl, true},    {"ShiftRight", 2, 3, BShr, true},
};
const std::vector<Builtin> kGlobals = {
    {"BitwiseAnd", 2, 2, BAnd, true}, {"BitwiseOr", 2, 2, BOr, true}, {"BitwiseXor", 2, 2, BXor, true},
};

}  // namespace

const Builtin* FindBitwise(const std::string& lower, bool qualified) {
    for (const Builtin& b : qualified ? kModule : kGlobals) {
        if (rbhost::Lower(b.name) == lower) return &b;
    }
    return nullptr;
}

}  // namespace rblang
