#include "operators.h"

#include "interp.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

std::string OperatorMethod(Op op, bool unary) {
    switch (op) {
        case Op::Add: return "operator_add";
        case Op::Sub: return unary ? "operator_negate" : "operator_subtract";
        case Op::Neg: return "operator_negate";
        case Op::Mul: return "operator_multiply";
        case Op::Div: return "operator_divide";
        case Op::IntDiv: return "operator_integerdivide";
        case Op::Mod: return "operator_modulo";
        case Op::Pow: return "operator_power";
        case Op::And: return "operator_and";
        case Op::Or: return "operator_or";
        case Op::Xor: return "operator_xor";
        case Op::Not: return "operator_not";
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: return "operator_compare";
        default: return "";
    }
}

namespace {

bool Fits(Interp& in, const TypeSpec& t, const Value& v) {
    if (t.isArray) return false;
    if (t.any()) return true;
    Type have = v.type();
    if (t.type == Type::Object) return have == Type::Nil || (have == Type::Object && (t.className.empty() || in.isA(v, t.className)));
    bool num = t.type == Type::Integer || t.type == Type::Int64 || t.type == Type::Double || t.type == Type::Single;
    return have == t.type || (num && v.isNumber());
}

// The method `lower` of v's class taking the given arguments.
FunctionCode* Find(Interp& in, const Value& v, const std::string& lower, const Value* arg, bool wantResult) {
    ScriptClass* sc = in.scriptClassOf(v);
    if (!sc) return nullptr;
    const auto* ms = sc->findMethods(lower);
    if (!ms) return nullptr;
    for (FunctionCode* f : *ms) {
        if (f->isShared || f->hasResult != wantResult) continue;
        if (arg ? (f->params.size() == 1 && Fits(in, f->params[0].type, *arg)) : f->params.empty()) return f;
    }
    return nullptr;
}

Value Call(Interp& in, FunctionCode* f, const Value& me, const Value* arg) {
    std::vector<Slot> frame(static_cast<size_t>(std::max<int>(f->slotCount, 1)) + 1);
    if (arg) frame[0].v = *arg;
    Value r = in.invoke(*f, me, frame, arg ? 1 : 0);
    in.retArray.reset();
    return r;
}

bool IsCompare(Op op) { return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge; }

Value Plain(Interp& in, Op op, const Value& a, const Value& b) {
    switch (op) {
        case Op::Eq: return Value::Boolean(Equal(in, a, b));
        case Op::Ne: return Value::Boolean(!Equal(in, a, b));
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: return Value::Boolean(Compare(in, op, a, b));
        case Op::And:
        case Op::Or:
        case Op::Xor:
            if (a.type() == Type::Boolean && b.type() == Type::Boolean) {
                bool x = a.asBoolean(), y = b.asBoolean();
                return Value::Boolean(op == Op::And ? x && y : op == Op::Or ? x || y : x != y);
            }
            return Bitwise(in, op, a, b);
        default: return Arithmetic(in, op, a, b);
    }
}

int64_t CompareResult(Interp& in, const Value& r) {
    if (r.type() != Type::Integer && r.type() != Type::Int64)
        in.raise(kTypeMismatch, "Operator_Compare gave " + TypeNameOf(in, r) + ", expected an Integer");
    return r.asInt64();
}

Value Ordered(Op op, int64_t r) {
    switch (op) {
        case Op::Eq: return Value::Boolean(r == 0);
        case Op::Ne: return Value::Boolean(r != 0);
        case Op::Lt: return Value::Boolean(r < 0);
        case Op::Le: return Value::Boolean(r <= 0);
        case Op::Gt: return Value::Boolean(r > 0);
        default: return Value::Boolean(r >= 0);
    }
}

}  // namespace

Value OperatorCode::eval(Interp& in) {
    Value a = left->eval(in);
    if (!right) {
        if (FunctionCode* f = Find(in, a, OperatorMethod(op, true), nullptr, true)) return Call(in, f, a, nullptr);
        return op == Op::Neg ? Negate(in, a) : LogicalNot(in, a);
    }
    Value b = right->eval(in);
    std::string name = OperatorMethod(op, false);
    if (FunctionCode* f = Find(in, a, name, &b, true)) {
        Value r = Call(in, f, a, &b);
        return IsCompare(op) ? Ordered(op, CompareResult(in, r)) : r;
    }
    if (IsCompare(op)) {
        // b.Operator_Compare(a), its sign turned.
        if (FunctionCode* f = Find(in, b, name, &a, true)) return Ordered(op, -CompareResult(in, Call(in, f, b, &a)));
        if (a.type() == Type::Object || b.type() == Type::Object || a.type() == Type::Nil || b.type() == Type::Nil) {
            if (op == Op::Eq || op == Op::Ne) return Value::Boolean((a.object() == b.object()) == (op == Op::Eq));
        }
        return Plain(in, op, a, b);
    }
    if (FunctionCode* f = Find(in, b, name + "right", &a, true)) return Call(in, f, b, &a);
    return Plain(in, op, a, b);
}

Value ChoiceCode::eval(Interp& in) { return cond->test(in) ? yes->eval(in) : no->eval(in); }

bool ConvertByOperator(Interp& in, const Value& v, const TypeSpec& t, Value& out) {
    if (t.isArray) return false;
    // From an object: Function Operator_Convert() As T of its class.
    if (v.type() == Type::Object) {
        if (ScriptClass* sc = in.scriptClassOf(v); sc && sc->findMethods("operator_convert")) {
            for (FunctionCode* f : *sc->findMethods("operator_convert")) {
                if (!f->hasResult || !f->params.empty() || f->result.isArray) continue;
                if (f->result.type != t.type || (t.type == Type::Object && !t.className.empty() &&
                                                 !rbhost::EqualsNoCase(f->result.className, t.className)))
                    continue;
                out = Call(in, f, v, nullptr);
                return true;
            }
        }
    }
    // To an object: a new instance of the class, then its Sub Operator_Convert(v).
    if (t.type == Type::Object && !t.className.empty()) {
        ScriptClass* sc = in.scriptClass(t.className);
        if (!sc || !sc->findMethods("operator_convert")) return false;
        for (FunctionCode* f : *sc->findMethods("operator_convert")) {
            if (f->hasResult || f->params.size() != 1 || !Fits(in, f->params[0].type, v)) continue;
            // A new instance made as New C makes it (its Constructor without arguments).
            bool ctorless = true;
            for (ScriptClass* k = sc; k; k = k->super) {
                if (k->constructors.empty()) continue;
                ctorless = false;
                for (FunctionCode* c : k->constructors) ctorless = ctorless || c->requiredCount() == 0;
                break;
            }
            if (!ctorless)
                in.raise(kTypeMismatch, "Operator_Convert of " + sc->name + " needs a Constructor without arguments");
            Value obj = in.rt.newObject(sc->name, {});
            Call(in, f, obj, &v);
            out = obj;
            return true;
        }
    }
    return false;
}

}  // namespace rblang
