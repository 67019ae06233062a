// Choosing an overload, filling default arguments and invoking a member,
// whether plug-in code or host code implements it.
#include <cctype>
#include <cstdlib>

#include "ffi_call.h"
#include "internal.h"
#include "rbhost/integer_literal.h"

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

// An integer default or constant of `type`: the literal when it fits the
// type, else 0 (rbhost/integer_literal.h).
int64_t IntegerOf(std::string_view text, Type type) {
    const IntegerLiteral lit = ParseIntegerLiteral(text);
    if (!lit.ok()) return 0;
    switch (type) {
        case Type::Integer: return lit.value >= INT32_MIN && lit.value <= INT32_MAX ? lit.value : 0;
        case Type::Color:  // a 32-bit pattern spells the colour
            return lit.patternBits == 32 || (lit.value >= 0 && lit.value <= UINT32_MAX)
                       ? static_cast<uint32_t>(lit.value) : 0;
        default: return lit.value;
    }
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
        // An object by its class (Picture, not Object), nil as Nil.
        if (args[i].type() == Type::Object && args[i].object()) s += args[i].object()->cls->name;
        else s += TypeName(args[i].type());
    }
    return s + ")";
}

}  // namespace

Value ValueFromLiteral(const TypeRef& type, std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (type.isArray) return Value();
    if (EqualsNoCase(text, "nil")) return type.type == Type::String ? Value::String(Str()) : Value();
    switch (type.type) {
        case Type::Integer: return Value::Integer(static_cast<int32_t>(IntegerOf(text, Type::Integer)));
        case Type::Int64: return Value::Int64(IntegerOf(text, Type::Int64));
        case Type::Single: return Value::Single(std::strtof(std::string(text).c_str(), nullptr));
        case Type::Double: return Value::Double(std::strtod(std::string(text).c_str(), nullptr));
        case Type::Boolean: return Value::Boolean(EqualsNoCase(text, "true"));
        case Type::Color:
            if (text.size() > 2 && text[0] == '&' && (text[1] == 'c' || text[1] == 'C'))
                return Value::Color(static_cast<uint32_t>(std::strtoul(std::string(text.substr(2)).c_str(), nullptr, 16)));
            return Value::Color(static_cast<uint32_t>(IntegerOf(text, Type::Color)));
        case Type::String:
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return Value::Text(Unquote(text));
            return text.empty() ? Value::String(Str()) : Value::Text(text);
        default: return Value();
    }
}

const MethodInfo* ChooseOverload(std::span<const MethodInfo* const> candidates,
                                 const std::vector<Value>& args, std::string_view owner,
                                 std::string_view name) {
    auto spelled = [&] {
        return owner.empty() ? std::string(name) : std::string(owner) + "." + std::string(name);
    };
    if (candidates.empty()) throw CallError("unknown method " + spelled());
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
    if (!best) {
        std::string declared;
        for (const MethodInfo* m : candidates) declared += "\n  " + m->declarationText;
        throw CallError("no overload of " + spelled() + " takes " + ArgTypes(args) + "; declared:" + declared);
    }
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
