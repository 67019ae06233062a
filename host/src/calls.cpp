// Choosing an overload, filling default arguments and invoking a member,
// whether plug-in code or host code implements it.
#include <cctype>
#include <cstdlib>

#include "ffi_call.h"
#include "internal.h"

namespace rbhost {
namespace {

std::string Unquote(std::string_view t) {
    std::string s;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        s += t[i];
        if (t[i] == '"' && t[i + 1] == '"') ++i;
    }
    return s;
}

bool ParseInteger(std::string_view t, int64_t& out) {
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H')) base = 16, t.remove_prefix(2);
    else if (t.size() > 2 && t[0] == '&' && (t[1] == 'b' || t[1] == 'B')) base = 2, t.remove_prefix(2);
    else if (t.size() > 2 && t[0] == '&' && (t[1] == 'o' || t[1] == 'O')) base = 8, t.remove_prefix(2);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, t.remove_prefix(2);
    if (t.empty()) return false;
    uint64_t v = 0;
    for (char c : t) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                : 99;
        if (d >= base) return false;
        v = v * base + d;
    }
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

int Compatibility(Runtime::Impl& impl, const TypeRef& t, const Value& v) {
    if (t.isArray) return (v.isNil() || v.type() == Type::Object) ? 1 : -1;
    switch (t.type) {
        case Type::Integer:
        case Type::Int64:
            if (v.type() == t.type) return 4;
            if (v.type() == Type::Integer || v.type() == Type::Int64) return 3;
            if (v.type() == Type::Color) return 2;
            return v.isNumber() ? 1 : -1;
        case Type::Single:
        case Type::Double:
            if (v.type() == Type::Double || v.type() == Type::Single) return v.type() == t.type ? 4 : 3;
            return v.isNumber() ? 2 : -1;
        case Type::Boolean: return v.type() == Type::Boolean ? 4 : -1;
        case Type::Color:
            if (v.type() == Type::Color) return 4;
            return (v.type() == Type::Integer || v.type() == Type::Int64) ? 2 : -1;
        case Type::String:
            if (v.type() == Type::String) return 4;
            return v.isNil() ? 2 : -1;
        case Type::Object: {
            if (v.isNil()) return 2;
            if (v.type() != Type::Object) return -1;
            ClassInfo* want = nullptr;
            auto it = impl.classes.find(Lower(t.className));
            if (it != impl.classes.end()) want = it->second;
            if (!want) return 2;  // an interface or a class we do not know
            if (want->kind == ClassKind::Interface) return v.object()->cls->implements(t.className) ? 3 : 1;
            return v.object()->cls->isSubclassOf(want) ? 3 : -1;
        }
        case Type::Nil: return -1;
    }
    return -1;
}

std::string ArgTypes(const std::vector<Value>& args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += TypeName(args[i].type());
    }
    return s + ")";
}

}  // namespace

Value ValueFromLiteral(const TypeRef& type, std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (type.isArray) return Value();
    if (EqualsNoCase(text, "nil")) return type.type == Type::String ? Value::String(Str()) : Value();
    int64_t n = 0;
    switch (type.type) {
        case Type::Integer: return Value::Integer(ParseInteger(text, n) ? static_cast<int32_t>(n) : std::atoi(std::string(text).c_str()));
        case Type::Int64: return Value::Int64(ParseInteger(text, n) ? n : std::atoll(std::string(text).c_str()));
        case Type::Single: return Value::Single(std::strtof(std::string(text).c_str(), nullptr));
        case Type::Double: return Value::Double(std::strtod(std::string(text).c_str(), nullptr));
        case Type::Boolean: return Value::Boolean(EqualsNoCase(text, "true"));
        case Type::Color:
            if (text.size() > 2 && text[0] == '&' && (text[1] == 'c' || text[1] == 'C'))
                return Value::Color(static_cast<uint32_t>(std::strtoul(std::string(text.substr(2)).c_str(), nullptr, 16)));
            return Value::Color(ParseInteger(text, n) ? static_cast<uint32_t>(n) : 0);
        case Type::String:
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return Value::Text(Unquote(text));
            return text.empty() ? Value::String(Str()) : Value::Text(text);
        default: return Value();
    }
}

const MethodInfo* ChooseOverload(const std::vector<const MethodInfo*>& candidates,
                                 const std::vector<Value>& args, std::string_view name) {
    if (candidates.empty()) throw CallError("unknown method " + std::string(name));
    Runtime::Impl& impl = Runtime::current().impl();
    const MethodInfo* best = nullptr;
    int bestScore = -1;
    for (const MethodInfo* m : candidates) {
        const auto& ps = m->decl.params;
        if (args.size() > ps.size() || args.size() < m->decl.requiredCount()) continue;
        int score = 0;
        bool ok = true;
        for (size_t i = 0; i < args.size() && ok; ++i) {
            int c = Compatibility(impl, ps[i].type, args[i]);
            if (c < 0) ok = false;
            score += c;
        }
        if (!ok) continue;
        score = score * 2 + (args.size() == ps.size() ? 1 : 0);
        if (score > bestScore) {
            best = m;
            bestScore = score;
        }
    }
    if (!best)
        throw CallError("no overload of " + std::string(name) + " takes " + ArgTypes(args));
    return best;
}

void FillDefaults(const MethodInfo& m, std::vector<Value>& args) {
    for (size_t i = args.size(); i < m.decl.params.size(); ++i) {
        const Parameter& p = m.decl.params[i];
        args.push_back(p.defaultText ? ValueFromLiteral(p.type, *p.defaultText) : Value());
    }
}

Value InvokeMethod(Runtime::Impl& impl, const MethodInfo& m, const Value* self,
                   std::vector<Value>& args) {
    FillDefaults(m, args);
    if (m.function) {
        if (!m.cif) m.cif = MakeSignature(ParamsOf(m.decl, self != nullptr), ResultOf(m.decl));
        return CallC(impl, m.function, *m.cif, self, args);
    }
    if (m.code) {
        static const Value kNil;
        return m.code(self ? *self : kNil, args);
    }
    throw CallError("method " + m.decl.name + " has no implementation");
}

Value InvokeSetter(Runtime::Impl& impl, const MethodInfo& m, const Value& self,
                   std::vector<Value>& args, Value value) {
    FillDefaults(m, args);
    if (m.setter) {
        if (!m.setterCif) {
            auto ps = ParamsOf(m.decl, true);
            ps.push_back(CParam::Of(m.decl.result));
            m.setterCif = MakeSignature(std::move(ps), CParam());
        }
        std::vector<Value> all(args);
        all.push_back(std::move(value));
        CallC(impl, m.setter, *m.setterCif, &self, all);
        return Value();
    }
    if (m.setterCode) {
        args.push_back(std::move(value));
        return m.setterCode(self, args);
    }
    throw CallError(m.decl.name + " cannot be assigned");
}

}  // namespace rbhost
