#include "stmt_code.h"

#include <climits>
#include <type_traits>

#include "expr_code.h"
#include "interp.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

namespace {

enum class Next : uint8_t { Again, Break, Leave };

// What a loop does after its body ended with `f`.
Next AfterBody(Interp& in, Flow f, const void* loop) {
    if (f == Flow::Normal) return Next::Again;
    if (f == Flow::Return || in.flowTarget != loop) return Next::Leave;
    in.flowTarget = nullptr;
    return f == Flow::Exit ? Next::Break : Next::Again;
}

bool IsIntegral(const Value& v) { return v.type() == Type::Integer || v.type() == Type::Int64; }

}  // namespace

Flow EvalAction::exec(Interp& in) {
    if (code->isArray) code->evalArray(in);
    else code->eval(in);
    return Flow::Normal;
}

Flow AssignAction::exec(Interp& in) {
    if (target->isArray) {
        if (!value->isArray) in.fatal(value->pos, "expected an array value");
        target->assignArray(in, value->evalArray(in));
    } else {
        target->assign(in, value->eval(in));
    }
    return Flow::Normal;
}

Flow LocalAssignAction::exec(Interp& in) {
    if (intOnly) {
        int32_t n;
        Value v;
        if (value->evalInt(in, n, v)) {
            in.locals[slot].v = Value::Integer(n);
            return Flow::Normal;
        }
        Value& to = in.locals[slot].v;
        if (v.type() == Type::Integer) to = std::move(v);
        else to = in.coerce(std::move(v), type);
        return Flow::Normal;
    }
    Value v = value->eval(in);
    Value& to = in.locals[slot].v;  // found after the value: a call in it has its own frame meanwhile
    if (v.type() == type.type && type.kind == IntKind::None && v.type() != rbhost::Type::Object) to = std::move(v);
    else to = in.coerce(std::move(v), type);
    return Flow::Normal;
}

MemberAssignAction::MemberAssignAction(Pos p, CodePtr t, CodePtr v)
    : AssignAction(p, std::move(t), std::move(v)), member(static_cast<MemberCode*>(target.get())) {}

Flow MemberAssignAction::exec(Interp& in) {
    int32_t n;
    Value v;
    if (value->evalInt(in, n, v)) {
        if (Value* field = member->integerField(in)) {
            *field = Value::Integer(n);
            return Flow::Normal;
        }
        v = Value::Integer(n);
    }
    member->assign(in, std::move(v));
    return Flow::Normal;
}

IndexAssignAction::IndexAssignAction(Pos p, CodePtr t, CodePtr v)
    : AssignAction(p, std::move(t), std::move(v)), index(static_cast<IndexCode*>(target.get())) {}

Flow IndexAssignAction::exec(Interp& in) {
    int32_t n, k;
    Value v, i;
    bool nv = value->evalInt(in, n, v);
    bool ki = index->indexInt(in, k, i);
    ArrayData* a = index->varArray(in);
    if (nv && ki && a && k >= 0 && static_cast<size_t>(k) < a->items->size() && a->element.type == Type::Integer &&
        a->element.kind == IntKind::None) {
        (*a->items)[static_cast<size_t>(k)] = Value::Integer(n);
        return Flow::Normal;
    }
    if (nv) v = Value::Integer(n);
    if (ki) i = Value::Integer(k);
    index->assignAt(in, std::move(v), i);
    return Flow::Normal;
}

Flow LocalStepAction::exec(Interp& in) {
    Value& v = in.locals[slot].v;
    if (v.type() == Type::Integer) {
        int64_t r = adds ? int64_t{v.asInteger()} + step : int64_t{v.asInteger()} - step;
        v = Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r))));
        return Flow::Normal;
    }
    return LocalAssignAction::exec(in);
}

std::unique_ptr<LocalAssignAction> MakeLocalStep(Pos p, CodePtr& t, CodePtr& v, int slot, const TypeSpec& type) {
    if (type.type != Type::Integer || type.kind != IntKind::None || type.isArray) return nullptr;
    auto fits = [&](auto* b) {
        using B = std::remove_pointer_t<decltype(b)>;
        return b && b->lf == B::Form::Local && b->li == slot && b->rf == B::Form::Const;
    };
    if (auto* add = dynamic_cast<IntBinaryCode<Op::Add>*>(v.get()); fits(add)) {
        int32_t by = add->ri;
        return std::make_unique<LocalStepAction>(p, std::move(t), std::move(v), slot, type, by, true);
    }
    if (auto* sub = dynamic_cast<IntBinaryCode<Op::Sub>*>(v.get()); fits(sub)) {
        int32_t by = sub->ri;
        return std::make_unique<LocalStepAction>(p, std::move(t), std::move(v), slot, type, by, false);
    }
    return nullptr;
}

Flow GlobalAssignAction::exec(Interp& in) {
    int32_t n;
    Value v;
    if (value->evalInt(in, n, v)) {
        in.globals[slot].v = Value::Integer(n);
        return Flow::Normal;
    }
    Value& to = in.globals[slot].v;
    if (v.type() == Type::Integer) to = std::move(v);
    else to = in.coerce(std::move(v), type);
    return Flow::Normal;
}

Flow ArrayDimAction::exec(Interp& in) {
    int64_t ub = -1;
    if (bound) {
        Value b = bound->eval(in);
        if (!b.isNumber()) in.raise(kTypeMismatch, "an array bound must be a number, found " + TypeNameOf(in, b));
        ub = IsIntegral(b) ? b.asInt64() : static_cast<int64_t>(b.asDouble());
        if (ub < -1) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is below -1");
    }
    if (resize) {
        ArrayRef a = target->evalArray(in);
        if (a) {
            if (ub >= kMaxArrayElements) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is too large");
            a->items->resize(static_cast<size_t>(ub + 1), in.defaultValue(a->element));
            return Flow::Normal;
        }
        if (!target->assignable()) in.raise(kNilObject, "ReDim of a Nil array");
    }
    target->assignArray(in, NewArray(in, element, ub));
    return Flow::Normal;
}

Flow OnceAction::exec(Interp& in) {
    if (done) return Flow::Normal;
    done = true;
    return in.run(body);
}

Flow IfAction::exec(Interp& in) {
    for (auto& [cond, body] : branches) {
        if (cond->test(in)) return in.run(body);
    }
    return in.run(otherwise);
}

Flow SelectAction::exec(Interp& in) {
    Value s = subject->eval(in);
    for (Clause& c : clauses) {
        bool hit = c.isElse;
        for (size_t i = 0; i < c.tests.size() && !hit; ++i) {
            Test& t = c.tests[i];
            switch (t.kind) {
                case SelectStmt::Test::Equal: hit = Equal(in, s, t.a->eval(in)); break;
                case SelectStmt::Test::Range:
                    hit = Compare(in, Op::Ge, s, t.a->eval(in)) && Compare(in, Op::Le, s, t.b->eval(in));
                    break;
                case SelectStmt::Test::Compare: hit = Compare(in, t.op, s, t.a->eval(in)); break;
            }
        }
        if (hit) return in.run(c.body);
    }
    return Flow::Normal;
}

Flow ForAction::exec(Interp& in) {
    Value start = from->eval(in);
    var->assign(in, start);
    Value end = to->eval(in);
    Value st = step ? step->eval(in) : Value::Integer(1);
    if (!end.isNumber() || !st.isNumber()) in.raise(kTypeMismatch, "For needs numbers for its end and step");
    if (localSlot >= 0 && IsIntegral(end) && IsIntegral(st)) {
        Slot& slot = in.locals[localSlot];
        int64_t e = end.asInt64(), s = down ? -st.asInt64() : st.asInt64();
        while (true) {
            int64_t i = slot.v.asInt64();
            if (s >= 0 ? i > e : i < e) break;
            Flow f = in.run(body);
            Next n = AfterBody(in, f, this);
            if (n == Next::Break) break;
            if (n == Next::Leave) return f;
            int64_t next = slot.v.asInt64() + s;
            if (next > INT32_MAX || next < INT32_MIN) break;
            slot.v = Value::Integer(static_cast<int32_t>(next));
        }
        return Flow::Normal;
    }
    bool up = down ? st.asDouble() < 0 : st.asDouble() >= 0;
    Value inc = down ? Negate(in, st) : st;
    while (true) {
        Value cur = var->eval(in);
        if (up ? Compare(in, Op::Gt, cur, end) : Compare(in, Op::Lt, cur, end)) break;
        Flow f = in.run(body);
        Next n = AfterBody(in, f, this);
        if (n == Next::Break) break;
        if (n == Next::Leave) return f;
        var->assign(in, Arithmetic(in, Op::Add, var->eval(in), inc));
    }
    return Flow::Normal;
}

Flow ForEachAction::exec(Interp& in) {
    ArrayRef a = array->evalArray(in);
    if (!a) in.raise(kNilObject, "For Each over a Nil array");
    for (size_t i = 0; i < a->items->size(); ++i) {
        var->assign(in, (*a->items)[i]);
        Flow f = in.run(body);
        Next n = AfterBody(in, f, this);
        if (n == Next::Break) break;
        if (n == Next::Leave) return f;
    }
    return Flow::Normal;
}

Flow WhileAction::exec(Interp& in) {
    // While ... : x = x + n : Wend steps x in place; a slot that is not an Integer runs the body as it is.
    if (!stepKnown) {
        stepKnown = true;
        stepBody = body.size() == 1 ? dynamic_cast<LocalStepAction*>(body[0].get()) : nullptr;
    }
    {
        if (LocalStepAction* st = stepBody) {
            while (cond->test(in)) {
                Value& v = in.locals[st->slot].v;
                if (v.type() == Type::Integer) {
                    int64_t r = st->adds ? int64_t{v.asInteger()} + st->step : int64_t{v.asInteger()} - st->step;
                    v = Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r))));
                    continue;
                }
                Flow f = in.run(body);
                Next n = AfterBody(in, f, this);
                if (n == Next::Break) break;
                if (n == Next::Leave) return f;
            }
            return Flow::Normal;
        }
    }
    while (cond->test(in)) {
        Flow f = in.run(body);
        Next n = AfterBody(in, f, this);
        if (n == Next::Break) break;
        if (n == Next::Leave) return f;
    }
    return Flow::Normal;
}

Flow DoAction::exec(Interp& in) {
    while (true) {
        if (preCond && preCond->test(in) == preUntil) break;
        Flow f = in.run(body);
        Next n = AfterBody(in, f, this);
        if (n == Next::Break) break;
        if (n == Next::Leave) return f;
        if (postCond && postCond->test(in) == postUntil) break;
    }
    return Flow::Normal;
}

Flow JumpAction::exec(Interp& in) {
    in.flowTarget = target;
    return flow;
}

Flow ReturnAction::exec(Interp& in) {
    if (type.isArray) {
        in.retArray = value ? value->evalArray(in) : NewArray(in, type.element(), -1);
        in.ret = Value();
    } else {
        in.ret = value ? in.coerce(value->eval(in), type) : in.defaultValue(type);
    }
    return Flow::Return;
}

Flow RaiseAction::exec(Interp& in) {
    Value v = value->eval(in);
    if (v.type() == Type::Nil) in.raise(kNilObject, "Raise of a Nil exception");
    if (v.type() != Type::Object) in.raise(kTypeMismatch, "Raise needs an exception object, found " + TypeNameOf(in, v));
    std::string cls = in.rt.className(v);
    std::string message;
    try {
        Value m = in.rt.getProperty(v, "Message");
        if (m.type() == Type::String) message = Utf8Of(in, m);
    } catch (const rbhost::CallError&) {
    }
    throw rbhost::HostException(v, cls, message);
}

namespace {

// The message of an exception without the class name that what() begins with.
std::string MessageOf(const rbhost::HostException& ex) {
    std::string w = ex.what();
    const std::string& c = ex.className();
    if (w == c) return {};
    if (w.compare(0, c.size() + 2, c + ": ") == 0) return w.substr(c.size() + 2);
    return w;
}

bool Catches(Interp& in, const rbhost::HostException& ex, const Value& obj, const std::string& cls) {
    if (cls.empty()) return true;
    if (obj.type() == Type::Object) return in.isA(obj, cls);
    return rbhost::EqualsNoCase(ex.className(), cls) || rbhost::EqualsNoCase(cls, kRuntimeException);
}

}  // namespace

Flow TryAction::exec(Interp& in) {
    Flow f = Flow::Normal;
    auto runFinally = [&]() -> Flow {
        Value savedRet = in.ret;
        const void* savedTarget = in.flowTarget;
        Flow g = in.run(finally);
        if (g == Flow::Normal) {
            in.ret = std::move(savedRet);
            in.flowTarget = savedTarget;
        }
        return g;
    };
    try {
        f = in.run(body);
    } catch (const rbhost::HostException& ex) {
        in.rethrowPending();
        Value obj = ex.exception();
        const Catch* match = nullptr;
        for (const Catch& c : catches) {
            if (Catches(in, ex, obj, c.className)) {
                match = &c;
                break;
            }
        }
        if (!match) {
            if (hasFinally) runFinally();
            throw;
        }
        in.errorPlaced = false;
        if (match->var) {
            if (obj.type() != Type::Object) {
                try {
                    obj = in.rt.newException(ex.className(), MessageOf(ex));
                } catch (const rbhost::CallError&) {
                }
            }
            match->var->assign(in, obj);
        }
        try {
            f = in.run(match->body);
        } catch (const rbhost::HostException&) {
            if (hasFinally) runFinally();
            throw;
        }
    }
    if (hasFinally) {
        Flow g = runFinally();
        if (g != Flow::Normal) return g;
    }
    return f;
}

}  // namespace rblang
