#include "binder_impl.h"

#include <algorithm>
#include <set>

#include "bitwise.h"
#include "dictionary_code.h"
#include "directives.h"
#include "desktop_builtins.h"
#include "int_kinds.h"
#include "operators.h"
#include "value_members.h"
#include "values.h"
#include "hints.h"

namespace rblang {
namespace binding {

CodePtr Binder::asArray(CodePtr c) {
    if (c->isArray) return c;
    if (dynamic_cast<ConstCode*>(c.get()) || dynamic_cast<BinaryCode*>(c.get()) || dynamic_cast<UnaryCode*>(c.get()) ||
        dynamic_cast<ConcatCode*>(c.get()))
        return c;
    Pos p = c->pos;
    return std::make_unique<AsArrayCode>(p, std::move(c));
}

const Var* Binder::findLocal(const std::string& lower) const {
    for (auto it = ctx_->scopes.rbegin(); it != ctx_->scopes.rend(); ++it) {
        auto f = it->find(lower);
        if (f != it->end()) return &f->second;
    }
    return nullptr;
}

const Var* Binder::findGlobal(const std::string& lower) const {
    auto it = globals_.find(lower);
    return it == globals_.end() ? nullptr : &it->second;
}

CodePtr Binder::varCode(const Var& v, Pos pos) {
    CodePtr c;
    switch (v.kind) {
        case Var::Local: c = std::make_unique<LocalCode>(pos, v.slot, v.type); break;
        case Var::Global: c = std::make_unique<GlobalCode>(pos, v.slot, v.type); break;
        case Var::Const: return std::make_unique<ConstCode>(pos, v.value);
    }
    return typed(std::move(c), v.type);
}

CodePtr Binder::typed(CodePtr c, const TypeSpec& t) {
    if (t.type == Type::Object && !t.isArray) c->klass = t.className;
    c->kind = t.kind;  // of the elements, for an array
    c->vtype = t.type;
    return c;
}

bool Binder::hasOperators(Code& c) const {
    ScriptClass* sc = staticClass(c);
    for (; sc; sc = sc->super) {
        for (auto& [name, fs] : sc->methods) {
            if (name.rfind("operator_", 0) == 0 && name != "operator_convert") return true;
        }
    }
    return false;
}

IntKind Binder::operandKind(const Code& c) {
    if (c.kind != IntKind::None) return c.kind;
    if (auto* k = dynamic_cast<const ConstCode*>(&c); k && k->pattern32) return IntKind::UInt32;
    return IntKind::None;
}

CodePtr Binder::kindArgument(const Builtin* b, CodePtr arg) {
    IntKind k = arg->kind;
    if (k == IntKind::None) return arg;
    std::string bn = rbhost::Lower(b->name);
    bool text = bn == "str" || bn == "cstr" || bn == "print" || bn == "tostring" || bn == "totext";
    bool digits = bn == "hex" || bn == "oct" || bn == "bin";
    if ((text && k == IntKind::UInt64) || (digits && (k == IntKind::Int8 || k == IntKind::Int16))) {
        Pos p = arg->pos;
        auto t = std::make_unique<KindTextCode>(p, std::move(arg), k);
        t->digits = digits;
        return t;
    }
    return arg;
}

CodePtr Binder::adapt(CodePtr value, const TypeSpec& target) {
    // &hFFFFFFFF is 4294967295 for an Int64 or an unsigned type, -1 for an Integer.
    auto* k = dynamic_cast<ConstCode*>(value.get());
    if (k && k->pattern32 && !target.isArray && target.type == Type::Int64)
        k->value = Value::Int64(static_cast<uint32_t>(k->value.asInteger()));
    return value;
}

bool Binder::knownClass(const std::string& cls) const {
    return !cls.empty() && !interfaces_.count(rbhost::Lower(cls)) && !rbhost::EqualsNoCase(cls, "object");
}

CodePtr Binder::hostMember(CodePtr object, const std::string& cls, const std::string& nm, Pos pos, std::vector<ExprPtr>* args,
                       const Builtin* ext) {
    if (args) {
        if (!in_.rt.hasMethod(cls, nm) && in_.rt.hasProperty(cls, nm) && args->size() == 1) {
            // An array property of a host or plug-in class, indexed.
            CodePtr prop = asArray(std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Property));
            return std::make_unique<IndexCode>(pos, std::move(prop), scalar(*(*args)[0]));
        }
        if (!in_.rt.hasMethod(cls, nm))
            fail(pos, "class " + cls + " has no method '" + nm + "'" + NearMembers(in_.rt, cls, nm));
        auto c = std::make_unique<MethodCallCode>(pos, std::move(object), nm);
        c->args = runtimeArgs(args);
        c->extension = ext;
        return c;
    }
    if (in_.rt.hasProperty(cls, nm)) return std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Property);
    if (in_.rt.hasMethod(cls, nm)) return std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Method);
    if (in_.rt.hasConstant(cls, nm)) return runtimeConstant(cls, nm, pos);
    fail(pos, "class " + cls + " has no property, method or constant '" + nm + "'" + NearMembers(in_.rt, cls, nm));
}

CodePtr Binder::runtimeConstant(const std::string& cls, const std::string& nm, Pos pos) {
    try {
        return std::make_unique<ConstCode>(pos, in_.rt.constant(cls, nm));
    } catch (const rbhost::CallError& e) {
        fail(pos, e.what());
    }
}

CodePtr Binder::fold(CodePtr code) {
    try {
        Value v = code->eval(in_);
        return std::make_unique<ConstCode>(code->pos, std::move(v));
    } catch (const rbhost::HostException&) {
        in_.errorPlaced = false;
        return code;
    }
}

CodePtr Binder::expr(Expr& e) {
    CodePtr c = exprAny(e);
    if (c->noValue) fail(e.pos, "this calls a Sub, which gives no value: call it as a statement");
    return c;
}

CodePtr Binder::exprAny(Expr& e) {
    switch (e.kind) {
        case ExprKind::Literal: return literal(static_cast<LiteralExpr&>(e));
        case ExprKind::Name: return name(static_cast<NameExpr&>(e));
        case ExprKind::Me:
            if (!ctx_->hasMe) fail(e.pos, "'Me' is only available in the methods and events of a class");
            return meCode(e.pos);
        case ExprKind::Super: fail(e.pos, "expected 'Super.Method', found 'Super' alone");
        case ExprKind::Member: return member(static_cast<MemberExpr&>(e), nullptr);
        case ExprKind::Call: return call(static_cast<CallExpr&>(e));
        case ExprKind::Unary: {
            auto& u = static_cast<UnaryExpr&>(e);
            CodePtr operand = scalar(*u.operand);
            bool c = isConst(operand);
            if (hasOperators(*operand)) return std::make_unique<OperatorCode>(e.pos, u.op, std::move(operand), nullptr);
            if (operand->kind != IntKind::None) {
                IntKind k = operand->kind;
                return std::make_unique<IntOpCode>(e.pos, u.op, std::move(operand), nullptr, k, IntKind::None);
            }
            CodePtr code = std::make_unique<UnaryCode>(e.pos, u.op, std::move(operand));
            return c ? fold(std::move(code)) : std::move(code);
        }
        case ExprKind::Binary: {
            auto& b = static_cast<BinaryExpr&>(e);
            CodePtr l = scalar(*b.left), r = scalar(*b.right);
            bool c = isConst(l) && isConst(r);
            if (b.op != Op::Is && (hasOperators(*l) || hasOperators(*r)))
                return std::make_unique<OperatorCode>(e.pos, b.op, std::move(l), std::move(r));
            if ((l->kind != IntKind::None || r->kind != IntKind::None) && b.op != Op::Is) {
                IntKind x = operandKind(*l), y = operandKind(*r);
                return std::make_unique<IntOpCode>(e.pos, b.op, std::move(l), std::move(r), x, y);
            }
            if (!c && b.op == Op::Add && (l->vtype == Type::String || r->vtype == Type::String || dynamic_cast<ConcatCode*>(l.get()))) {
                if (auto* chain = dynamic_cast<ConcatCode*>(l.get())) {
                    chain->add(std::move(r));
                    return l;
                }
                auto chain = std::make_unique<ConcatCode>(e.pos);
                chain->add(std::move(l));
                chain->add(std::move(r));
                return chain;
            }
            if (c) return fold(std::make_unique<BinaryCode>(e.pos, b.op, std::move(l), std::move(r)));
            return MakeBinary(e.pos, b.op, std::move(l), std::move(r));
        }
        case ExprKind::New: return newObject(static_cast<NewExpr&>(e));
        case ExprKind::IsA: {
            auto& i = static_cast<IsAExpr&>(e);
            CodePtr operand = scalar(*i.operand);
            return std::make_unique<IsACode>(e.pos, std::move(operand), resolveClassName(i.type, true));
        }
    }
    fail(e.pos, "unexpected expression");
}

CodePtr Binder::scalar(Expr& e) {
    CodePtr c = expr(e);
    if (c->isArray) fail(e.pos, "expected a value, found an array");
    return c;
}

CodePtr Binder::literal(LiteralExpr& l) {
    Value v;
    switch (l.lit) {
        case LiteralExpr::Integer:
            v = l.integer >= INT32_MIN && l.integer <= INT32_MAX ? Value::Integer(static_cast<int32_t>(l.integer))
                                                                  : Value::Int64(l.integer);
            break;
        case LiteralExpr::Double: v = Value::Double(l.number); break;
        case LiteralExpr::String: v = MakeText(l.text); break;
        case LiteralExpr::Boolean: v = Value::Boolean(l.integer != 0); break;
        case LiteralExpr::Color: v = Value::Color(static_cast<uint32_t>(l.integer)); break;
        case LiteralExpr::Nil: break;
    }
    auto c = std::make_unique<ConstCode>(l.pos, std::move(v));
    if (l.lit == LiteralExpr::Integer && l.integer < 0 && l.integer >= INT32_MIN && l.text.size() > 2) {
        char base = static_cast<char>(l.text[1] | 0x20);
        size_t digits = l.text.size() - 2;
        c->pattern32 = digits <= (base == 'b' ? 32u : base == 'o' ? 11u : 8u);
    }
    return c;
}

CodePtr Binder::classMember(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args, bool& found) {
    found = false;
    ScriptClass* sc = ctx_->cls;
    if (!sc) return nullptr;
    if (const Value* c = sc->findConstant(lower)) {
        found = true;
        if (args) fail(pos, "constant '" + nm + "' takes no arguments");
        return std::make_unique<ConstCode>(pos, *c);
    }
    if (const PropertyInfo* p = sc->findProperty(lower)) {
        found = true;
        if (p->isShared) return indexed(typed(std::make_unique<GlobalCode>(pos, p->sharedSlot, p->type), p->type), nm, pos, args);
        needMe(pos, nm);
        return indexed(propertyCode(meCode(pos), *p, pos), nm, pos, args);
    }
    if (const auto* ms = sc->findMethods(lower)) {
        found = true;
        if (ms->front()->isShared) return scriptCall(*ms, nm, pos, args, false);
        needMe(pos, nm);
        return dispatch(meCode(pos), nm, lower, pos, args, *ms);
    }
    return nullptr;
}

CodePtr Binder::indexed(CodePtr c, const std::string& nm, Pos pos, std::vector<ExprPtr>* args) {
    if (!args) return c;
    if (!c->isArray) fail(pos, "property '" + nm + "' takes no arguments");
    if (args->size() != 1) fail(pos, "an array takes one index, found " + std::to_string(args->size()));
    IntKind k = c->kind;
    Type vt = c->vtype;
    auto ix = std::make_unique<IndexCode>(pos, std::move(c), scalar(*(*args)[0]));
    ix->kind = k;
    ix->vtype = vt;
    return ix;
}

CodePtr Binder::propertyCode(CodePtr object, const PropertyInfo& p, Pos pos) {
    auto c = std::make_unique<MemberCode>(pos, std::move(object), p.name, MemberCode::Property);
    c->isArray = p.type.isArray;
    if (p.type.isArray) c->elementType = p.type.element();
    return typed(std::move(c), p.type);
}

CodePtr Binder::meCode(Pos pos) const {
    auto me = std::make_unique<MeCode>(pos);
    me->klass = ctx_->cls ? ctx_->cls->name : std::string();
    return me;
}

void Binder::needMe(Pos pos, const std::string& nm) const {
    if (!ctx_->hasMe) fail(pos, "'" + nm + "' needs an instance: it is not Shared");
}

void Binder::markArray(Code& c, const std::vector<FunctionCode*>& fs) {
    c.isArray = !fs.empty() && fs.front()->result.isArray;
    if (!fs.empty() && fs.front()->result.type == Type::Object && !fs.front()->result.isArray)
        c.klass = fs.front()->result.className;
    if (!fs.empty()) c.kind = fs.front()->result.kind;
    if (!fs.empty() && !fs.front()->result.isArray) c.vtype = fs.front()->result.type;
}

CodePtr Binder::dispatch(CodePtr object, const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args,
                     const std::vector<FunctionCode*>& ms) {
    auto d = std::make_unique<DispatchCode>(pos, std::move(object), nm, lower);
    if (args) d->args = argList(*args);
    markArray(*d, ms);
    d->noValue = std::none_of(ms.begin(), ms.end(), [](const FunctionCode* f) { return f->hasResult; });
    return d;
}

CodePtr Binder::scriptCall(const std::vector<FunctionCode*>& all, const std::string& nm, Pos pos, std::vector<ExprPtr>* args, bool viaSelf) {
    size_t n = args ? args->size() : 0;
    std::vector<FunctionCode*> fit;
    FunctionCode* packs = nullptr;  // a ParamArray method taking the call
    for (FunctionCode* f : all) {
        bool pa = !f->params.empty() && f->params.back().paramArray;
        if (pa && n + 1 >= f->params.size()) packs = packs ? packs : f;
        else if (!pa && n <= f->params.size() && n >= f->requiredCount()) fit.push_back(f);
    }
    if (fit.empty() && packs) {
        size_t fixed = packs->params.size() - 1;
        auto c = std::make_unique<ScriptCallCode>(pos, std::vector<FunctionCode*>{packs});
        c->viaSelf = viaSelf;
        for (size_t i = 0; i < fixed; ++i) c->args.push_back(expr(*(*args)[i]));
        auto rest = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Make);
        rest->element = packs->params.back().type.element();
        rest->isArray = true;
        for (size_t i = fixed; i < n; ++i) rest->args.push_back(scalar(*(*args)[i]));
        c->args.push_back(std::move(rest));
        markArray(*c, {packs});
        c->noValue = !packs->hasResult;
        return c;
    }
    if (fit.empty()) {
        fail(pos, nm + " takes " + arity(all) + " argument" + (arity(all) == "1" ? "" : "s") + ", found " + std::to_string(n));
    }
    auto c = std::make_unique<ScriptCallCode>(pos, fit);
    c->viaSelf = viaSelf;
    if (args) c->args = argList(*args);
    for (size_t i = 0; i < c->args.size(); ++i) {
        bool arr = c->args[i]->isArray;
        bool anyWants = false, anyScalar = false;
        for (FunctionCode* f : fit) (f->params[i].type.isArray ? anyWants : anyScalar) = true;
        if (arr && !anyWants) fail(c->args[i]->pos, "argument " + std::to_string(i + 1) + " of " + nm + " must be a value, not an array");
        if (!arr && !anyScalar) fail(c->args[i]->pos, "argument " + std::to_string(i + 1) + " of " + nm + " must be an array");
    }
    markArray(*c, fit);
    c->noValue = std::none_of(fit.begin(), fit.end(), [](const FunctionCode* f) { return f->hasResult; });
    return c;
}

std::string Binder::arity(const std::vector<FunctionCode*>& fs) {
    std::set<size_t> counts;
    for (FunctionCode* f : fs) {
        for (size_t k = f->requiredCount(); k <= f->params.size(); ++k) counts.insert(k);
    }
    std::string r;
    size_t i = 0;
    for (size_t k : counts) {
        if (i++) r += i == counts.size() ? " or " : ", ";
        r += std::to_string(k);
    }
    return r;
}

std::vector<CodePtr> Binder::argList(std::vector<ExprPtr>& args) {
    std::vector<CodePtr> r;
    for (auto& a : args) r.push_back(expr(*a));
    return r;
}

RuntimeArgs Binder::runtimeArgs(std::vector<ExprPtr>* args) {
    RuntimeArgs r;
    if (!args) return r;
    for (auto& a : *args) {
        r.codes.push_back(expr(*a));
    }
    return r;
}

bool Binder::isValueName(const std::string& lower) const {
    if (findLocal(lower)) return true;
    if (ctx_->cls && (ctx_->cls->findConstant(lower) || ctx_->cls->findProperty(lower) || ctx_->cls->findMethods(lower)))
        return true;
    return findGlobal(lower) != nullptr;
}

bool Binder::isClassName(const std::string& nm, const std::string& lower) const {
    return classes_.count(lower) || IsBuiltinNamespace(lower) || in_.rt.findClass(nm) != nullptr;
}

CodePtr Binder::resolveName(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args) {
    if (lower == "if" && args && args->size() == 3) {
        CodePtr c = scalar(*(*args)[0]), a = scalar(*(*args)[1]), b = scalar(*(*args)[2]);
        auto r = std::make_unique<ChoiceCode>(pos, std::move(c), std::move(a), std::move(b));
        // Known only when both sides agree.
        if (r->yes->vtype == r->no->vtype) r->vtype = r->yes->vtype;
        if (r->yes->kind == r->no->kind) r->kind = r->yes->kind;
        if (r->yes->klass == r->no->klass) r->klass = r->yes->klass;
        return r;
    }
    if (const Var* v = findLocal(lower)) return variableUse(*v, nm, pos, args);
    bool found = false;
    if (CodePtr m = classMember(nm, lower, pos, args, found)) return m;
    if (ctx_->cls && ctx_->hasMe && ctx_->cls->hasHostBase()) {
        // Members of the plug-in or host superclass, used without Me.
        const std::string& cn = ctx_->cls->name;
        if ((!args && (in_.rt.hasProperty(cn, nm) || in_.rt.hasConstant(cn, nm))) || in_.rt.hasMethod(cn, nm))
            return hostMember(meCode(pos), cn, nm, pos, args, nullptr);
    }
    if (!ctx_->module.empty() && lower.find('.') == std::string::npos) {
        // A module's own members come before other modules' of the same name.
        std::string own = ctx_->module + "." + lower;
        if (const Var* v = findGlobal(own)) return variableUse(*v, nm, pos, args);
        if (auto it = functions_.find(own); it != functions_.end()) return scriptCall(it->second, nm, pos, args, false);
    }
    if (const Var* v = findGlobal(lower)) return variableUse(*v, nm, pos, args);
    if (auto it = functions_.find(lower); it != functions_.end()) return scriptCall(it->second, nm, pos, args, false);
    if (CodePtr a = arrayBuiltin(lower, pos, args)) return a;
    if (double tv = 0; !args) {
        bool version = false;
        if (TargetConstant(lower, tv, version))
            return std::make_unique<ConstCode>(pos, version ? Value::Double(tv) : Value::Boolean(tv != 0));
    }
    if (lower == "endofline") {
        if (args) fail(pos, "EndOfLine takes no arguments");
        return std::make_unique<ConstCode>(pos, MakeText("\n"));
    }
    if (lower == "ctype") {
        // CType(value, Type)
        if (!args || args->size() != 2 || (*args)[1]->kind != ExprKind::Name) fail(pos, "CType takes a value and a type: CType(x, Integer)");
        auto& tn = static_cast<NameExpr&>(*(*args)[1]);
        TypeName t;
        t.name = tn.name;
        t.pos = tn.pos;
        return std::make_unique<KindCastCode>(pos, adapt(scalar(*(*args)[0]), resolveType(t)), resolveType(t));
    }
    if (args && args->size() == 1 && (IntKindOfName(lower) != IntKind::None || enums_.count(lower) ||
                                      lower == "integer" || lower == "int32" || lower == "int64" || lower == "double" ||
                                      lower == "single" || lower == "color" || lower == "boolean")) {
        // Integer(x), UInt8(x), Direction(x): a conversion.
        TypeName t;
        t.name = nm;
        t.pos = pos;
        TypeSpec ts = resolveType(t);
        return std::make_unique<KindCastCode>(pos, adapt(scalar(*(*args)[0]), ts), ts);
    }
    const Builtin* b = FindBuiltin(lower);
    if (!b) b = FindBitwise(lower, false);
    if (!b) b = FindDesktopBuiltin(lower);
    if (!b) b = FindValueGlobal(lower);
    if (b) return builtinCall(b, pos, args);
    if (in_.rt.hasGlobal(nm)) {
        auto c = std::make_unique<GlobalCallCode>(pos, nm);
        c->args = runtimeArgs(args);
        return c;
    }
    if (isClassName(nm, lower)) {
        if (args && args->size() == 1 && !IsBuiltinNamespace(lower)) {
            TypeName tn;
            tn.name = nm;
            tn.pos = pos;
            auto c = std::make_unique<CastCode>(pos, scalar(*(*args)[0]), resolveClassName(tn, true));
            c->klass = c->className;
            return c;
        }
        fail(pos, "'" + nm + "' is a class: expected " + nm + ".Member, " + nm + "(object) or New " + nm);
    }
    // What it was meant as: a global method of a plug-in not loaded, or a name near it.
    std::string hint = MissingPlugin(in_.rt, nm);
    if (hint.empty()) {
        std::vector<std::string> names = in_.rt.globalNames();
        for (const auto& [lower, fs] : functions_)
            if (!fs.empty()) names.push_back(fs.front()->name);
        if (!args)
            for (const auto& [lower, v] : globals_) names.push_back(lower);
        for (const auto& scope : ctx_->scopes)
            for (const auto& [lower, v] : scope) names.push_back(lower);
        hint = NearOf(nm, names);
    }
    if (args) fail(pos, "unknown method '" + nm + "'" + hint);
    fail(pos, "unknown name '" + nm + "'" + hint);
}

CodePtr Binder::builtinCall(const Builtin* b, Pos pos, std::vector<ExprPtr>* args) {
    size_t n = args ? args->size() : 0;
    if (static_cast<int>(n) < b->minArgs || static_cast<int>(n) > b->maxArgs)
        fail(pos, std::string(b->name) + " takes " + countText(b->minArgs, b->maxArgs) + ", found " + std::to_string(n));
    auto c = std::make_unique<BuiltinCode>(pos, b);
    bool allConst = true;
    bool bitwise = FindBitwise(rbhost::Lower(b->name), false) == b || FindBitwise(rbhost::Lower(b->name), true) == b;
    TypeSpec wide;
    wide.type = Type::Int64;
    if (args) {
        for (auto& a : *args) {
            CodePtr code = expr(*a);
            if (code->isArray) fail(a->pos, std::string(b->name) + " does not take an array");
            code = kindArgument(b, std::move(code));
            if (bitwise) code = adapt(std::move(code), wide);  // &h80000000 is 2147483648 here
            allConst = allConst && isConst(code);
            c->args.push_back(std::move(code));
        }
    }
    if (bitwise) {
        c->kind = IntKind::UInt64;
        c->vtype = Type::Int64;
    }
    if (b->pure && allConst) {
        CodePtr k = fold(std::move(c));
        if (bitwise) {
            k->kind = IntKind::UInt64;
            k->vtype = Type::Int64;
        }
        return k;
    }
    std::string bn = b->name;
    if ((bn == "Str" || bn == "CStr") && c->args.size() == 1) {
        if (auto* t = dynamic_cast<KindTextCode*>(c->args[0].get()); t && !t->digits) return std::move(c->args[0]);
    }
    c->noValue = bn == "Print" || bn == "DoEvents" || bn == "Quit";
    return c;
}

std::string Binder::countText(int lo, int hi) {
    std::string s = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
    return s + (hi == 1 && lo == 1 ? " argument" : " arguments");
}

CodePtr Binder::variableUse(const Var& v, const std::string& nm, Pos pos, std::vector<ExprPtr>* args) {
    CodePtr c = varCode(v, pos);
    if (!args) return c;
    if (!v.type.isArray) fail(pos, "'" + nm + "' is not an array or a method: it takes no arguments");
    if (args->size() != 1) fail(pos, "an array takes one index, found " + std::to_string(args->size()));
    auto ix = std::make_unique<IndexCode>(pos, std::move(c), scalar(*(*args)[0]));
    ix->kind = v.type.kind;
    ix->vtype = v.type.type;
    return ix;
}

CodePtr Binder::arrayBuiltin(const std::string& lower, Pos pos, std::vector<ExprPtr>* args) {
    size_t n = args ? args->size() : 0;
    auto need = [&](size_t lo, size_t hi, const char* nm) {
        if (n < lo || n > hi) fail(pos, std::string(nm) + " takes " + countText(static_cast<int>(lo), static_cast<int>(hi)) + ", found " + std::to_string(n));
    };
    if (lower == "ubound") {
        need(1, 1, "UBound");
        auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::UBound);
        c->array = arrayArg(*(*args)[0], "UBound");
        return c;
    }
    if (lower == "join") {
        need(1, 2, "Join");
        auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Join);
        c->array = arrayArg(*(*args)[0], "Join");
        if (n > 1) c->args.push_back(scalar(*(*args)[1]));
        return c;
    }
    if (lower == "split") {
        need(1, 2, "Split");
        auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Split);
        for (auto& a : *args) c->args.push_back(scalar(*a));
        c->element.type = Type::String;
        c->isArray = true;
        return c;
    }
    if (lower == "array") {
        if (n == 0) fail(pos, "Array takes one or more values");
        auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Make);
        for (auto& a : *args) c->args.push_back(scalar(*a));
        c->element = staticType(*c->args[0]);
        // Array(1, 2.5) holds Doubles.
        for (size_t i = 1; i < c->args.size(); ++i) {
            TypeSpec t = staticType(*c->args[i]);
            bool mixed = t.type != c->element.type && (t.type == Type::Double || t.type == Type::Single) &&
                         (c->element.type == Type::Integer || c->element.type == Type::Int64);
            if (mixed) c->element.type = Type::Double;
        }
        c->isArray = true;
        return c;
    }
    if (lower == "args") {
        need(0, 1, "Args");
        auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Args);
        c->element.type = Type::String;
        c->isArray = true;
        // Args(i) is an element of the array, as for any other array.
        if (n == 1) {
            TypeSpec text;
            text.type = Type::String;
            return typed(std::make_unique<IndexCode>(pos, std::move(c), scalar(*(*args)[0])), text);
        }
        return c;
    }
    return nullptr;
}

TypeSpec Binder::staticType(Code& c) {
    TypeSpec t;
    if (auto* k = dynamic_cast<ConstCode*>(&c)) t.type = k->value.type() == Type::Nil ? Type::Object : k->value.type();
    else if (auto* l = dynamic_cast<LocalCode*>(&c)) t = l->type;
    else if (auto* g = dynamic_cast<GlobalCode*>(&c)) t = g->type;
    if (t.type == Type::Object) t.className.clear();  // Array(New A, New B) holds any objects
    else if (dynamic_cast<NewCode*>(&c)) t.type = Type::Object;
    t.isArray = false;
    return t;
}

CodePtr Binder::arrayArg(Expr& e, const char* fn) {
    CodePtr c = asArray(expr(e));
    if (!c->isArray) fail(e.pos, std::string(fn) + " expects an array");
    return c;
}

CodePtr Binder::call(CallExpr& c) {
    Expr& callee = *c.callee;
    if (callee.kind == ExprKind::Name) {
        auto& n = static_cast<NameExpr&>(callee);
        return resolveName(n.name, n.lower, n.pos, &c.args);
    }
    if (callee.kind == ExprKind::Member) return member(static_cast<MemberExpr&>(callee), &c.args);
    CodePtr target = expr(callee);
    if (target->isArray && c.args.size() == 1) return std::make_unique<IndexCode>(c.pos, std::move(target), scalar(*c.args[0]));
    fail(c.pos, "this expression cannot take arguments");
}

const Binder::EnumInfo* Binder::enumOf(const Expr& e) const {
    if (e.kind == ExprKind::Name) {
        auto& n = static_cast<const NameExpr&>(e);
        if (isValueName(n.lower)) return nullptr;
        auto it = enums_.find(n.lower);
        return it == enums_.end() ? nullptr : it->second;
    }
    if (e.kind == ExprKind::Member) {
        auto& m = static_cast<const MemberExpr&>(e);
        if (m.object->kind != ExprKind::Name) return nullptr;
        auto& o = static_cast<const NameExpr&>(*m.object);
        if (isValueName(o.lower)) return nullptr;
        auto it = enums_.find(o.lower + "." + m.lower);
        return it == enums_.end() ? nullptr : it->second;
    }
    return nullptr;
}

CodePtr Binder::member(MemberExpr& m, std::vector<ExprPtr>* args) {
    Pos pos = m.pos;
    if (const EnumInfo* e = enumOf(*m.object)) {
        auto it = e->values.find(m.lower);
        if (it == e->values.end()) fail(m.pos, "enumeration " + e->name + " has no member '" + m.name + "'");
        if (args) fail(m.pos, e->name + "." + m.name + " takes no arguments");
        auto c = std::make_unique<ConstCode>(m.pos, it->second);
        c->kind = e->type.kind;
        return c;
    }
    if (m.object->kind == ExprKind::Super) return superCall(m, args);
    if (m.object->kind == ExprKind::Name) {
        auto& n = static_cast<NameExpr&>(*m.object);
        if (!isValueName(n.lower) && modules_.count(n.lower)) return moduleMember(n, m, args);
        if (!isValueName(n.lower) && n.lower == "endofline") {
            static const std::unordered_map<std::string, const char*> ends = {
                {"unix", "\n"}, {"linux", "\n"}, {"osx", "\n"}, {"windows", "\r\n"}, {"macintosh", "\r"}, {"native", "\n"}};
            auto it = ends.find(m.lower);
            if (it == ends.end() || args) fail(m.pos, "EndOfLine has Unix, Windows, Macintosh and Native");
            return std::make_unique<ConstCode>(m.pos, MakeText(it->second));
        }
        if (!isValueName(n.lower) && n.lower == "system" && !isClassName(n.name, n.lower)) {
            const Builtin* b = FindSystemMember(m.lower);
            if (!b) fail(m.pos, "System has no member '" + m.name + "': expected DebugLog, Microseconds or Ticks");
            return builtinCall(b, m.pos, args);
        }
        if (!isValueName(n.lower) && n.lower == "bitwise") {
            const Builtin* b = FindBitwise(m.lower, true);
            if (!b) fail(m.pos, "the Bitwise module has no member '" + m.name + "': expected BitAnd, BitOr, BitXor, OnesComplement, ShiftLeft or ShiftRight");
            return builtinCall(b, m.pos, args);
        }
        if (!isValueName(n.lower) && n.lower == "string" && m.lower == "fromarray") {
            // String.FromArray(a [, sep]) is Join.
            if (!args || args->empty()) fail(m.pos, "String.FromArray takes an array and a separator");
            return arrayBuiltin("join", m.pos, args);
        }
        if (!isValueName(n.lower) && isClassName(n.name, n.lower)) return staticMember(n, m, args);
    }
    CodePtr object = expr(*m.object);
    ScriptClass* sc = object->isArray ? nullptr : staticClass(*object);
    bool own = sc && (sc->findMethods(m.lower) || sc->findProperty(m.lower) || sc->findConstant(m.lower));
    if (!own && extensions_.count(m.lower)) {
        if (CodePtr e = extensionCall(object, m, args)) return e;
    }
    if (object->isArray) return arrayMethod(std::move(object), m, args);
    if (rbhost::EqualsNoCase(object->klass, "Dictionary")) return dictionaryCall(std::move(object), m, args, false);
    if (CodePtr v = valueMember(object, m, args)) return v;
    const Builtin* ext = FindValueMember(m.lower, Type::Nil);
    if (!ext) ext = FindColorMember(m.lower);
    if (sc) {
        if (const auto* ms = sc->findMethods(m.lower)) {
            if (ms->front()->isShared) return scriptCall(*ms, m.name, pos, args, false);
            return dispatch(std::move(object), m.name, m.lower, pos, args, *ms);
        }
        if (const PropertyInfo* p = sc->findProperty(m.lower)) {
            CodePtr c = p->isShared ? typed(std::make_unique<GlobalCode>(pos, p->sharedSlot, p->type), p->type)
                                    : propertyCode(std::move(object), *p, pos);
            return indexed(std::move(c), m.name, pos, args);
        }
        if (const Value* k = sc->findConstant(m.lower)) return std::make_unique<ConstCode>(pos, *k);
        // Extensions of Object apply to every class, the program's own too:
        // those calls go to the host as on a variable typed Object.
        const bool objectExtension = in_.rt.hasMethod("Object", m.name);
        if (!sc->hasHostBase() && !objectExtension)
            fail(m.pos, "class " + sc->name + " has no member '" + m.name + "'");
        if (!sc->hasHostBase()) object->klass.clear();
    }
    if (knownClass(object->klass)) {
        std::string cls = object->klass;
        return hostMember(std::move(object), cls, m.name, pos, args, ext);
    }
    if (args) {
        auto c = std::make_unique<MethodCallCode>(pos, std::move(object), m.name);
        c->args = runtimeArgs(args);
        c->extension = ext;
        return c;
    }
    auto c = std::make_unique<MemberCode>(pos, std::move(object), m.name, MemberCode::Unknown);
    c->extension = ext;
    return c;
}

CodePtr Binder::moduleMember(NameExpr& mod, MemberExpr& m, std::vector<ExprPtr>* args) {
    std::string key = mod.lower + "." + m.lower;
    if (!globals_.count(key) && !functions_.count(key)) {
        if (classes_.count(m.lower)) fail(m.pos, "'" + m.name + "' is a class: expected New " + mod.name + "." + m.name);
        fail(m.pos, "module " + mod.name + " has no member '" + m.name + "'");
    }
    return resolveName(m.name, key, m.pos, args);
}

CodePtr Binder::dictionaryCall(CodePtr object, MemberExpr& m, std::vector<ExprPtr>* args, bool set) {
    struct Member {
        DictionaryCode::Kind kind;
        size_t count;
    };
    static const std::unordered_map<std::string, Member> members = {
        {"value", {DictionaryCode::Get, 1}},   {"lookup", {DictionaryCode::Lookup, 2}},
        {"haskey", {DictionaryCode::Has, 1}},  {"remove", {DictionaryCode::Remove, 1}},
        {"count", {DictionaryCode::Count, 0}}, {"keycount", {DictionaryCode::Count, 0}},
        {"clear", {DictionaryCode::Clear, 0}}, {"removeall", {DictionaryCode::Clear, 0}},
        {"keys", {DictionaryCode::Keys, 0}},   {"values", {DictionaryCode::Values, 0}},
        {"key", {DictionaryCode::Key, 1}},
    };
    auto it = members.find(m.lower);
    if (it == members.end()) {
        std::string msg = "class Dictionary has no property, method or constant '" + m.name + "'";
        std::vector<std::string> near = NearNames(m.name, {"Value", "Lookup", "HasKey", "Remove", "Count", "KeyCount", "Clear",
                                                           "RemoveAll", "Keys", "Values", "Key"});
        if (!near.empty()) msg += ": did you mean " + near[0] + "?";
        fail(m.pos, msg);
    }
    size_t n = args ? args->size() : 0;
    size_t want = it->second.count + (set ? 1 : 0);
    if (n != want) fail(m.pos, "Dictionary." + m.name + " takes " + countText(static_cast<int>(want), static_cast<int>(want)) + ", found " + std::to_string(n));
    auto c = std::make_unique<DictionaryCode>(m.pos, set ? DictionaryCode::Set : it->second.kind, std::move(object));
    if (args) {
        for (auto& a : *args) c->args.push_back(scalar(*a));
    }
    c->isArray = c->op == DictionaryCode::Keys || c->op == DictionaryCode::Values;
    c->noValue = c->op == DictionaryCode::Set || c->op == DictionaryCode::Remove || c->op == DictionaryCode::Clear;
    if (c->op == DictionaryCode::Has) c->vtype = Type::Boolean;
    if (c->op == DictionaryCode::Count) c->vtype = Type::Integer;
    return c;
}

CodePtr Binder::extensionCall(CodePtr& object, MemberExpr& m, std::vector<ExprPtr>* args) {
    size_t n = (args ? args->size() : 0) + 1;
    auto numeric = [](Type t) { return t == Type::Integer || t == Type::Int64 || t == Type::Double || t == Type::Single; };
    std::vector<FunctionCode*> fit;
    for (FunctionCode* f : extensions_.at(m.lower)) {
        const TypeSpec& p = f->params[0].type;
        if (n > f->params.size() || n < f->requiredCount() || p.isArray != object->isArray) continue;
        Type vt = object->vtype;
        if (!object->klass.empty() && p.type != Type::Object) continue;
        if (object->klass.empty() && vt != Type::Nil && vt != p.type && !(numeric(vt) && numeric(p.type))) continue;
        fit.push_back(f);
    }
    if (fit.empty()) return nullptr;
    auto c = std::make_unique<ScriptCallCode>(m.pos, fit);
    c->args.push_back(std::move(object));
    if (args) {
        for (auto& a : *args) c->args.push_back(expr(*a));
    }
    markArray(*c, fit);
    c->noValue = std::none_of(fit.begin(), fit.end(), [](const FunctionCode* f) { return f->hasResult; });
    return c;
}

CodePtr Binder::valueMember(CodePtr& object, MemberExpr& m, std::vector<ExprPtr>* args) {
    Type vt = object->vtype;
    bool value = HasKnownMembers(vt) && object->klass.empty();
    size_t n = args ? args->size() : 0;
    if (m.lower == "split" && (value ? vt == Type::String : object->klass.empty() && vt == Type::Nil)) {
        // s.Split(sep): Split with the string first.
        if (n > 1) fail(m.pos, "Split takes 0 to 1 arguments, found " + std::to_string(n));
        auto c = std::make_unique<ArrayOpCode>(m.pos, ArrayOpCode::Split);
        c->args.push_back(std::move(object));
        if (n) c->args.push_back(scalar(*(*args)[0]));
        c->element.type = Type::String;
        c->isArray = true;
        return c;
    }
    if (!value) return nullptr;
    const Builtin* b = vt == Type::Color ? FindColorMember(m.lower) : FindValueMember(m.lower, vt);
    std::string tn = object->kind != IntKind::None ? IntKindName(object->kind) : rbhost::TypeName(vt);
    if (!b) {
        std::string msg = tn + " has no property or method '" + m.name + "'";
        std::vector<std::string> near = vt == Type::Color ? NearNames(m.name, {"Red", "Green", "Blue", "Alpha"}) : NearValueMembers(m.name, vt);
        if (!near.empty()) {
            msg += ": did you mean ";
            for (size_t i = 0; i < near.size() && i < 3; ++i) msg += (i ? (i + 1 == near.size() || i == 2 ? " or " : ", ") : "") + near[i];
            msg += "?";
        }
        fail(m.pos, msg);
    }
    if (static_cast<int>(n + 1) < b->minArgs || static_cast<int>(n + 1) > b->maxArgs)
        fail(m.pos, m.name + " of a " + tn + " takes " + countText(b->minArgs - 1, b->maxArgs - 1) + ", found " + std::to_string(n));
    auto c = std::make_unique<BuiltinCode>(m.pos, b);
    c->args.push_back(kindArgument(b, std::move(object)));
    if (args) {
        for (auto& a : *args) c->args.push_back(scalar(*a));
    }
    std::string bn = rbhost::Lower(b->name);
    if ((bn == "str" || bn == "cstr" || bn == "tostring" || bn == "totext")) {
        if (auto* t = dynamic_cast<KindTextCode*>(c->args[0].get()); t && !t->digits) return std::move(c->args[0]);
    }
    return c;
}

ScriptClass* Binder::staticClass(Code& c) const {
    if (c.klass.empty()) return nullptr;
    auto it = classes_.find(rbhost::Lower(c.klass));
    return it == classes_.end() ? nullptr : it->second;
}

CodePtr Binder::staticMember(NameExpr& cls, MemberExpr& m, std::vector<ExprPtr>* args) {
    Value k;
    if (FindNamespaceConstant(cls.lower, m.lower, k)) {
        if (args) fail(m.pos, cls.name + "." + m.name + " takes no arguments");
        return std::make_unique<ConstCode>(m.pos, k);
    }
    if (IsBuiltinNamespace(cls.lower)) fail(m.pos, "unknown member '" + m.name + "' of " + cls.name);
    if (auto it = classes_.find(cls.lower); it != classes_.end()) {
        ScriptClass* sc = it->second;
        if (const Value* c = sc->findConstant(m.lower)) {
            if (args) fail(m.pos, "constant '" + m.name + "' takes no arguments");
            return std::make_unique<ConstCode>(m.pos, *c);
        }
        if (const PropertyInfo* p = sc->findProperty(m.lower)) {
            if (!p->isShared) fail(m.pos, "property '" + m.name + "' belongs to instances: it is not Shared");
            return std::make_unique<GlobalCode>(m.pos, p->sharedSlot, p->type);
        }
        if (const auto* ms = sc->findMethods(m.lower)) {
            if (!ms->front()->isShared) fail(m.pos, "method '" + m.name + "' belongs to instances: it is not Shared");
            return scriptCall(*ms, m.name, m.pos, args, false);
        }
        if (!sc->hasHostBase()) fail(m.pos, "class " + sc->name + " has no shared member '" + m.name + "'");
    }
    std::string cn = classes_.count(cls.lower) ? classes_.at(cls.lower)->name : cls.name;
    if (!args && in_.rt.hasConstant(cn, m.name)) return runtimeConstant(cn, m.name, m.pos);
    if (!in_.rt.hasSharedMethod(cn, m.name))
        fail(m.pos, "class " + cn + " has no shared method" + (args ? "" : " or constant") + " '" + m.name + "'");
    auto c = std::make_unique<SharedCode>(m.pos, cn, m.name, true);
    c->args = runtimeArgs(args);
    return c;
}

CodePtr Binder::superCall(MemberExpr& m, std::vector<ExprPtr>* args) {
    ScriptClass* sc = ctx_->cls;
    if (!sc || !ctx_->hasMe) fail(m.pos, "'Super' is only available in the methods of a class");
    if (m.lower == "constructor") {
        ScriptClass* from = sc;
        for (ScriptClass* c = sc->super; c; c = c->super) {
            if (!c->constructors.empty()) return scriptCall(c->constructors, "Super.Constructor", m.pos, args, true);
            from = c;
        }
        if (from->hostSuper.empty()) {
            if (args && !args->empty()) fail(m.pos, "the superclass of " + sc->name + " has no Constructor taking arguments");
            return std::make_unique<ConstCode>(m.pos, Value());
        }
        // A plug-in class's Constructor method, with the arguments given here.
        auto c = std::make_unique<SuperCallCode>(m.pos, from->name, "Constructor");
        c->args = runtimeArgs(args);
        return c;
    }
    ScriptClass* from = sc;
    for (ScriptClass* c = sc->super; c; c = c->super) {
        auto it = c->methods.find(m.lower);
        if (it != c->methods.end()) return scriptCall(it->second, "Super." + m.name, m.pos, args, true);
        from = c;
    }
    // The first host or plug-in ancestor: the runtime starts the lookup above `from`.
    if (!from->hostSuper.empty() && in_.rt.hasMethod(from->hostSuper, m.name)) {
        auto c = std::make_unique<SuperCallCode>(m.pos, from->name, m.name);
        c->args = runtimeArgs(args);
        return c;
    }
    fail(m.pos, "no superclass of " + sc->name + " has a method '" + m.name + "'");
}

CodePtr Binder::arrayMethod(CodePtr array, MemberExpr& m, std::vector<ExprPtr>* args) {
    size_t n = args ? args->size() : 0;
    static const std::unordered_map<std::string, std::pair<ArrayOpCode::Kind, size_t>> ops = {
        {"append", {ArrayOpCode::Append, 1}}, {"add", {ArrayOpCode::Append, 1}},
        {"insert", {ArrayOpCode::Insert, 2}}, {"remove", {ArrayOpCode::Remove, 1}},
        {"indexof", {ArrayOpCode::IndexOf, 1}}, {"ubound", {ArrayOpCode::UBound, 0}},
        {"lastindex", {ArrayOpCode::UBound, 0}}, {"count", {ArrayOpCode::Count, 0}},
        {"pop", {ArrayOpCode::Pop, 0}},
        {"addrow", {ArrayOpCode::Append, 1}}, {"addrowat", {ArrayOpCode::Insert, 2}},
        {"removerowat", {ArrayOpCode::Remove, 1}}, {"lastrowindex", {ArrayOpCode::UBound, 0}},
        {"resizeto", {ArrayOpCode::Resize, 1}}, {"removeallrows", {ArrayOpCode::Resize, 0}},
    };
    if (m.lower == "sort" || m.lower == "sortwith") {
        bool with = m.lower == "sortwith";
        if (with ? n == 0 : n != 0) fail(m.pos, m.name + (with ? " takes one or more arrays, found none" : " takes no arguments, found " + std::to_string(n)));
        auto c = std::make_unique<ArrayOpCode>(m.pos, ArrayOpCode::Sort);
        c->noValue = true;
        c->array = std::move(array);
        if (args) {
            for (auto& a : *args) c->args.push_back(arrayArg(*a, "SortWith"));
        }
        return c;
    }
    auto it = ops.find(m.lower);
    if (it == ops.end()) fail(m.pos, "arrays have no method '" + m.name + "': expected Append (AddRow), Insert (AddRowAt), Remove (RemoveRowAt), IndexOf, Pop, Ubound (LastRowIndex), ResizeTo, RemoveAllRows, Count, Sort or SortWith");
    if (n != it->second.second)
        fail(m.pos, m.name + " takes " + std::to_string(it->second.second) + " argument" + (it->second.second == 1 ? "" : "s") + ", found " + std::to_string(n));
    auto c = std::make_unique<ArrayOpCode>(m.pos, it->second.first);
    c->noValue = c->kind == ArrayOpCode::Append || c->kind == ArrayOpCode::Insert || c->kind == ArrayOpCode::Remove ||
                 c->kind == ArrayOpCode::Resize;
    c->array = std::move(array);
    if (args) {
        for (auto& a : *args) c->args.push_back(scalar(*a));
    }
    return c;
}

CodePtr Binder::newObject(NewExpr& n) {
    std::string cls = resolveClassName(n.type, false);
    auto c = std::make_unique<NewCode>(n.pos, cls);
    c->klass = cls;
    auto it = classes_.find(rbhost::Lower(n.type.name));
    if (it != classes_.end()) {
        c->script = it->second;
        for (ScriptClass* k = it->second; k; k = k->super) {
            if (k->constructors.empty()) continue;
            size_t count = n.args.size();
            for (FunctionCode* f : k->constructors) {
                if (count <= f->params.size() && count >= f->requiredCount()) c->constructors.push_back(f);
            }
            if (c->constructors.empty()) fail(n.pos, "no Constructor of " + k->name + " takes " + std::to_string(count) + " arguments");
            break;
        }
    }
    c->args = runtimeArgs(&n.args);
    return c;
}

}  // namespace binding
}  // namespace rblang
