#include "binder.h"

#include <functional>
#include <set>
#include <unordered_map>

#include "builtins.h"
#include "expr_code.h"
#include "interp.h"
#include "parser.h"
#include "stmt_code.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

namespace {

struct Var {
    enum Kind : uint8_t { Local, Global, Const } kind = Local;
    int slot = -1;
    TypeSpec type;
    Value value;
};
using Scope = std::unordered_map<std::string, Var>;

struct Context {
    FunctionCode* fn = nullptr;  // null for the main program
    ScriptClass* cls = nullptr;
    bool hasMe = false;
    std::vector<Scope> scopes;
    int next = 0, max = 0;
    struct Loop {
        std::string kind;
        const void* action;
    };
    std::vector<Loop> loops;
    bool topLevel = false;  // the main program's outermost block
};

const std::unordered_map<std::string, Type>& ValueTypes() {
    static const std::unordered_map<std::string, Type> types = {
        {"integer", Type::Integer}, {"int32", Type::Integer}, {"int64", Type::Int64},
        {"single", Type::Single},   {"double", Type::Double}, {"boolean", Type::Boolean},
        {"color", Type::Color},     {"string", Type::String},
    };
    return types;
}

class Binder {
public:
    Binder(Interp& in, Program& p) : in_(in), prog_(p), out_(std::make_unique<BoundProgram>()) {}

    std::unique_ptr<BoundProgram> run() {
        declareInterfaces();
        declareClasses();
        Context root;
        root.scopes.emplace_back();
        ctx_ = &root;
        hoistGlobals();
        declareFunctions();
        declareMembers();
        registerWithRuntime();
        bindBodies();
        bindMain();
        in_.globals.resize(static_cast<size_t>(globalCount_));
        for (auto& [name, v] : globals_) {
            if (v.kind != Var::Global) continue;
            Slot& s = in_.globals[static_cast<size_t>(v.slot)];
            if (v.type.isArray) s.arr = NewArray(in_, v.type.element(), -1);
            else s.v = in_.defaultValue(v.type);
        }
        for (auto& [slot, type] : sharedSlots_) {
            Slot& s = in_.globals[static_cast<size_t>(slot)];
            if (type.isArray) s.arr = NewArray(in_, type.element(), -1);
            else s.v = in_.defaultValue(type);
        }
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(Pos p, const std::string& msg) const { throw SourceError(prog_.file, p, msg); }

    // Types

    TypeSpec resolveType(const TypeName& t) {
        TypeSpec r;
        r.isArray = t.isArray;
        std::string lower = rbhost::Lower(t.name);
        auto it = ValueTypes().find(lower);
        if (it != ValueTypes().end()) {
            r.type = it->second;
            return r;
        }
        r.type = Type::Object;
        if (lower == "object") return r;
        if (auto c = classes_.find(lower); c != classes_.end()) {
            r.className = c->second->name;
            return r;
        }
        if (auto i = interfaces_.find(lower); i != interfaces_.end()) {
            r.className = i->second->name;
            return r;
        }
        if (in_.rt.findClass(t.name)) {
            r.className = t.name;
            return r;
        }
        fail(t.pos, "unknown type '" + t.name + "': expected a value type (Integer, Double, String ...) or a class");
    }

    std::string resolveClassName(const TypeName& t, bool allowInterface) {
        TypeSpec s = resolveType(t);
        if (s.type != Type::Object || s.isArray) fail(t.pos, "expected a class name, found '" + t.name + "'");
        if (!allowInterface && interfaces_.count(rbhost::Lower(t.name)))
            fail(t.pos, "'" + t.name + "' is an interface: New needs a class");
        return s.className.empty() ? "Object" : s.className;
    }

    // Declarations

    void declareInterfaces() {
        for (auto& d : prog_.interfaces) {
            if (interfaces_.count(d->lower)) fail(d->pos, "interface '" + d->name + "' is declared twice");
            interfaces_[d->lower] = d.get();
        }
    }

    void declareClasses() {
        for (auto& d : prog_.classes) {
            if (classes_.count(d->lower) || interfaces_.count(d->lower))
                fail(d->pos, "'" + d->name + "' is declared twice");
            auto sc = std::make_unique<ScriptClass>();
            sc->name = d->name;
            sc->lower = d->lower;
            sc->pos = d->pos;
            classes_[d->lower] = sc.get();
            classDecls_[sc.get()] = d.get();
            in_.scriptClasses[d->lower] = sc.get();
            out_->classes.push_back(std::move(sc));
        }
        for (auto& d : prog_.classes) {
            ScriptClass* sc = classes_[d->lower];
            if (!d->super.empty()) {
                if (d->super.isArray) fail(d->super.pos, "a class cannot inherit an array type");
                std::string lower = rbhost::Lower(d->super.name);
                if (auto it = classes_.find(lower); it != classes_.end()) {
                    sc->super = it->second;
                } else if (interfaces_.count(lower)) {
                    fail(d->super.pos, "'" + d->super.name + "' is an interface: write 'Implements " + d->super.name + "'");
                } else if (in_.rt.findClass(d->super.name) || lower == "object") {
                    sc->hostSuper = d->super.name;
                } else {
                    fail(d->super.pos, "unknown superclass '" + d->super.name + "'");
                }
            }
            for (const TypeName& i : d->interfaces) {
                std::string lower = rbhost::Lower(i.name);
                if (interfaces_.count(lower)) sc->interfaces.push_back(interfaces_[lower]->name);
                else if (in_.rt.findClass(i.name)) sc->interfaces.push_back(i.name);
                else fail(i.pos, "unknown interface '" + i.name + "'");
            }
        }
        // Cycles, then the order in which the runtime learns them: superclasses first.
        std::set<ScriptClass*> done;
        std::function<void(ScriptClass*, int)> visit = [&](ScriptClass* c, int depth) {
            if (done.count(c)) return;
            if (depth > static_cast<int>(classes_.size())) fail(c->pos, "class '" + c->name + "' inherits from itself");
            if (c->super) visit(c->super, depth + 1);
            done.insert(c);
            classOrder_.push_back(c);
        };
        for (auto& c : out_->classes) visit(c.get(), 0);
    }

    std::unique_ptr<FunctionCode> signature(FunctionDecl& d, ScriptClass* owner) {
        auto f = std::make_unique<FunctionCode>();
        f->name = d.name;
        f->lower = d.lower;
        f->pos = d.pos;
        f->owner = owner;
        f->isEvent = d.kind == FunctionDecl::Event;
        f->isShared = d.isShared;
        f->hasResult = !d.result.empty();
        if (f->hasResult) f->result = resolveType(d.result);
        std::set<std::string> seen;
        bool sawDefault = false;
        for (Param& p : d.params) {
            if (!seen.insert(p.lower).second) fail(p.pos, "parameter '" + p.name + "' appears twice");
            ParamInfo pi;
            pi.name = p.name;
            pi.type = resolveType(p.type);
            pi.byRef = p.byRef;
            if (p.defaultValue) {
                pi.defaultValue = constantCode(*p.defaultValue);
                pi.defaultText = p.defaultText;
                sawDefault = true;
            } else if (sawDefault) {
                fail(p.pos, "parameter '" + p.name + "' needs a default value: it follows one that has one");
            }
            f->params.push_back(std::move(pi));
        }
        return f;
    }

    void declareFunctions() {
        for (auto& d : prog_.functions) {
            if (d->isShared) fail(d->pos, "'Shared' belongs to class members");
            auto f = signature(*d, nullptr);
            functions_[d->lower].push_back(f.get());
            funcDecls_[f.get()] = d.get();
            out_->functions.push_back(std::move(f));
        }
    }

    void declareMembers() {
        for (ScriptClass* sc : classOrder_) {
            ClassDecl& d = *classDecls_[sc];
            for (auto& c : d.constants) {
                if (sc->constants.count(c->lower)) fail(c->pos, "constant '" + c->name + "' is declared twice");
                sc->constants[c->lower] = constantValue(*c);
            }
            for (PropertyDecl& p : d.properties) {
                if (sc->propertyIndex.count(p.lower) || sc->constants.count(p.lower))
                    fail(p.pos, "'" + p.name + "' is declared twice in class " + sc->name);
                PropertyInfo pi;
                pi.name = p.name;
                pi.type = resolveType(p.type);
                pi.isShared = p.isShared;
                if (p.isShared) {
                    pi.sharedSlot = globalCount_++;
                    sharedSlots_.emplace_back(pi.sharedSlot, pi.type);
                }
                sc->propertyIndex[p.lower] = sc->properties.size();
                sc->properties.push_back(std::move(pi));
            }
            for (auto& m : d.methods) {
                if (sc->propertyIndex.count(m->lower)) fail(m->pos, "'" + m->name + "' is both a property and a method");
                auto f = signature(*m, sc);
                if (m->lower == "constructor") {
                    if (f->hasResult) fail(m->pos, "a Constructor is a Sub");
                    if (m->isShared) fail(m->pos, "a Constructor cannot be Shared");
                    sc->constructors.push_back(f.get());
                } else {
                    sc->methods[m->lower].push_back(f.get());
                }
                funcDecls_[f.get()] = m.get();
                sc->owned.push_back(std::move(f));
            }
            for (auto& e : d.events) {
                auto f = signature(*e, sc);
                funcDecls_[f.get()] = e.get();
                eventsOf_[sc].push_back(f.get());
                sc->owned.push_back(std::move(f));
            }
        }
    }

    // Top-level Dims are globals that Subs and classes see; top-level Consts too.
    void hoistGlobals() {
        for (auto& s : prog_.main) {
            if (s->kind == StmtKind::Const) {
                auto& c = static_cast<ConstStmt&>(*s);
                if (globals_.count(c.lower)) fail(c.pos, "'" + c.name + "' is declared twice");
                Var v;
                v.kind = Var::Const;
                v.value = constantValue(c);
                globals_[c.lower] = v;
            } else if (s->kind == StmtKind::Dim) {
                for (DimVar& d : static_cast<DimStmt&>(*s).vars) {
                    if (globals_.count(d.lower)) fail(d.pos, "'" + d.name + "' is declared twice");
                    Var v;
                    v.kind = Var::Global;
                    v.slot = globalCount_++;
                    v.type = resolveType(d.type);
                    globals_[d.lower] = v;
                }
            }
        }
    }

    void registerWithRuntime() {
        try {
            for (auto& d : prog_.interfaces) {
                std::vector<std::string> decls;
                for (auto& m : d->methods) {
                    auto f = signature(*m, nullptr);
                    decls.push_back(f->declaration());
                }
                in_.rt.declareInterface(d->name, decls);
            }
        } catch (const rbhost::CallError& e) {
            fail(prog_.interfaces.front()->pos, std::string("the runtime refused the interfaces: ") + e.what());
        }
        for (ScriptClass* sc : classOrder_) {
            rbhost::ScriptClassSpec spec;
            spec.name = sc->name;
            spec.superName = sc->super ? sc->super->name : sc->hostSuper;
            spec.interfaces = sc->interfaces;
            for (const PropertyInfo& p : sc->properties) {
                if (!p.isShared) spec.properties.push_back(p.name + " as " + p.type.text());
            }
            for (auto& [lower, fs] : sc->methods) {
                for (FunctionCode* f : fs) {
                    if (!f->isShared && passesRuntime(*f)) spec.methods.push_back({f->declaration(), in_.hostCode(f)});
                }
            }
            // The runtime runs a Constructor for New: the class's own, else its superclass's.
            for (FunctionCode* f : sc->constructors) spec.methods.push_back({f->declaration(), in_.hostCode(f)});
            for (FunctionCode* f : eventsOf_[sc]) {
                if (passesRuntime(*f)) spec.events.push_back({f->declaration(), in_.hostCode(f)});
            }
            Interp* in = &in_;
            spec.construct = [in, sc](const Value& self) {
                try {
                    in->construct(sc, self);
                } catch (const rbhost::HostException&) {
                    throw;
                } catch (...) {
                    in->pendingFatal = std::current_exception();
                    throw rbhost::HostException(Value(), kRuntimeException, "the program stopped");
                }
            };
            try {
                in_.rt.defineClass(std::move(spec));
            } catch (const rbhost::CallError& e) {
                fail(sc->pos, "class " + sc->name + ": " + e.what());
            }
        }
        for (auto& f : out_->functions) {
            if (!passesRuntime(*f)) continue;
            try {
                in_.rt.defineGlobal(f->declaration(), in_.hostCode(f.get()));
            } catch (const rbhost::CallError& e) {
                fail(f->pos, f->name + ": " + e.what());
            }
        }
    }

    static bool passesRuntime(const FunctionCode&) { return true; }

    // Where an array is expected: a value that is not statically one (a
    // plug-in's result) is looked at when the program runs.
    static CodePtr asArray(CodePtr c) {
        if (c->isArray) return c;
        if (dynamic_cast<ConstCode*>(c.get()) || dynamic_cast<BinaryCode*>(c.get()) || dynamic_cast<UnaryCode*>(c.get()))
            return c;
        Pos p = c->pos;
        return std::make_unique<AsArrayCode>(p, std::move(c));
    }

    // Bodies

    void bindFunction(FunctionCode& f) {
        FunctionDecl& d = *funcDecls_[&f];
        Context c;
        c.fn = &f;
        c.cls = f.owner;
        c.hasMe = f.owner && !f.isShared;
        c.scopes.emplace_back();
        Context* saved = ctx_;
        ctx_ = &c;
        for (size_t i = 0; i < f.params.size(); ++i) {
            Var v;
            v.kind = Var::Local;
            v.slot = c.next++;
            v.type = f.params[i].type;
            c.scopes.back()[d.params[i].lower] = v;
        }
        c.max = c.next;
        f.body = block(d.body, false);
        f.slotCount = c.max;
        ctx_ = saved;
    }

    void bindBodies() {
        for (auto& f : out_->functions) bindFunction(*f);
        for (ScriptClass* sc : classOrder_) {
            for (auto& f : sc->owned) bindFunction(*f);
            ClassDecl& d = *classDecls_[sc];
            Context c;
            c.cls = sc;
            c.scopes.emplace_back();
            Context* saved = ctx_;
            ctx_ = &c;
            for (PropertyDecl& p : d.properties) {
                if (!p.init) continue;
                PropertyInfo& pi = sc->properties[sc->propertyIndex[p.lower]];
                CodePtr init = expr(*p.init);
                if (pi.isShared) {
                    sharedInits_.push_back(std::make_unique<AssignAction>(
                        p.pos, std::make_unique<GlobalCode>(p.pos, pi.sharedSlot, pi.type), std::move(init)));
                } else {
                    if (pi.type.isArray) init = asArray(std::move(init));
                    else if (init->isArray) fail(p.pos, "expected a value, found an array");
                    pi.init = std::move(init);
                }
            }
            if (c.max > 0) fail(d.pos, "property initial values cannot declare variables");
            ctx_ = saved;
        }
    }

    void bindMain() {
        Context c;
        c.scopes.emplace_back();
        c.topLevel = true;
        ctx_ = &c;
        Actions acts = std::move(sharedInits_);
        Actions body = block(prog_.main, true);
        for (auto& a : body) acts.push_back(std::move(a));
        out_->main = std::move(acts);
        out_->mainSlots = c.max;
    }

    // Scopes

    Actions block(Block& stmts, bool keepTop) {
        bool top = ctx_->topLevel;
        if (!keepTop) ctx_->topLevel = false;
        ctx_->scopes.emplace_back();
        int next = ctx_->next;
        Actions acts;
        for (auto& s : stmts) {
            ActionPtr a = statement(*s);
            if (a) acts.push_back(std::move(a));
        }
        ctx_->scopes.pop_back();
        ctx_->next = next;
        ctx_->topLevel = top;
        return acts;
    }

    // A block nested in the statement being bound.
    Actions nested(Block& stmts) {
        bool top = ctx_->topLevel;
        ctx_->topLevel = false;
        Actions a = block(stmts, false);
        ctx_->topLevel = top;
        return a;
    }

    CodePtr declareLocal(const std::string& name, const std::string& lower, Pos pos, const TypeSpec& type) {
        Scope& s = ctx_->scopes.back();
        if (s.count(lower)) fail(pos, "'" + name + "' is already declared in this block");
        Var v;
        v.kind = Var::Local;
        v.slot = ctx_->next++;
        v.type = type;
        ctx_->max = std::max(ctx_->max, ctx_->next);
        s[lower] = v;
        return std::make_unique<LocalCode>(pos, v.slot, type);
    }

    const Var* findLocal(const std::string& lower) const {
        for (auto it = ctx_->scopes.rbegin(); it != ctx_->scopes.rend(); ++it) {
            auto f = it->find(lower);
            if (f != it->end()) return &f->second;
        }
        return nullptr;
    }

    const Var* findGlobal(const std::string& lower) const {
        auto it = globals_.find(lower);
        return it == globals_.end() ? nullptr : &it->second;
    }

    CodePtr varCode(const Var& v, Pos pos) {
        CodePtr c;
        switch (v.kind) {
            case Var::Local: c = std::make_unique<LocalCode>(pos, v.slot, v.type); break;
            case Var::Global: c = std::make_unique<GlobalCode>(pos, v.slot, v.type); break;
            case Var::Const: return std::make_unique<ConstCode>(pos, v.value);
        }
        return typed(std::move(c), v.type);
    }

    static CodePtr typed(CodePtr c, const TypeSpec& t) {
        if (t.type == Type::Object && !t.isArray) c->klass = t.className;
        return c;
    }

    // Whether the runtime can say what members objects of this declared class have.
    bool knownClass(const std::string& cls) const {
        return !cls.empty() && !interfaces_.count(rbhost::Lower(cls)) && !rbhost::EqualsNoCase(cls, "object");
    }

    // A member of a host or plug-in class (or of a script class's such superclass).
    CodePtr hostMember(CodePtr object, const std::string& cls, const std::string& nm, Pos pos, std::vector<ExprPtr>* args,
                       const Builtin* ext) {
        if (args) {
            if (!in_.rt.hasMethod(cls, nm) && in_.rt.hasProperty(cls, nm) && args->size() == 1) {
                // An array property of a host or plug-in class, indexed.
                CodePtr prop = asArray(std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Property));
                return std::make_unique<IndexCode>(pos, std::move(prop), scalar(*(*args)[0]));
            }
            if (!in_.rt.hasMethod(cls, nm)) fail(pos, "class " + cls + " has no method '" + nm + "'");
            auto c = std::make_unique<MethodCallCode>(pos, std::move(object), nm);
            c->args = runtimeArgs(args);
            c->extension = ext;
            return c;
        }
        if (in_.rt.hasProperty(cls, nm)) return std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Property);
        if (in_.rt.hasMethod(cls, nm)) return std::make_unique<MemberCode>(pos, std::move(object), nm, MemberCode::Method);
        if (in_.rt.hasConstant(cls, nm)) return runtimeConstant(cls, nm, pos);
        fail(pos, "class " + cls + " has no property, method or constant '" + nm + "'");
    }

    CodePtr runtimeConstant(const std::string& cls, const std::string& nm, Pos pos) {
        try {
            return std::make_unique<ConstCode>(pos, in_.rt.constant(cls, nm));
        } catch (const rbhost::CallError& e) {
            fail(pos, e.what());
        }
    }

    // Constants

    CodePtr constantCode(Expr& e) {
        Context c;
        c.scopes.emplace_back();
        Context* saved = ctx_;
        c.cls = saved ? saved->cls : nullptr;
        ctx_ = &c;
        CodePtr code = expr(e);
        ctx_ = saved;
        if (!dynamic_cast<ConstCode*>(code.get())) fail(e.pos, "expected a constant value (literals, constants and operators)");
        return code;
    }

    Value constantValue(ConstStmt& c) {
        CodePtr code = constantCode(*c.value);
        Value v = static_cast<ConstCode&>(*code).value;
        if (!c.type.empty()) {
            TypeSpec t = resolveType(c.type);
            try {
                v = in_.coerce(v, t);
            } catch (const rbhost::HostException&) {
                fail(c.value->pos, "the value of constant '" + c.name + "' is not a " + t.text());
            }
        }
        return v;
    }

    // Folds an operation of constants into a constant; leaves it to run time when it raises.
    CodePtr fold(CodePtr code) {
        try {
            Value v = code->eval(in_);
            return std::make_unique<ConstCode>(code->pos, std::move(v));
        } catch (const rbhost::HostException&) {
            in_.errorPlaced = false;
            return code;
        }
    }
    static bool isConst(const CodePtr& c) { return dynamic_cast<const ConstCode*>(c.get()) != nullptr; }

    // Expressions

    CodePtr expr(Expr& e) {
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
                CodePtr code = std::make_unique<UnaryCode>(e.pos, u.op, std::move(operand));
                return c ? fold(std::move(code)) : std::move(code);
            }
            case ExprKind::Binary: {
                auto& b = static_cast<BinaryExpr&>(e);
                CodePtr l = scalar(*b.left), r = scalar(*b.right);
                bool c = isConst(l) && isConst(r);
                CodePtr code = std::make_unique<BinaryCode>(e.pos, b.op, std::move(l), std::move(r));
                return c ? fold(std::move(code)) : std::move(code);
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

    CodePtr scalar(Expr& e) {
        CodePtr c = expr(e);
        if (c->isArray) fail(e.pos, "expected a value, found an array");
        return c;
    }

    CodePtr literal(LiteralExpr& l) {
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
        return std::make_unique<ConstCode>(l.pos, std::move(v));
    }

    // A member of the class being bound, used without Me.
    CodePtr classMember(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args, bool& found) {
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

    // p(i) on an array property; other properties take no arguments.
    CodePtr indexed(CodePtr c, const std::string& nm, Pos pos, std::vector<ExprPtr>* args) {
        if (!args) return c;
        if (!c->isArray) fail(pos, "property '" + nm + "' takes no arguments");
        if (args->size() != 1) fail(pos, "an array takes one index, found " + std::to_string(args->size()));
        return std::make_unique<IndexCode>(pos, std::move(c), scalar(*(*args)[0]));
    }

    static CodePtr propertyCode(CodePtr object, const PropertyInfo& p, Pos pos) {
        auto c = std::make_unique<MemberCode>(pos, std::move(object), p.name, MemberCode::Property);
        c->isArray = p.type.isArray;
        return typed(std::move(c), p.type);
    }

    CodePtr meCode(Pos pos) const {
        auto me = std::make_unique<MeCode>(pos);
        me->klass = ctx_->cls ? ctx_->cls->name : std::string();
        return me;
    }

    void needMe(Pos pos, const std::string& nm) const {
        if (!ctx_->hasMe) fail(pos, "'" + nm + "' needs an instance: it is not Shared");
    }

    static void markArray(Code& c, const std::vector<FunctionCode*>& fs) {
        c.isArray = !fs.empty() && fs.front()->result.isArray;
        if (!fs.empty() && fs.front()->result.type == Type::Object && !fs.front()->result.isArray)
            c.klass = fs.front()->result.className;
    }

    CodePtr dispatch(CodePtr object, const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args,
                     const std::vector<FunctionCode*>& ms) {
        auto d = std::make_unique<DispatchCode>(pos, std::move(object), nm, lower);
        if (args) d->args = argList(*args);
        markArray(*d, ms);
        return d;
    }

    CodePtr scriptCall(const std::vector<FunctionCode*>& all, const std::string& nm, Pos pos, std::vector<ExprPtr>* args, bool viaSelf) {
        size_t n = args ? args->size() : 0;
        std::vector<FunctionCode*> fit;
        for (FunctionCode* f : all) {
            if (n <= f->params.size() && n >= f->requiredCount()) fit.push_back(f);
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
        return c;
    }

    static std::string arity(const std::vector<FunctionCode*>& fs) {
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

    std::vector<CodePtr> argList(std::vector<ExprPtr>& args) {
        std::vector<CodePtr> r;
        for (auto& a : args) r.push_back(expr(*a));
        return r;
    }

    RuntimeArgs runtimeArgs(std::vector<ExprPtr>* args) {
        RuntimeArgs r;
        if (!args) return r;
        for (auto& a : *args) {
            r.codes.push_back(expr(*a));
        }
        return r;
    }

    bool isValueName(const std::string& lower) const {
        if (findLocal(lower)) return true;
        if (ctx_->cls && (ctx_->cls->findConstant(lower) || ctx_->cls->findProperty(lower) || ctx_->cls->findMethods(lower)))
            return true;
        return findGlobal(lower) != nullptr;
    }

    bool isClassName(const std::string& nm, const std::string& lower) const {
        return classes_.count(lower) || IsBuiltinNamespace(lower) || in_.rt.findClass(nm) != nullptr;
    }

    // A name, as a value (args null) or called with arguments.
    CodePtr resolveName(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args) {
        if (const Var* v = findLocal(lower)) return variableUse(*v, nm, pos, args);
        bool found = false;
        if (CodePtr m = classMember(nm, lower, pos, args, found)) return m;
        if (ctx_->cls && ctx_->hasMe && ctx_->cls->hasHostBase()) {
            // Members of the plug-in or host superclass, used without Me.
            const std::string& cn = ctx_->cls->name;
            if ((!args && (in_.rt.hasProperty(cn, nm) || in_.rt.hasConstant(cn, nm))) || in_.rt.hasMethod(cn, nm))
                return hostMember(meCode(pos), cn, nm, pos, args, nullptr);
        }
        if (const Var* v = findGlobal(lower)) return variableUse(*v, nm, pos, args);
        if (auto it = functions_.find(lower); it != functions_.end()) return scriptCall(it->second, nm, pos, args, false);
        if (CodePtr a = arrayBuiltin(lower, pos, args)) return a;
        if (const Builtin* b = FindBuiltin(lower)) {
            size_t n = args ? args->size() : 0;
            if (static_cast<int>(n) < b->minArgs || static_cast<int>(n) > b->maxArgs)
                fail(pos, std::string(b->name) + " takes " + countText(b->minArgs, b->maxArgs) + ", found " + std::to_string(n));
            auto c = std::make_unique<BuiltinCode>(pos, b);
            bool allConst = true;
            if (args) {
                for (auto& a : *args) {
                    CodePtr code = expr(*a);
                    if (code->isArray) fail(a->pos, std::string(b->name) + " does not take an array");
                    allConst = allConst && isConst(code);
                    c->args.push_back(std::move(code));
                }
            }
            if (b->pure && allConst) return fold(std::move(c));
            return c;
        }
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
        if (args) fail(pos, "unknown method '" + nm + "'");
        fail(pos, "unknown name '" + nm + "'");
    }

    static std::string countText(int lo, int hi) {
        std::string s = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        return s + (hi == 1 && lo == 1 ? " argument" : " arguments");
    }

    CodePtr variableUse(const Var& v, const std::string& nm, Pos pos, std::vector<ExprPtr>* args) {
        CodePtr c = varCode(v, pos);
        if (!args) return c;
        if (!v.type.isArray) fail(pos, "'" + nm + "' is not an array or a method: it takes no arguments");
        if (args->size() != 1) fail(pos, "an array takes one index, found " + std::to_string(args->size()));
        return std::make_unique<IndexCode>(pos, std::move(c), scalar(*(*args)[0]));
    }

    CodePtr arrayBuiltin(const std::string& lower, Pos pos, std::vector<ExprPtr>* args) {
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
            c->isArray = true;
            return c;
        }
        if (lower == "args") {
            need(0, 0, "Args");
            auto c = std::make_unique<ArrayOpCode>(pos, ArrayOpCode::Args);
            c->element.type = Type::String;
            c->isArray = true;
            return c;
        }
        return nullptr;
    }

    // The element type of Array(...): that of its first value when known.
    TypeSpec staticType(Code& c) {
        TypeSpec t;
        if (auto* k = dynamic_cast<ConstCode*>(&c)) t.type = k->value.type() == Type::Nil ? Type::Object : k->value.type();
        else if (auto* l = dynamic_cast<LocalCode*>(&c)) t = l->type;
        else if (auto* g = dynamic_cast<GlobalCode*>(&c)) t = g->type;
        if (t.type == Type::Object) t.className.clear();  // Array(New A, New B) holds any objects
        else if (dynamic_cast<NewCode*>(&c)) t.type = Type::Object;
        t.isArray = false;
        return t;
    }

    CodePtr arrayArg(Expr& e, const char* fn) {
        CodePtr c = asArray(expr(e));
        if (!c->isArray) fail(e.pos, std::string(fn) + " expects an array");
        return c;
    }

    CodePtr name(NameExpr& n) { return resolveName(n.name, n.lower, n.pos, nullptr); }

    CodePtr call(CallExpr& c) {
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

    // obj.Name or obj.Name(args)
    CodePtr member(MemberExpr& m, std::vector<ExprPtr>* args) {
        Pos pos = m.pos;
        if (m.object->kind == ExprKind::Super) return superCall(m, args);
        if (m.object->kind == ExprKind::Name) {
            auto& n = static_cast<NameExpr&>(*m.object);
            if (!isValueName(n.lower) && isClassName(n.name, n.lower)) return staticMember(n, m, args);
        }
        CodePtr object = expr(*m.object);
        if (object->isArray) return arrayMethod(std::move(object), m, args);
        ScriptClass* sc = staticClass(*object);
        const Builtin* ext = FindBuiltin(m.lower);
        if (ext && std::string(ext->name) == "Print") ext = nullptr;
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
            if (!sc->hasHostBase()) fail(m.pos, "class " + sc->name + " has no member '" + m.name + "'");
        }
        if (knownClass(object->klass)) return hostMember(std::move(object), object->klass, m.name, pos, args, ext);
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

    ScriptClass* staticClass(Code& c) const {
        if (c.klass.empty()) return nullptr;
        auto it = classes_.find(rbhost::Lower(c.klass));
        return it == classes_.end() ? nullptr : it->second;
    }

    CodePtr staticMember(NameExpr& cls, MemberExpr& m, std::vector<ExprPtr>* args) {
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

    CodePtr superCall(MemberExpr& m, std::vector<ExprPtr>* args) {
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

    CodePtr arrayMethod(CodePtr array, MemberExpr& m, std::vector<ExprPtr>* args) {
        size_t n = args ? args->size() : 0;
        static const std::unordered_map<std::string, std::pair<ArrayOpCode::Kind, size_t>> ops = {
            {"append", {ArrayOpCode::Append, 1}}, {"add", {ArrayOpCode::Append, 1}},
            {"insert", {ArrayOpCode::Insert, 2}}, {"remove", {ArrayOpCode::Remove, 1}},
            {"indexof", {ArrayOpCode::IndexOf, 1}}, {"ubound", {ArrayOpCode::UBound, 0}},
            {"lastindex", {ArrayOpCode::UBound, 0}}, {"count", {ArrayOpCode::Count, 0}},
            {"pop", {ArrayOpCode::Pop, 0}},
        };
        auto it = ops.find(m.lower);
        if (it == ops.end()) fail(m.pos, "arrays have no method '" + m.name + "': expected Append, Insert, Remove, IndexOf, Pop, Ubound or Count");
        if (n != it->second.second)
            fail(m.pos, m.name + " takes " + std::to_string(it->second.second) + " argument" + (it->second.second == 1 ? "" : "s") + ", found " + std::to_string(n));
        auto c = std::make_unique<ArrayOpCode>(m.pos, it->second.first);
        c->array = std::move(array);
        if (args) {
            for (auto& a : *args) c->args.push_back(scalar(*a));
        }
        return c;
    }

    CodePtr newObject(NewExpr& n) {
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

    // Statements

    ActionPtr statement(Stmt& s) {
        switch (s.kind) {
            case StmtKind::Dim: return dim(static_cast<DimStmt&>(s));
            case StmtKind::Const: {
                auto& c = static_cast<ConstStmt&>(s);
                if (ctx_->topLevel) return nullptr;  // hoisted
                Scope& sc = ctx_->scopes.back();
                if (sc.count(c.lower)) fail(c.pos, "'" + c.name + "' is already declared in this block");
                Var v;
                v.kind = Var::Const;
                v.value = constantValue(c);
                sc[c.lower] = v;
                return nullptr;
            }
            case StmtKind::Assign: {
                auto& a = static_cast<AssignStmt&>(s);
                CodePtr target = assignTarget(*a.target);
                CodePtr value = expr(*a.value);
                if (target->isArray) value = asArray(std::move(value));
                if (target->isArray != value->isArray)
                    fail(a.value->pos, target->isArray ? "expected an array value" : "expected a value, found an array");
                return std::make_unique<AssignAction>(s.pos, std::move(target), std::move(value));
            }
            case StmtKind::Call: {
                auto& c = static_cast<CallStmt&>(s);
                CodePtr code = expr(*c.call);
                if (dynamic_cast<LocalCode*>(code.get()) || dynamic_cast<GlobalCode*>(code.get()) || dynamic_cast<ConstCode*>(code.get()) ||
                    dynamic_cast<IndexCode*>(code.get()))
                    fail(s.pos, "expected a statement: a value alone does nothing (assign it or call a method)");
                return std::make_unique<EvalAction>(s.pos, std::move(code));
            }
            case StmtKind::If: return ifStmt(static_cast<IfStmt&>(s));
            case StmtKind::Select: return selectStmt(static_cast<SelectStmt&>(s));
            case StmtKind::For: return forStmt(static_cast<ForStmt&>(s));
            case StmtKind::ForEach: return forEach(static_cast<ForEachStmt&>(s));
            case StmtKind::While: {
                auto& w = static_cast<WhileStmt&>(s);
                auto a = std::make_unique<WhileAction>(s.pos);
                a->cond = scalar(*w.cond);
                a->body = loopBody(w.body, "while", a.get());
                return a;
            }
            case StmtKind::Do: {
                auto& d = static_cast<DoStmt&>(s);
                auto a = std::make_unique<DoAction>(s.pos);
                if (d.preCond) a->preCond = scalar(*d.preCond);
                if (d.postCond) a->postCond = scalar(*d.postCond);
                a->preUntil = d.preUntil;
                a->postUntil = d.postUntil;
                a->body = loopBody(d.body, "do", a.get());
                return a;
            }
            case StmtKind::Exit:
            case StmtKind::Continue: return jump(static_cast<ExitStmt&>(s));
            case StmtKind::Return: return returnStmt(static_cast<ReturnStmt&>(s));
            case StmtKind::Raise: return std::make_unique<RaiseAction>(s.pos, scalar(*static_cast<RaiseStmt&>(s).value));
            case StmtKind::Try: return tryStmt(static_cast<TryStmt&>(s));
            case StmtKind::ReDim: {
                auto& r = static_cast<ReDimStmt&>(s);
                CodePtr target = expr(*r.target);
                if (!target->isArray || !target->assignable()) fail(r.target->pos, "ReDim needs an array variable");
                TypeSpec elem;
                if (auto* l = dynamic_cast<LocalCode*>(target.get())) elem = l->type.element();
                if (auto* g = dynamic_cast<GlobalCode*>(target.get())) elem = g->type.element();
                auto a = std::make_unique<ArrayDimAction>(s.pos, std::move(target), elem);
                a->bound = scalar(*r.bounds[0]);
                a->resize = true;
                return a;
            }
        }
        fail(s.pos, "unexpected statement");
    }

    CodePtr assignTarget(Expr& e) {
        if (e.kind == ExprKind::Name) {
            auto& n = static_cast<NameExpr&>(e);
            bool hostMember = ctx_->cls && ctx_->hasMe && ctx_->cls->hasHostBase() &&
                              (in_.rt.hasProperty(ctx_->cls->name, n.name) || in_.rt.hasMethod(ctx_->cls->name, n.name));
            if (!isValueName(n.lower) && !hostMember) fail(e.pos, "unknown variable '" + n.name + "': declare it with Dim");
        }
        CodePtr t = expr(e);
        if (!t->assignable()) {
            if (dynamic_cast<ConstCode*>(t.get())) fail(e.pos, "cannot assign to a constant");
            fail(e.pos, "cannot assign to this: expected a variable, array element or property");
        }
        return t;
    }

    ActionPtr dim(DimStmt& d) {
        auto group = std::make_unique<IfAction>(d.pos);  // an always-taken branch holding the initialisers
        Actions acts;
        for (DimVar& v : d.vars) {
            TypeSpec type = resolveType(v.type);
            CodePtr init;
            if (v.isNew) {
                NewExpr n(v.pos);
                n.type = v.type;
                n.args = std::move(v.newArgs);
                init = newObject(n);
                v.newArgs = std::move(n.args);
            } else if (v.init) {
                init = expr(*v.init);
                if (type.isArray) init = asArray(std::move(init));
                if (init->isArray != type.isArray)
                    fail(v.init->pos, type.isArray ? "expected an array value" : "expected a value, found an array");
            }
            CodePtr bound;
            if (type.isArray && !v.bounds.empty()) bound = scalar(*v.bounds[0]);
            CodePtr target;
            if (ctx_->topLevel) target = varCode(globals_.at(v.lower), v.pos);
            else target = declareLocal(v.name, v.lower, v.pos, type);
            if (type.isArray && !init) {
                auto a = std::make_unique<ArrayDimAction>(v.pos, std::move(target), type.element());
                a->bound = std::move(bound);
                acts.push_back(std::move(a));
            } else {
                if (!init) init = std::make_unique<ConstCode>(v.pos, in_.defaultValue(type));
                acts.push_back(std::make_unique<AssignAction>(v.pos, std::move(target), std::move(init)));
            }
        }
        if (acts.size() == 1) return std::move(acts[0]);
        group->branches.emplace_back(std::make_unique<ConstCode>(d.pos, Value::Boolean(true)), std::move(acts));
        return group;
    }

    ActionPtr ifStmt(IfStmt& s) {
        auto a = std::make_unique<IfAction>(s.pos);
        for (auto& b : s.branches) {
            CodePtr cond = scalar(*b.cond);
            a->branches.emplace_back(std::move(cond), nested(b.body));
        }
        a->otherwise = nested(s.otherwise);
        return a;
    }

    ActionPtr selectStmt(SelectStmt& s) {
        auto a = std::make_unique<SelectAction>(s.pos);
        a->subject = scalar(*s.subject);
        for (auto& c : s.clauses) {
            SelectAction::Clause k;
            k.isElse = c.isElse;
            for (auto& t : c.tests) {
                SelectAction::Test bt;
                bt.kind = t.kind;
                bt.op = t.op;
                bt.a = scalar(*t.a);
                if (t.b) bt.b = scalar(*t.b);
                k.tests.push_back(std::move(bt));
            }
            k.body = nested(c.body);
            a->clauses.push_back(std::move(k));
        }
        return a;
    }

    Actions loopBody(Block& body, const char* kind, const void* action) {
        ctx_->loops.push_back({kind, action});
        Actions a = nested(body);
        ctx_->loops.pop_back();
        return a;
    }

    CodePtr loopVariable(const std::string& nm, const std::string& lower, Pos pos, const TypeName& declared, TypeSpec* type) {
        if (!declared.empty()) {
            *type = resolveType(declared);
            if (type->isArray) fail(declared.pos, "a loop variable cannot be an array");
            return declareLocal(nm, lower, pos, *type);
        }
        const Var* v = findLocal(lower);
        if (!v) v = findGlobal(lower);
        if (!v) {
            bool found = false;
            if (CodePtr m = classMember(nm, lower, pos, nullptr, found); m && m->assignable()) {
                type->type = Type::Nil;
                return m;
            }
            fail(pos, "unknown variable '" + nm + "': declare it with Dim or write 'For " + nm + " As Integer = ...'");
        }
        if (v->kind == Var::Const) fail(pos, "cannot use constant '" + nm + "' as a loop variable");
        if (v->type.isArray) fail(pos, "a loop variable cannot be an array");
        *type = v->type;
        return varCode(*v, pos);
    }

    ActionPtr forStmt(ForStmt& s) {
        auto a = std::make_unique<ForAction>(s.pos);
        a->from = scalar(*s.from);
        a->to = scalar(*s.to);
        if (s.step) a->step = scalar(*s.step);
        a->down = s.down;
        ctx_->scopes.emplace_back();
        int next = ctx_->next;
        TypeSpec type;
        a->var = loopVariable(s.var, s.lower, s.varPos, s.declared, &type);
        if (auto* l = dynamic_cast<LocalCode*>(a->var.get()); l && type.type == Type::Integer) a->localSlot = l->slot;
        a->body = loopBody(s.body, "for", a.get());
        ctx_->scopes.pop_back();
        ctx_->next = next;
        return a;
    }

    ActionPtr forEach(ForEachStmt& s) {
        auto a = std::make_unique<ForEachAction>(s.pos);
        a->array = asArray(expr(*s.array));
        if (!a->array->isArray) fail(s.array->pos, "For Each needs an array after 'In'");
        ctx_->scopes.emplace_back();
        int next = ctx_->next;
        TypeSpec type;
        a->var = loopVariable(s.var, s.lower, s.varPos, s.declared, &type);
        a->body = loopBody(s.body, "for", a.get());
        ctx_->scopes.pop_back();
        ctx_->next = next;
        return a;
    }

    ActionPtr jump(ExitStmt& s) {
        bool cont = s.kind == StmtKind::Continue;
        const char* word = cont ? "Continue" : "Exit";
        if (s.target == "sub" || s.target == "function") {
            FunctionCode* fn = ctx_->fn;
            if (fn && (s.target == "function") != fn->hasResult)
                fail(s.pos, std::string("expected 'Exit ") + (fn->hasResult ? "Function" : "Sub") + "' in " + fn->name);
            auto r = std::make_unique<ReturnAction>(s.pos);
            if (fn) r->type = fn->result;
            return r;
        }
        for (auto it = ctx_->loops.rbegin(); it != ctx_->loops.rend(); ++it) {
            if (s.target.empty() || s.target == it->kind)
                return std::make_unique<JumpAction>(s.pos, cont ? Flow::Continue : Flow::Exit, it->action);
        }
        std::string what = s.target.empty() ? "a loop" : "a " + std::string(1, static_cast<char>(std::toupper(s.target[0]))) + s.target.substr(1) + " loop";
        fail(s.pos, std::string("'") + word + (s.target.empty() ? "" : " " + s.target) + "' outside " + what);
    }

    ActionPtr returnStmt(ReturnStmt& s) {
        auto r = std::make_unique<ReturnAction>(s.pos);
        FunctionCode* fn = ctx_->fn;
        if (fn && fn->hasResult) {
            if (!s.value) fail(s.pos, "expected a value after Return in Function " + fn->name);
            r->type = fn->result;
            r->value = expr(*s.value);
            if (fn->result.isArray) r->value = asArray(std::move(r->value));
            if (r->value->isArray != fn->result.isArray)
                fail(s.value->pos, fn->result.isArray ? "Function " + fn->name + " returns an array" : "expected a value, found an array");
        } else if (s.value) {
            fail(s.value->pos, fn ? "Sub " + fn->name + " returns no value: use a Function" : "the main program returns no value");
        }
        return r;
    }

    ActionPtr tryStmt(TryStmt& t) {
        auto a = std::make_unique<TryAction>(t.pos);
        a->body = nested(t.body);
        for (auto& c : t.catches) {
            TryAction::Catch k;
            ctx_->scopes.emplace_back();
            int next = ctx_->next;
            TypeSpec type;
            type.type = Type::Object;
            if (!c.type.empty()) {
                k.className = resolveClassName(c.type, true);
                type.className = k.className;
            }
            // "Catch e" names a variable for any exception; "Catch SomeException" names a class.
            if (!c.var.empty()) {
                if (c.type.empty() && (findLocal(c.lower) || findGlobal(c.lower)) && !isClassName(c.var, c.lower)) {
                    const Var* v = findLocal(c.lower);
                    if (!v) v = findGlobal(c.lower);
                    k.var = varCode(*v, c.pos);
                } else if (c.type.empty() && isClassName(c.var, c.lower)) {
                    // "Catch OutOfBoundsException": a class, no variable.
                    TypeName tn;
                    tn.name = c.var;
                    tn.pos = c.pos;
                    k.className = resolveClassName(tn, true);
                } else {
                    k.var = declareLocal(c.var, c.lower, c.pos, type);
                }
            }
            k.body = nested(c.body);
            ctx_->scopes.pop_back();
            ctx_->next = next;
            a->catches.push_back(std::move(k));
        }
        a->hasFinally = t.hasFinally;
        if (t.hasFinally) a->finally = nested(t.finally);
        return a;
    }

    Interp& in_;
    Program& prog_;
    std::unique_ptr<BoundProgram> out_;
    Context* ctx_ = nullptr;
    Scope globals_;
    int globalCount_ = 0;
    std::vector<std::pair<int, TypeSpec>> sharedSlots_;
    Actions sharedInits_;
    std::unordered_map<std::string, std::vector<FunctionCode*>> functions_;
    std::unordered_map<std::string, ScriptClass*> classes_;
    std::unordered_map<std::string, InterfaceDecl*> interfaces_;
    std::unordered_map<ScriptClass*, ClassDecl*> classDecls_;
    std::unordered_map<const FunctionCode*, FunctionDecl*> funcDecls_;
    std::unordered_map<ScriptClass*, std::vector<FunctionCode*>> eventsOf_;
    std::vector<ScriptClass*> classOrder_;
};

}  // namespace

std::unique_ptr<BoundProgram> Bind(Interp& in, Program& program) { return Binder(in, program).run(); }

}  // namespace rblang
