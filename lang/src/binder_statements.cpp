#include "binder_impl.h"

#include <functional>
#include "int_kinds.h"

#include <cctype>

#include "stmt_code.h"
#include "values.h"

namespace rblang {
namespace binding {

Actions Binder::block(Block& stmts, bool keepTop) {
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

Actions Binder::nested(Block& stmts) {
    bool top = ctx_->topLevel;
    ctx_->topLevel = false;
    Actions a = block(stmts, false);
    ctx_->topLevel = top;
    return a;
}

CodePtr Binder::declareLocal(const std::string& name, const std::string& lower, Pos pos, const TypeSpec& type) {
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

ActionPtr Binder::statement(Stmt& s) {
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
            if (CodePtr call = assignsCall(*a.target, a.value)) return std::make_unique<EvalAction>(s.pos, std::move(call));
            CodePtr target = assignTarget(*a.target);
            CodePtr value = expr(*a.value);
            if (target->isArray) value = asArray(std::move(value));
            if (target->isArray != value->isArray)
                fail(a.value->pos, target->isArray ? "expected an array value" : "expected a value, found an array");
            TypeSpec want;
            if (auto* l = dynamic_cast<LocalCode*>(target.get())) want = l->type;
            else if (auto* g = dynamic_cast<GlobalCode*>(target.get())) want = g->type;
            else if (target->kind != IntKind::None && !dynamic_cast<IndexCode*>(target.get())) {
                want.type = HostTypeOf(target->kind);
                Pos vp = value->pos;
                value = std::make_unique<KindCastCode>(vp, adapt(std::move(value), want), target->kind);
            }
            value = adapt(std::move(value), want);
            if (auto* l = dynamic_cast<LocalCode*>(target.get()); l && !l->isArray) {
                int slot = l->slot;
                if (auto step = MakeLocalStep(s.pos, target, value, slot, want)) return step;
                return std::make_unique<LocalAssignAction>(s.pos, std::move(target), std::move(value), slot, want);
            }
            if (auto* g = dynamic_cast<GlobalCode*>(target.get());
                g && !g->isArray && want.type == Type::Integer && want.kind == IntKind::None && !want.isArray) {
                int slot = g->slot;
                return std::make_unique<GlobalAssignAction>(s.pos, std::move(target), std::move(value), slot, want);
            }
            if (auto* ix = dynamic_cast<IndexCode*>(target.get()); ix && ix->isVar && !ix->isArray)
                return std::make_unique<IndexAssignAction>(s.pos, std::move(target), std::move(value));
            if (auto* m = dynamic_cast<MemberCode*>(target.get()); m && !m->isArray && !value->isArray)
                return std::make_unique<MemberAssignAction>(s.pos, std::move(target), std::move(value));
            return std::make_unique<AssignAction>(s.pos, std::move(target), std::move(value));
        }
        case StmtKind::Call: {
            auto& c = static_cast<CallStmt&>(s);
            CodePtr code = exprAny(*c.call);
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
            // A property's array (ReDim Items(5)) is resized where it is.
            if (!target->isArray) fail(r.target->pos, "ReDim needs an array variable or property");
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

namespace {

bool TakesAssigns(const std::vector<FunctionCode*>* fs) {
    if (!fs) return false;
    for (const FunctionCode* f : *fs) {
        if (!f->params.empty() && f->params.back().assigns) return true;
    }
    return false;
}

}  // namespace

CodePtr Binder::assignsCall(Expr& target, ExprPtr& value) {
    Expr* callee = &target;
    std::vector<ExprPtr>* given = nullptr;
    if (target.kind == ExprKind::Call) {
        auto& c = static_cast<CallExpr&>(target);
        callee = c.callee.get();
        given = &c.args;
    }
    if (callee->kind != ExprKind::Name && callee->kind != ExprKind::Member) return nullptr;
    // The call's arguments and the value, lent to the call and given back.
    std::vector<ExprPtr> args;
    auto lend = [&] {
        if (given) for (auto& e : *given) args.push_back(std::move(e));
        args.push_back(std::move(value));
    };
    auto giveBack = [&] {
        value = std::move(args.back());
        args.pop_back();
        if (given) for (size_t i = 0; i < args.size(); ++i) (*given)[i] = std::move(args[i]);
    };
    struct Back {
        std::function<void()> f;
        ~Back() { f(); }
    };
    if (callee->kind == ExprKind::Name) {
        auto& n = static_cast<NameExpr&>(*callee);
        if (findLocal(n.lower)) return nullptr;
        ScriptClass* sc = ctx_->cls;
        const std::vector<FunctionCode*>* ms = sc ? sc->findMethods(n.lower) : nullptr;
        if (TakesAssigns(ms)) {
            lend();
            Back back{giveBack};
            if (ms->front()->isShared) return scriptCall(*ms, n.name, n.pos, &args, false);
            needMe(n.pos, n.name);
            return dispatch(meCode(n.pos), n.name, n.lower, n.pos, &args, *ms);
        }
        std::string key = n.lower;
        if (!ctx_->module.empty() && functions_.count(ctx_->module + "." + n.lower)) key = ctx_->module + "." + n.lower;
        auto it = functions_.find(key);
        if (it == functions_.end() || !TakesAssigns(&it->second) || findGlobal(n.lower)) return nullptr;
        lend();
        Back back{giveBack};
        return scriptCall(it->second, n.name, n.pos, &args, false);
    }
    auto& m = static_cast<MemberExpr&>(*callee);
    if (m.object->kind == ExprKind::Name) {
        auto& o = static_cast<NameExpr&>(*m.object);
        if (!isValueName(o.lower) && modules_.count(o.lower)) {
            auto it = functions_.find(o.lower + "." + m.lower);
            if (it == functions_.end() || !TakesAssigns(&it->second)) return nullptr;
            lend();
            Back back{giveBack};
            return scriptCall(it->second, m.name, m.pos, &args, false);
        }
        if (!isValueName(o.lower) && isClassName(o.name, o.lower)) return nullptr;
    }
    if (m.object->kind == ExprKind::Super) return nullptr;
    CodePtr object = expr(*m.object);
    if (object->isArray) return nullptr;
    if (rbhost::EqualsNoCase(object->klass, "Dictionary") && m.lower == "value" && given && given->size() == 1) {
        lend();
        Back back{giveBack};
        return dictionaryCall(std::move(object), m, &args, true);
    }
    ScriptClass* sc = staticClass(*object);
    const std::vector<FunctionCode*>* ms = sc ? sc->findMethods(m.lower) : nullptr;
    if (!TakesAssigns(ms)) return nullptr;
    lend();
    Back back{giveBack};
    if (ms->front()->isShared) return scriptCall(*ms, m.name, m.pos, &args, false);
    return dispatch(std::move(object), m.name, m.lower, m.pos, &args, *ms);
}

CodePtr Binder::assignTarget(Expr& e) {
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

ActionPtr Binder::dim(DimStmt& d) {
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
        if (ctx_->topLevel) {
            target = varCode(globals_.at(v.lower), v.pos);
        } else if (d.isStatic) {
            // A global slot that only this block names.
            Scope& sc = ctx_->scopes.back();
            if (sc.count(v.lower)) fail(v.pos, "'" + v.name + "' is already declared in this block");
            Var g;
            g.kind = Var::Global;
            g.slot = globalCount_++;
            g.type = type;
            sc[v.lower] = g;
            sharedSlots_.emplace_back(g.slot, type);
            target = varCode(g, v.pos);
        } else {
            target = declareLocal(v.name, v.lower, v.pos, type);
        }
        if (type.isArray && !init) {
            auto a = std::make_unique<ArrayDimAction>(v.pos, std::move(target), type.element());
            a->bound = std::move(bound);
            acts.push_back(std::move(a));
        } else {
            if (!init) init = std::make_unique<ConstCode>(v.pos, in_.defaultValue(type));
            init = adapt(std::move(init), type);
            if (auto* l = dynamic_cast<LocalCode*>(target.get()); l && !l->isArray) {
                int slot = l->slot;
                acts.push_back(std::make_unique<LocalAssignAction>(v.pos, std::move(target), std::move(init), slot, l->type));
            } else if (auto* g = dynamic_cast<GlobalCode*>(target.get());
                       g && !g->isArray && g->type.type == Type::Integer && g->type.kind == IntKind::None) {
                int slot = g->slot;
                acts.push_back(std::make_unique<GlobalAssignAction>(v.pos, std::move(target), std::move(init), slot, g->type));
            } else {
                acts.push_back(std::make_unique<AssignAction>(v.pos, std::move(target), std::move(init)));
            }
        }
    }
    if (d.isStatic && !ctx_->topLevel) {
        auto once = std::make_unique<OnceAction>(d.pos);
        once->body = std::move(acts);
        return once;
    }
    if (acts.size() == 1) return std::move(acts[0]);
    group->branches.emplace_back(std::make_unique<ConstCode>(d.pos, Value::Boolean(true)), std::move(acts));
    return group;
}

ActionPtr Binder::ifStmt(IfStmt& s) {
    auto a = std::make_unique<IfAction>(s.pos);
    for (auto& b : s.branches) {
        CodePtr cond = scalar(*b.cond);
        a->branches.emplace_back(std::move(cond), nested(b.body));
    }
    a->otherwise = nested(s.otherwise);
    return a;
}

ActionPtr Binder::selectStmt(SelectStmt& s) {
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

Actions Binder::loopBody(Block& body, const char* kind, const void* action, const std::string& var) {
    ctx_->loops.push_back({kind, action, var});
    Actions a = nested(body);
    ctx_->loops.pop_back();
    return a;
}

CodePtr Binder::loopVariable(const std::string& nm, const std::string& lower, Pos pos, const TypeName& declared, TypeSpec* type) {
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

ActionPtr Binder::forStmt(ForStmt& s) {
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
    a->body = loopBody(s.body, "for", a.get(), s.lower);
    ctx_->scopes.pop_back();
    ctx_->next = next;
    return a;
}

ActionPtr Binder::forEach(ForEachStmt& s) {
    auto a = std::make_unique<ForEachAction>(s.pos);
    a->array = asArray(expr(*s.array));
    if (!a->array->isArray) fail(s.array->pos, "For Each needs an array after 'In'");
    ctx_->scopes.emplace_back();
    int next = ctx_->next;
    TypeSpec type;
    a->var = loopVariable(s.var, s.lower, s.varPos, s.declared, &type);
    a->body = loopBody(s.body, "for", a.get(), s.lower);
    ctx_->scopes.pop_back();
    ctx_->next = next;
    return a;
}

ActionPtr Binder::jump(ExitStmt& s) {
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
        if ((s.target.empty() || s.target == it->kind) && (s.var.empty() || s.var == it->var))
            return std::make_unique<JumpAction>(s.pos, cont ? Flow::Continue : Flow::Exit, it->action);
    }
    if (!s.var.empty()) fail(s.pos, std::string("'") + word + " For' names " + s.var + ", which no enclosing For loop counts");
    std::string what = s.target.empty() ? "a loop" : "a " + std::string(1, static_cast<char>(std::toupper(s.target[0]))) + s.target.substr(1) + " loop";
    fail(s.pos, std::string("'") + word + (s.target.empty() ? "" : " " + s.target) + "' outside " + what);
}

ActionPtr Binder::returnStmt(ReturnStmt& s) {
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

ActionPtr Binder::tryStmt(TryStmt& t) {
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

}  // namespace binding
}  // namespace rblang
