#include "value_members.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "interp.h"
#include "values.h"

namespace rblang {

using rbhost::Type;
using Args = std::vector<Value>;

namespace {

Value Call(Interp& in, const char* lower, Args a) {
    // A handful of names: remembered, not looked up on every call.
    static std::unordered_map<const char*, const Builtin*> known;
    auto it = known.find(lower);
    const Builtin* b = it != known.end() ? it->second : (known[lower] = FindBuiltin(lower));
    return b->fn(in, a);
}

// Whether `text` starts (or ends) with `part`, ASCII letters compared without case.
bool HasAtEnd(Interp& in, const Value& text, const Value& part, bool atStart) {
    std::string t = Utf8Of(in, text), p = Utf8Of(in, part);
    if (p.size() > t.size()) return false;
    std::string_view piece = atStart ? std::string_view(t).substr(0, p.size()) : std::string_view(t).substr(t.size() - p.size());
    return CompareText(piece, p) == 0;
}

int64_t IntOf(Interp& in, const Value& v, const char* fn) {
    if (v.type() == Type::Integer || v.type() == Type::Int64) return v.asInt64();
    if (v.isNumber()) return static_cast<int64_t>(v.asDouble());
    in.raise(kTypeMismatch, std::string(fn) + " expects a number, found " + TypeNameOf(in, v));
}

Value IntegerResult(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX ? Value::Integer(static_cast<int32_t>(v)) : Value::Int64(v);
}

// s.Middle(start) and s.IndexOf(...) count from 0, as the newer members do.
Value MMiddle(Interp& in, Args& a) {
    Args b{a[0], Value::Int64(IntOf(in, a[1], "Middle") + 1)};
    if (a.size() > 2) b.push_back(a[2]);
    return Call(in, "mid", b);
}
Value MIndexOf(Interp& in, Args& a) {
    Args b = a.size() == 3 ? Args{Value::Int64(IntOf(in, a[1], "IndexOf") + 1), a[0], a[2]} : Args{a[0], a[1]};
    return Value::Integer(Call(in, "instr", b).asInteger() - 1);
}
Value MContains(Interp& in, Args& a) { return Value::Boolean(Call(in, "instr", {a[0], a[1]}).asInteger() > 0); }
Value MBeginsWith(Interp& in, Args& a) { return Value::Boolean(HasAtEnd(in, a[0], a[1], true)); }
Value MEndsWith(Interp& in, Args& a) { return Value::Boolean(HasAtEnd(in, a[0], a[1], false)); }
Value MToInteger(Interp& in, Args& a) {
    double d = Call(in, "val", {a[0]}).asDouble();
    if (std::isnan(d)) return Value::Integer(0);
    return IntegerResult(static_cast<int64_t>(std::max(-9.2e18, std::min(9.2e18, std::trunc(d)))));
}
Value MToText(Interp& in, Args& a) { return Call(in, "cstr", {a[0]}); }

// A Variant's views of its value: numbers from text as Val reads it.
double NumberOf(Interp& in, const Value& v, const char* fn) {
    if (v.isNumber()) return v.asDouble();
    if (v.type() == Type::Boolean) return v.asBoolean() ? 1 : 0;
    if (v.type() == Type::String) return Call(in, "val", {v}).asDouble();
    if (v.type() == Type::Nil) return 0;
    in.raise(kTypeMismatch, std::string(fn) + " of " + TypeNameOf(in, v));
}
Value MIntegerValue(Interp& in, Args& a) {
    if (a[0].type() == Type::Integer) return a[0];
    if (a[0].type() == Type::Int64) return Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(a[0].asInt64())));
    return Value::Integer(static_cast<int32_t>(std::clamp(std::trunc(NumberOf(in, a[0], "IntegerValue")), -2147483648.0, 2147483647.0)));
}
Value MInt64Value(Interp& in, Args& a) {
    if (a[0].type() == Type::Integer || a[0].type() == Type::Int64) return Value::Int64(a[0].asInt64());
    return Value::Int64(static_cast<int64_t>(std::clamp(std::trunc(NumberOf(in, a[0], "Int64Value")), -9.2e18, 9.2e18)));
}
Value MDoubleValue(Interp& in, Args& a) { return Value::Double(NumberOf(in, a[0], "DoubleValue")); }
Value MStringValue(Interp& in, Args& a) {
    if (a[0].type() == Type::Nil) return MakeText("");
    if (a[0].type() == Type::Boolean) return MakeText(a[0].asBoolean() ? "True" : "False");
    return Call(in, "cstr", {a[0]});
}
Value MBooleanValue(Interp& in, Args& a) {
    if (a[0].type() == Type::Boolean) return a[0];
    if (a[0].type() == Type::String) return Value::Boolean(CompareText(Utf8Of(in, a[0]), "true") == 0);
    return Value::Boolean(NumberOf(in, a[0], "BooleanValue") != 0);
}
// REALbasic's Variant type codes.
int32_t TypeCode(const Value& v) {
    switch (v.type()) {
        case Type::Nil: return 0;
        case Type::Integer: return 2;
        case Type::Int64: return 3;
        case Type::Single: return 4;
        case Type::Double: return 5;
        case Type::String: return 8;
        case Type::Object: return 9;
        case Type::Boolean: return 11;
        case Type::Color: return 16;
    }
    return 0;
}
Value MType(Interp&, Args& a) { return Value::Integer(TypeCode(a[0])); }
Value MIsNumeric(Interp& in, Args& a) {
    if (a[0].isNumber()) return Value::Boolean(true);
    if (a[0].type() != Type::String) return Value::Boolean(false);
    std::string t = Utf8Of(in, a[0]);
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, dot = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if (t[i] == '.' && !dot) dot = true;
        else if (t[i] == ' ') break;
        else return Value::Boolean(false);
    }
    while (i < t.size() && t[i] == ' ') ++i;
    return Value::Boolean(digits && i == t.size());
}

const std::vector<Builtin> kMembers = {
    {"Middle", 2, 3, MMiddle, true},       {"IndexOf", 2, 3, MIndexOf, true},
    {"Contains", 2, 2, MContains, true},   {"BeginsWith", 2, 2, MBeginsWith, true},
    {"EndsWith", 2, 2, MEndsWith, true},   {"ToInteger", 1, 1, MToInteger, true},
    {"ToInt64", 1, 1, MToInteger, true},   {"ToText", 1, 1, MToText, true},
    {"ToString", 1, 1, MToText, true},
    {"IntegerValue", 1, 1, MIntegerValue, true}, {"Int64Value", 1, 1, MInt64Value, true},
    {"DoubleValue", 1, 1, MDoubleValue, true},   {"StringValue", 1, 1, MStringValue, true},
    {"BooleanValue", 1, 1, MBooleanValue, true}, {"VarType", 1, 1, MType, true},
    {"IsNumeric", 1, 1, MIsNumeric, true},
};

enum : uint8_t { S = 1, N = 2, B = 4, C = 8 };

// name -> (the built-in's lower name, the types that have it)
const std::unordered_map<std::string, std::pair<const char*, uint8_t>>& Table() {
    static const std::unordered_map<std::string, std::pair<const char*, uint8_t>> t = {
        {"length", {"len", S}},         {"len", {"len", S}},           {"lenb", {"lenb", S}},
        {"bytes", {"lenb", S}},         {"left", {"left", S}},         {"right", {"right", S}},
        {"mid", {"mid", S}},            {"leftb", {"leftb", S}},       {"rightb", {"rightb", S}},
        {"midb", {"midb", S}},          {"middle", {"middle", S}},     {"indexof", {"indexof", S}},
        {"instr", {"instr", S}},        {"instrb", {"instrb", S}},     {"contains", {"contains", S}},
        {"beginswith", {"beginswith", S}}, {"endswith", {"endswith", S}},
        {"uppercase", {"uppercase", S}}, {"lowercase", {"lowercase", S}}, {"trim", {"trim", S}},
        {"ltrim", {"ltrim", S}},        {"rtrim", {"rtrim", S}},       {"trimleft", {"ltrim", S}},
        {"trimright", {"rtrim", S}},    {"replace", {"replace", S}},   {"replaceall", {"replaceall", S}},
        {"replaceallb", {"replaceallb", S}}, {"countfields", {"countfields", S}},
        {"nthfield", {"nthfield", S}},  {"asc", {"asc", S}},           {"ascb", {"ascb", S}},
        {"val", {"val", S}},            {"cdbl", {"cdbl", S}},         {"todouble", {"val", S}},
        {"tointeger", {"tointeger", S}}, {"toint64", {"toint64", S}},  {"encodehex", {"encodehex", S}},
        {"decodehex", {"decodehex", S}}, {"encoding", {"encoding", S}}, {"defineencoding", {"defineencoding", S}},
        {"convertencoding", {"convertencoding", S}},
        {"totext", {"totext", S | N | B}}, {"tostring", {"tostring", S | N | B}},
        {"str", {"str", N | B}},        {"cstr", {"cstr", S | N | B}}, {"tohex", {"hex", N}},
        {"hex", {"hex", N}},            {"tobinary", {"bin", N}},      {"bin", {"bin", N}},
        {"tooctal", {"oct", N}},        {"oct", {"oct", N}},           {"abs", {"abs", N}},
        {"sqrt", {"sqrt", N}},          {"floor", {"floor", N}},       {"ceil", {"ceil", N}},
        {"ceiling", {"ceil", N}},       {"round", {"round", N}},       {"chr", {"chr", N}},
        {"format", {"format", N}},
        // A Variant's members; every value has them.
        {"integervalue", {"integervalue", S | N | B | C}}, {"int64value", {"int64value", S | N | B | C}},
        {"doublevalue", {"doublevalue", S | N | B | C}},   {"stringvalue", {"stringvalue", S | N | B | C}},
        {"booleanvalue", {"booleanvalue", S | N | B | C}}, {"type", {"vartype", S | N | B | C}},
        {"isnumeric", {"isnumeric", S | N | B | C}},
    };
    return t;
}

uint8_t MaskOf(Type t) {
    switch (t) {
        case Type::String: return S;
        case Type::Integer:
        case Type::Int64:
        case Type::Single:
        case Type::Double: return N;
        case Type::Boolean: return B;
        case Type::Color: return C;
        default: return S | N | B | C;
    }
}

const Builtin* ByName(const char* lower) {
    static const std::unordered_map<std::string, const Builtin*> own = [] {
        std::unordered_map<std::string, const Builtin*> m;
        for (const Builtin& b : kMembers) m[rbhost::Lower(b.name)] = &b;
        return m;
    }();
    auto it = own.find(lower);
    return it != own.end() ? it->second : FindBuiltin(lower);
}

size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

const Builtin* FindValueGlobal(const std::string& lower) {
    return lower == "vartype" || lower == "isnumeric" ? ByName(lower.c_str()) : nullptr;
}

bool TakesNil(const Builtin* b) {
    if (!b) return false;
    for (const char* n : {"IntegerValue", "Int64Value", "DoubleValue", "StringValue", "BooleanValue", "VarType", "IsNumeric"}) {
        if (std::string(b->name) == n) return true;
    }
    return false;
}

bool HasKnownMembers(Type t) {
    return t == Type::String || t == Type::Integer || t == Type::Int64 || t == Type::Single || t == Type::Double ||
           t == Type::Boolean || t == Type::Color;
}

const Builtin* FindValueMember(const std::string& lower, Type t) {
    auto it = Table().find(lower);
    if (it != Table().end()) return (it->second.second & MaskOf(t)) ? ByName(it->second.first) : nullptr;
    if (HasKnownMembers(t)) return nullptr;
    const Builtin* b = FindBuiltin(lower);  // any built-in taking the value first: x.Len
    return b && b->maxArgs >= 1 && std::string(b->name) != "Print" ? b : nullptr;
}

std::vector<std::string> NearNames(const std::string& name, const std::vector<std::string>& names) {
    std::string lower = rbhost::Lower(name);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& n : names) {
        size_t d = Distance(lower, rbhost::Lower(n));
        if (d <= 2 && d < lower.size()) near.emplace_back(d, n);
    }
    std::sort(near.begin(), near.end());
    std::vector<std::string> r;
    for (auto& [d, n] : near) r.push_back(n);
    return r;
}

std::vector<std::string> NearValueMembers(const std::string& name, Type t) {
    static const std::unordered_map<std::string, std::string> spelled = {
        {"length", "Length"}, {"lenb", "LenB"}, {"tostring", "ToString"}, {"totext", "ToText"},
        {"tointeger", "ToInteger"}, {"toint64", "ToInt64"}, {"todouble", "ToDouble"}, {"indexof", "IndexOf"},
        {"beginswith", "BeginsWith"}, {"endswith", "EndsWith"}, {"countfields", "CountFields"},
        {"nthfield", "NthField"}, {"replaceall", "ReplaceAll"}, {"trimleft", "TrimLeft"},
        {"trimright", "TrimRight"}, {"tohex", "ToHex"}, {"uppercase", "Uppercase"}, {"lowercase", "Lowercase"},
    };
    std::vector<std::string> names;
    for (auto& [lower, entry] : Table()) {
        if (!(entry.second & MaskOf(t))) continue;
        auto s = spelled.find(lower);
        if (s != spelled.end()) names.push_back(s->second);
        else names.push_back(std::string(1, static_cast<char>(lower[0] - 32)) + lower.substr(1));
    }
    if (t == Type::String) names.push_back("Split");
    return NearNames(name, names);
}

}  // namespace rblang
