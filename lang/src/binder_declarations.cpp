#include "binder_impl.h"
#include "int_kinds.h"
#include "rbhost/language_classes.h"

#include <functional>
#include <set>

#include "stmt_code.h"
#include "hints.h"

namespace rblang {
namespace binding {

namespace {

const std::unordered_map<std::string, Type>& ValueTypes() {
    static const std::unordered_map<std::string, Type> types = {
        {"integer", Type::Integer}, {"int32", Type::Integer}, {"int64", Type::Int64},
        {"single", Type::Single},   {"double", Type::Double}, {"boolean", Type::Boolean},
        {"color", Type::Color},     {"string", Type::String},
    };
    return types;
}

}  // namespace

std::unique_ptr<BoundProgram> Binder::run() {
    rbhost::RegisterLanguageClasses(in_.rt);
    declareInterfaces();
    declareClasses();
    Context root;
    root.scopes.emplace_back();
    ctx_ = &root;
    declareEnums();
    hoistGlobals();
    declareFunctions();
    declareMembers();
    for (ScriptClass* sc : classOrder_) {
        if (sc->methods.count("operator_convert")) in_.hasConverters = true;
    }
    registerWithRuntime();
    bindBodies();
    bindMain();
    in_.globals.resize(static_cast<size_t>(globalCount_));
    for (auto& [name, v] : globals_) {
        if (v.kind != Var::Global) continue;
        out_->topLevel.push_back({name, v.slot, v.type});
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

TypeSpec Binder::resolveType(const TypeName& t) {
    TypeSpec r;
    r.isArray = t.isArray;
    std::string lower = rbhost::Lower(t.name);
    if (lower == "variant") {
        TypeSpec any;
        any.isArray = t.isArray;
        return any;
    }
    if (auto e = enums_.find(lower); e != enums_.end()) {
        TypeSpec et = e->second->type;
        et.isArray = t.isArray;
        return et;
    }
    if (IntKind k = IntKindOfName(lower); k != IntKind::None) {
        r.type = HostTypeOf(k);
        r.kind = k;
        return r;
    }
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
        if (std::string why = in_.rt.unusableReason(t.name); !why.empty()) fail(t.pos, why);
        r.className = t.name;
        return r;
    }
    if (std::string hint = MissingPlugin(in_.rt, t.name); !hint.empty()) fail(t.pos, "unknown type '" + t.name + "'" + hint);
    fail(t.pos, "unknown type '" + t.name + "': expected a value type (Integer, Double, String ...) or a class");
}

std::string Binder::resolveClassName(const TypeName& t, bool allowInterface) {
    TypeSpec s = resolveType(t);
    if (s.type != Type::Object || s.isArray) fail(t.pos, "expected a class name, found '" + t.name + "'");
    if (!allowInterface && interfaces_.count(rbhost::Lower(t.name)))
        fail(t.pos, "'" + t.name + "' is an interface: New needs a class");
    return s.className.empty() ? "Object" : s.className;
}

void Binder::declareInterfaces() {
    for (auto& d : prog_.interfaces) {
        if (interfaces_.count(d->lower)) fail(d->pos, "interface '" + d->name + "' is declared twice");
        interfaces_[d->lower] = d.get();
    }
}

void Binder::declareClasses() {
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
                if (std::string why = in_.rt.unusableReason(d->super.name); !why.empty()) fail(d->super.pos, why);
                sc->hostSuper = d->super.name;
            } else {
                fail(d->super.pos, "unknown superclass '" + d->super.name + "'" + MissingPlugin(in_.rt, d->super.name));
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

std::unique_ptr<FunctionCode> Binder::signature(FunctionDecl& d, ScriptClass* owner) {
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
    [[maybe_unused]] bool sawDefault = false;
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
        }
        // A parameter with a default may come before a required one: calls then pass it.
        pi.paramArray = p.paramArray;
        pi.assigns = p.assigns;
        if (p.assigns && &p != &d.params.back()) fail(p.pos, "Assigns must be the last parameter");
        if (p.paramArray && &p != &d.params.back()) fail(p.pos, "ParamArray must be the last parameter");
        f->params.push_back(std::move(pi));
    }
    return f;
}

void Binder::declareFunctions() {
    for (auto& d : prog_.functions) {
        if (d->isShared) fail(d->pos, "'Shared' belongs to class members");
        auto f = signature(*d, nullptr);
        if (!d->params.empty() && d->params[0].extends) {
            extensions_[d->lower].push_back(f.get());
        } else {
            if (!d->module.empty()) functions_[d->module + "." + d->lower].push_back(f.get());
            functions_[d->lower].push_back(f.get());
        }
        funcDecls_[f.get()] = d.get();
        out_->functions.push_back(std::move(f));
    }
}

void Binder::declareMembers() {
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

void Binder::declareEnums() {
    for (auto& d : prog_.enums) {
        auto e = std::make_unique<EnumInfo>();
        e->name = d->name;
        e->type.type = Type::Integer;
        if (!d->base.empty()) {
            e->type = resolveType(d->base);
            if (e->type.type != Type::Integer && e->type.type != Type::Int64)
                fail(d->base.pos, "an enumeration's type is an integer type, found '" + d->base.name + "'");
        }
        int64_t next = 0;
        for (auto& m : d->members) {
            if (m.value) {
                Value v = static_cast<ConstCode&>(*constantCode(*m.value)).value;
                if (v.type() != Type::Integer && v.type() != Type::Int64) fail(m.pos, "an enumeration member's value is an integer");
                next = v.asInt64();
            }
            if (e->values.count(m.lower)) fail(m.pos, "'" + m.name + "' is declared twice in enumeration " + d->name);
            e->values[m.lower] = in_.coerce(Value::Int64(next), e->type);
            ++next;
        }
        std::string key = d->owner.empty() ? d->lower : d->owner + "." + d->lower;
        if (enums_.count(key)) fail(d->pos, "enumeration '" + d->name + "' is declared twice");
        enums_[key] = e.get();
        if (!enums_.count(d->lower)) enums_[d->lower] = e.get();
        enumStore_.push_back(std::move(e));
    }
}

void Binder::hoistGlobals() {
    for (const std::string& m : prog_.modules) {
        if (modules_.count(m)) fail(Pos{}, "module '" + m + "' is declared twice");
        modules_[m] = true;
    }
    // The program's own globals first: a module's member keeps its bare name
    // only when nothing else has it.
    std::vector<std::pair<std::string, std::string>> aliases;  // bare, qualified
    for (auto& s : prog_.main) {
        bool inModule = (s->kind == StmtKind::Const && !static_cast<ConstStmt&>(*s).module.empty()) ||
                        (s->kind == StmtKind::Dim && !static_cast<DimStmt&>(*s).module.empty());
        if (inModule) {
            if (s->kind == StmtKind::Const) {
                const std::string& l = static_cast<ConstStmt&>(*s).lower;
                aliases.emplace_back(l.substr(l.find('.') + 1), l);
            } else {
                for (DimVar& d : static_cast<DimStmt&>(*s).vars) aliases.emplace_back(d.lower.substr(d.lower.find('.') + 1), d.lower);
            }
        }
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
    for (auto& [bare, full] : aliases) {
        if (!globals_.count(bare)) globals_[bare] = globals_.at(full);
    }
}

void Binder::registerWithRuntime() {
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
        rbhost::ScriptClassSpec desc;
        desc.name = sc->name;
        desc.superName = sc->super ? sc->super->name : sc->hostSuper;
        desc.interfaces = sc->interfaces;
        for (const PropertyInfo& p : sc->properties) {
            if (!p.isShared) desc.properties.push_back(p.name + " as " + p.type.text());
        }
        for (auto& [lower, fs] : sc->methods) {
            for (FunctionCode* f : fs) {
                if (!f->isShared) desc.methods.push_back({f->declaration(), in_.hostCode(f)});
            }
        }
        // The runtime runs a Constructor for New: the class's own, else its superclass's.
        for (FunctionCode* f : sc->constructors) desc.methods.push_back({f->declaration(), in_.hostCode(f)});
        for (FunctionCode* f : eventsOf_[sc]) {
            desc.events.push_back({f->declaration(), in_.hostCode(f)});
        }
        Interp* in = &in_;
        desc.construct = [in, sc](const Value& self) {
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
            in_.rt.defineClass(std::move(desc));
        } catch (const rbhost::CallError& e) {
            fail(sc->pos, "class " + sc->name + ": " + e.what());
        }
    }
    for (auto& f : out_->functions) {
        try {
            in_.rt.defineGlobal(f->declaration(), in_.hostCode(f.get()));
        } catch (const rbhost::CallError& e) {
            fail(f->pos, f->name + ": " + e.what());
        }
    }
}

void Binder::bindFunction(FunctionCode& f) {
    FunctionDecl& d = *funcDecls_[&f];
    Context c;
    c.fn = &f;
    c.cls = f.owner;
    c.hasMe = f.owner && !f.isShared;
    c.module = f.owner ? classDecls_[f.owner]->module : d.module;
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

void Binder::bindBodies() {
    for (auto& f : out_->functions) bindFunction(*f);
    for (ScriptClass* sc : classOrder_) {
        for (auto& f : sc->owned) bindFunction(*f);
        ClassDecl& d = *classDecls_[sc];
        Context c;
        c.cls = sc;
        c.module = d.module;
        c.scopes.emplace_back();
        Context* saved = ctx_;
        ctx_ = &c;
        for (PropertyDecl& p : d.properties) {
            if (!p.init && !p.bound) continue;
            PropertyInfo& pi = sc->properties[sc->propertyIndex[p.lower]];
            if (p.init && p.bound) fail(p.pos, "an array declared with a size takes no initial value");
            CodePtr init = p.bound ? std::make_unique<SizedArrayCode>(p.pos, scalar(*p.bound), pi.type.element())
                                   : adapt(expr(*p.init), pi.type);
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

void Binder::bindMain() {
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

CodePtr Binder::constantCode(Expr& e) {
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

Value Binder::constantValue(ConstStmt& c) {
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

}  // namespace binding

std::unique_ptr<BoundProgram> Bind(Interp& in, Program& program) { return binding::Binder(in, program).run(); }

}  // namespace rblang
