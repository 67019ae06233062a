#include "expr_code.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <charconv>

#include "rbhost/fast_fields.h"

#include "int_kinds.h"
#include "interp.h"
#include "text_util.h"
#include "value_members.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

// Code defaults

ArrayRef Code::evalArray(Interp& in) { in.fatal(pos, "expected an array"); }
void Code::assign(Interp& in, Value) { in.fatal(pos, "cannot assign to this expression"); }
void Code::assignArray(Interp& in, ArrayRef) { in.fatal(pos, "cannot assign an array here"); }

rbhost::TypeRef TypeRefOf(const TypeSpec& t) {
    rbhost::TypeRef r;
    r.type = t.type;
    r.className = t.className;
    r.isArray = t.isArray;
    return r;
}

ArrayRef NewArray(Interp& in, const TypeSpec& element, int64_t upperBound) {
    if (upperBound >= kMaxArrayElements) in.raise(kOutOfBounds, "array bound " + std::to_string(upperBound) + " is too large");
    std::vector<Value> items;
    if (upperBound >= 0) items.assign(static_cast<size_t>(upperBound + 1), in.defaultValue(element));
    auto a = std::make_shared<ArrayData>();
    a->element = element;
    a->element.isArray = false;
    a->host = in.rt.newArray(TypeRefOf(a->element), std::move(items));
    a->items = in.rt.arrayItems(a->host);
    return a;
}

ArrayRef WrapArray(Interp& in, const Value& host) {
    if (host.type() != Type::Object) return nullptr;
    std::vector<Value>* items = in.rt.arrayItems(host);
    if (!items) return nullptr;
    auto a = std::make_shared<ArrayData>();
    rbhost::TypeRef t = in.rt.arrayElementType(host);
    a->element.type = t.type;
    a->element.className = t.className;
    a->host = host;
    a->items = items;
    return a;
}

// Variables

bool Code::evalInt(Interp& in, int32_t& out, Value& other) {
    other = eval(in);
    if (other.type() != Type::Integer) return false;
    out = other.asInteger();
    return true;
}

static bool ReadInt(const Value& v, int32_t& out, Value& other) {
    if (v.type() == Type::Integer) {
        out = v.asInteger();
        return true;
    }
    other = v;
    return false;
}

Value LocalCode::eval(Interp& in) { return in.locals[slot].v; }
bool LocalCode::evalInt(Interp& in, int32_t& out, Value& other) { return ReadInt(in.locals[slot].v, out, other); }
bool GlobalCode::evalInt(Interp& in, int32_t& out, Value& other) { return ReadInt(in.globals[slot].v, out, other); }
ArrayRef LocalCode::evalArray(Interp& in) { return in.locals[slot].arr; }
// A value of the declared type (no sized integer, no object to check) is stored as it is.
static bool Fits(const Value& v, const TypeSpec& t) {
    return v.type() == t.type && t.kind == IntKind::None && v.type() != Type::Object;
}
void LocalCode::assign(Interp& in, Value v) {
    Value& to = in.locals[slot].v;
    to = Fits(v, type) ? std::move(v) : in.coerce(std::move(v), type);
}
void LocalCode::assignArray(Interp& in, ArrayRef a) { in.locals[slot].arr = std::move(a); }

Value GlobalCode::eval(Interp& in) { return in.globals[slot].v; }
ArrayRef GlobalCode::evalArray(Interp& in) { return in.globals[slot].arr; }
void GlobalCode::assign(Interp& in, Value v) {
    Value& to = in.globals[slot].v;
    to = Fits(v, type) ? std::move(v) : in.coerce(std::move(v), type);
    in.dropHeld(static_cast<size_t>(slot));
}
void GlobalCode::assignArray(Interp& in, ArrayRef a) { in.globals[slot].arr = std::move(a); }

Value MeCode::eval(Interp& in) { return *in.self; }
const Value* MeCode::peek(Interp& in) { return in.self; }
const Value* LocalCode::peek(Interp& in) { return &in.locals[slot].v; }
ArrayData* LocalCode::peekArray(Interp& in) { return in.locals[slot].arr.get(); }
const Value* GlobalCode::peek(Interp& in) { return &in.globals[slot].v; }
ArrayData* GlobalCode::peekArray(Interp& in) { return in.globals[slot].arr.get(); }

// Operators

Value UnaryCode::eval(Interp& in) {
    Value v = operand->eval(in);
    return op == Op::Neg ? Negate(in, v) : LogicalNot(in, v);
}

Value BinaryCode::eval(Interp& in) {
    Value a = left->eval(in);
    switch (op) {
        case Op::And:
        case Op::Or:
            if (a.type() == Type::Boolean) {
                if (a.asBoolean() == (op == Op::Or)) return a;
                Value b = right->eval(in);
                if (b.type() != Type::Boolean) in.raise(kTypeMismatch, std::string("'") + OpText(op) + "' of Boolean and " + TypeNameOf(in, b));
                return b;
            }
            return Bitwise(in, op, a, right->eval(in));
        case Op::Xor: {
            Value b = right->eval(in);
            if (a.type() == Type::Boolean && b.type() == Type::Boolean) return Value::Boolean(a.asBoolean() != b.asBoolean());
            return Bitwise(in, op, a, b);
        }
        default: break;
    }
    return pair(in, a, right->eval(in));
}

bool Code::test(Interp& in) { return Truth(in, eval(in)); }
bool TestValue(Interp& in, const Value& v) { return Truth(in, v); }

template <Op O>
typename IntBinaryCode<O>::Form IntBinaryCode<O>::FormOf(Code* c, int32_t& n, int32_t& arr) {
    if (auto* ix = dynamic_cast<IndexCode*>(c); ix && ix->indexLocal >= 0 && (ix->local >= 0 || ix->global >= 0)) {
        n = ix->indexLocal;
        arr = ix->local >= 0 ? ix->local : ix->global;
        return ix->local >= 0 ? Form::LocalElement : Form::GlobalElement;
    }
    return SimpleForm(c, n);
}

// An Integer element of an array at an index in range, read in place; false for anything else.
static inline bool ElementInt(const Slot& array, const Value& index, int32_t& out) {
    const ArrayData* a = array.arr.get();
    if (!a || index.type() != Type::Integer) return false;
    int32_t k = index.asInteger();
    if (k < 0 || static_cast<size_t>(k) >= a->items->size()) return false;
    const Value& v = (*a->items)[static_cast<size_t>(k)];
    if (v.type() != Type::Integer) return false;
    out = v.asInteger();
    return true;
}

template <Op O>
inline bool IntBinaryCode<O>::Operand(Interp& in, Form f, int32_t n, int32_t arr, Code* c, int32_t& out, Value& other) {
    switch (f) {
        case Form::Local: return Read(in.locals[n].v, out, other);
        case Form::Global: return Read(in.globals[n].v, out, other);
        case Form::Const: out = n; return true;
        // Anything else (an error, another type) by the node: reading two variables again changes nothing.
        case Form::LocalElement:
            if (ElementInt(in.locals[arr], in.locals[n].v, out)) return true;
            break;
        case Form::GlobalElement:
            if (ElementInt(in.globals[arr], in.locals[n].v, out)) return true;
            break;
        case Form::Node: break;
    }
    return c->evalInt(in, out, other);
}

CodePtr MakeBinary(Pos p, Op op, CodePtr a, CodePtr b) {
    switch (op) {
        case Op::Add: return std::make_unique<IntBinaryCode<Op::Add>>(p, std::move(a), std::move(b));
        case Op::Sub: return std::make_unique<IntBinaryCode<Op::Sub>>(p, std::move(a), std::move(b));
        case Op::Mul: return std::make_unique<IntBinaryCode<Op::Mul>>(p, std::move(a), std::move(b));
        case Op::Mod: return std::make_unique<IntBinaryCode<Op::Mod>>(p, std::move(a), std::move(b));
        case Op::IntDiv: return std::make_unique<IntBinaryCode<Op::IntDiv>>(p, std::move(a), std::move(b));
        case Op::Eq: return std::make_unique<IntBinaryCode<Op::Eq>>(p, std::move(a), std::move(b));
        case Op::Ne: return std::make_unique<IntBinaryCode<Op::Ne>>(p, std::move(a), std::move(b));
        case Op::Lt: return std::make_unique<IntBinaryCode<Op::Lt>>(p, std::move(a), std::move(b));
        case Op::Le: return std::make_unique<IntBinaryCode<Op::Le>>(p, std::move(a), std::move(b));
        case Op::Gt: return std::make_unique<IntBinaryCode<Op::Gt>>(p, std::move(a), std::move(b));
        case Op::Ge: return std::make_unique<IntBinaryCode<Op::Ge>>(p, std::move(a), std::move(b));
        default: return std::make_unique<BinaryCode>(p, op, std::move(a), std::move(b));
    }
}

Value BinaryCode::pair(Interp& in, const Value& a, const Value& b) {
    if (a.type() == Type::Integer && b.type() == Type::Integer) {
        int32_t x = a.asInteger(), y = b.asInteger();
        auto wrap = [](int64_t r) { return Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)))); };
        switch (op) {
            case Op::Add: return wrap(int64_t{x} + y);
            case Op::Sub: return wrap(int64_t{x} - y);
            case Op::Mul: return wrap(int64_t{x} * y);
            // 0 and -1 take the general path (the error, and the one quotient that wraps).
            case Op::Mod:
                if (y != 0 && y != -1) return Value::Integer(x % y);
                break;
            case Op::IntDiv:
                if (y != 0 && y != -1) return Value::Integer(x / y);
                break;
            case Op::Eq: return Value::Boolean(x == y);
            case Op::Ne: return Value::Boolean(x != y);
            case Op::Lt: return Value::Boolean(x < y);
            case Op::Le: return Value::Boolean(x <= y);
            case Op::Gt: return Value::Boolean(x > y);
            case Op::Ge: return Value::Boolean(x >= y);
            default: break;
        }
    }
    switch (op) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: return Value::Boolean(Compare(in, op, a, b));
        case Op::Is:
            if ((a.type() != Type::Object && a.type() != Type::Nil) || (b.type() != Type::Object && b.type() != Type::Nil))
                in.raise(kTypeMismatch, "'Is' compares objects, found " + TypeNameOf(in, a) + " and " + TypeNameOf(in, b));
            return Value::Boolean(a.object() == b.object());
        default: return Arithmetic(in, op, a, b);
    }
}

void ConcatCode::add(CodePtr part) {
    auto* k = dynamic_cast<ConstCode*>(part.get());
    literal.push_back(k && k->value.type() == Type::String ? &k->value : nullptr);
    // The literal's value is never handed out (ConstCode gives copies): its bytes stay.
    const Value* lv = literal.back();
    if (lv && !lv->bytes().empty()) {
        literalBytes.push_back(std::make_unique<std::string>(lv->bytes()));
        literalText.emplace_back(literalBytes.back().get(), lv->asStr().encoding());
    } else {
        literalText.emplace_back(nullptr, 0);
    }
    auto* b = dynamic_cast<BuiltinCode*>(part.get());
    number.push_back(b && std::strcmp(b->builtin->name, "Str") == 0 && b->args.size() == 1 && !b->args[0]->isArray ? b : nullptr);
    parts.push_back(std::move(part));
}

Value ConcatCode::eval(Interp& in) {
    std::string text;  // the pieces so far, while they are text of one encoding
    uint32_t encoding = 0;
    Value sum;
    bool joining = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (joining) {
            Value fresh;
            const Value* v = literal[i];
            // A literal of some text: its bytes and encoding, worked out once.
            if (const auto& lit = literalText[i]; lit.first && (i == 0 || lit.second == encoding)) {
                if (i == 0) encoding = lit.second;
                if (text.size() + lit.first->size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("string longer than 2 GiB");
                text.append(*lit.first);
                continue;
            }
            if (BuiltinCode* str = number[i]) {
                Value n = str->args[0]->eval(in);
                if ((n.type() == Type::Integer || n.type() == Type::Int64) && (i == 0 || encoding == rbsdk::kEncodingUTF8)) {
                    char digits[24];
                    auto end = std::to_chars(digits, digits + sizeof digits, n.asInt64()).ptr;
                    if (i == 0) encoding = rbsdk::kEncodingUTF8;
                    text.append(digits, end);  // far below the limit checked below
                    continue;
                }
                std::vector<Value> arg;
                arg.push_back(std::move(n));
                fresh = str->builtin->fn(in, arg);
                v = &fresh;
            } else if (!v) {
                fresh = parts[i]->eval(in);
                v = &fresh;
            }
            if (v->type() == Type::String && !v->bytes().empty() && (i == 0 || v->asStr().encoding() == encoding)) {
                if (i == 0) encoding = v->asStr().encoding();
                // A text past a string's limit fails before it is copied.
                if (text.size() + v->bytes().size() > static_cast<size_t>(INT32_MAX))
                    throw std::length_error("string longer than 2 GiB");
                text.append(v->bytes());
                continue;
            }
            // From here on pair by pair, starting with what the text so far adds up to.
            joining = false;
            // (A literal is copied as ConstCode gives it; Str(n) is not worked out twice.)
            if (i == 0) {
                sum = literal[i] ? parts[i]->eval(in) : std::move(fresh);
                continue;
            }
            sum = Value::String(rbhost::Str::Make(text, encoding));
            sum = Arithmetic(in, Op::Add, sum, literal[i] ? parts[i]->eval(in) : fresh);
            continue;
        }
        sum = Arithmetic(in, Op::Add, sum, parts[i]->eval(in));
    }
    return joining ? Value::String(rbhost::Str::Make(text, encoding)) : sum;
}

Value SizedArrayCode::eval(Interp& in) { return evalArray(in)->host; }
ArrayRef SizedArrayCode::evalArray(Interp& in) {
    Value b = bound->eval(in);
    if (!b.isNumber()) in.raise(kTypeMismatch, "an array bound must be a number, found " + TypeNameOf(in, b));
    int64_t ub = b.type() == Type::Double || b.type() == Type::Single ? static_cast<int64_t>(b.asDouble()) : b.asInt64();
    if (ub < -1) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is below -1");
    if (ub >= kMaxArrayElements) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is too large");
    return NewArray(in, element, ub);
}

Value IsACode::eval(Interp& in) { return Value::Boolean(in.isA(operand->eval(in), className)); }

// Arrays

Value& IndexCode::element(Interp& in, ArrayRef& holder) { return element(in, holder, nullptr); }

Value& IndexCode::element(Interp& in, ArrayRef& holder, const Value* given) {
    holder = array->evalArray(in);
    Value i = given ? *given : index->eval(in);
    if (!i.isNumber()) in.raise(kTypeMismatch, "an array index must be a number, found " + TypeNameOf(in, i));
    if (!holder) in.raise(kNilObject, "the array is Nil");
    const std::vector<Value>& items = *holder->items;
    int64_t k = i.type() == Type::Integer || i.type() == Type::Int64 ? i.asInt64() : static_cast<int64_t>(i.asDouble());
    if (k < 0 || k >= static_cast<int64_t>(items.size()))
        in.raise(kOutOfBounds, "index " + std::to_string(k) + " is outside 0 to " + std::to_string(static_cast<int64_t>(items.size()) - 1));
    return (*holder->items)[static_cast<size_t>(k)];
}

Value IndexCode::eval(Interp& in) {
    if (isVar) {
        // A variable's array: read after the index, which cannot change what a plain variable is.
        Value i = index->eval(in);
        ArrayData* a = varArray(in);
        if (a && (i.type() == Type::Integer || i.type() == Type::Int64)) {
            int64_t k = i.asInt64();
            if (k >= 0 && k < static_cast<int64_t>(a->items->size())) return (*a->items)[static_cast<size_t>(k)];
        }
        // Anything else (an error to report, a Double index) the ordinary way.
        ArrayRef holder;
        return element(in, holder, &i);
    }
    if (Value v; readHeld(in, nullptr, v)) return v;
    ArrayRef holder;
    return element(in, holder);
}

ArrayData* IndexCode::varArray(Interp& in) const {
    if (local >= 0) return in.locals[local].arr.get();
    if (global >= 0) return in.globals[global].arr.get();
    return nullptr;
}

bool IndexCode::indexInt(Interp& in, int32_t& k, Value& i) const {
    if (indexLocal >= 0) return ReadInt(in.locals[indexLocal].v, k, i);
    return index->evalInt(in, k, i);
}

bool IndexCode::evalInt(Interp& in, int32_t& out, Value& other) {
    // a(k) of an array variable at a local k holding an Integer element: read in place.
    if (indexLocal >= 0 && (local >= 0 || global >= 0) &&
        ElementInt(local >= 0 ? in.locals[local] : in.globals[global], in.locals[indexLocal].v, out))
        return true;
    if (isVar) {
        int32_t k;
        Value i;
        bool ik = indexInt(in, k, i);
        ArrayData* a = varArray(in);
        if (ik && a && k >= 0 && static_cast<size_t>(k) < a->items->size()) return ReadInt((*a->items)[static_cast<size_t>(k)], out, other);
        if (ik) i = Value::Integer(k);
        ArrayRef holder;
        other = element(in, holder, &i);
        return false;
    }
    switch (readHeld(in, &out, other)) {
        case 1: return true;
        case 2: return false;
        default: break;
    }
    ArrayRef holder;
    other = element(in, holder);
    return false;
}

void IndexCode::assign(Interp& in, Value v) {
    if (isVar) {
        // As in eval: a variable's array, found after the index, and no count taken on it.
        Value i = index->eval(in);
        assignAt(in, std::move(v), i);
        return;
    }
    ArrayRef holder;
    Value& slot = element(in, holder);
    slot = in.coerce(std::move(v), holder->element);
}

void IndexCode::assignAt(Interp& in, Value v, const Value& i) {
    ArrayData* a = varArray(in);
    if (a && (i.type() == Type::Integer || i.type() == Type::Int64)) {
        int64_t k = i.asInt64();
        // Only a value that needs no conversion: a conversion may run script code.
        if (k >= 0 && k < static_cast<int64_t>(a->items->size()) && Fits(v, a->element)) {
            (*a->items)[static_cast<size_t>(k)] = std::move(v);
            return;
        }
    }
    ArrayRef holder;
    Value& slot = element(in, holder, &i);
    slot = in.coerce(std::move(v), holder->element);
}

// Calls into the runtime

void RuntimeArgs::eval(Interp& in, std::vector<Value>& out, std::vector<Value>& before) const {
    out.reserve(codes.size());
    for (const CodePtr& c : codes) {
        if (c->isArray) {
            ArrayRef a = c->evalArray(in);
            if (!a) in.raise(kNilObject, "the array is Nil");
            out.push_back(a->host);
            continue;
        }
        out.push_back(c->eval(in));
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i]->takesByRef()) {
            before.resize(codes.size());
            before[i] = out[i];
        }
    }
}

void RuntimeArgs::writeBack(Interp& in, std::vector<Value>& after, const std::vector<Value>& before) const {
    if (before.empty()) return;
    for (size_t i = 0; i < codes.size() && i < after.size(); ++i) {
        if (codes[i]->takesByRef() && !SameValue(before[i], after[i])) codes[i]->assign(in, std::move(after[i]));
    }
}

namespace {

// Whether each argument is of its parameter's type (numbers take any number).
bool ArgumentsFit(Interp& in, const FunctionCode& f, const std::vector<Slot>& frame, size_t given) {
    for (size_t i = 0; i < given; ++i) {
        const TypeSpec& t = f.params[i].type;
        Type have = frame[i].v.type();
        if (t.any() || (have == t.type && have != Type::Object)) continue;
        bool num = t.type == Type::Integer || t.type == Type::Int64 || t.type == Type::Double || t.type == Type::Single;
        if (num && frame[i].v.isNumber()) continue;
        if (t.type == Type::Object && (have == Type::Nil || (have == Type::Object && (t.className.empty() || in.isA(frame[i].v, t.className)))))
            continue;
        return false;
    }
    return true;
}

// Picks the overload whose parameter types fit the arguments best.
FunctionCode* PickOverload(Interp& in, const std::vector<FunctionCode*>& cands, const std::vector<Slot>& frame,
                           size_t given) {
    if (cands.size() == 1) return cands[0];
    FunctionCode* best = nullptr;
    int bestScore = -1;
    for (FunctionCode* f : cands) {
        int score = 0;
        bool ok = true;
        for (size_t i = 0; i < given && ok; ++i) {
            const TypeSpec& t = f->params[i].type;
            if (t.isArray) {
                ok = frame[i].arr && (frame[i].arr->element.type == t.type);
                score += 2;
                continue;
            }
            Type have = frame[i].v.type();
            if (t.any() || have == t.type) {
                if (have == Type::Object && !t.className.empty() && !in.isA(frame[i].v, t.className)) ok = false;
                else score += 2;
            } else if (t.type == Type::Object && have == Type::Nil) score += 1;
            else if (frame[i].v.isNumber() && (t.type == Type::Integer || t.type == Type::Int64 || t.type == Type::Double || t.type == Type::Single)) score += 1;
            else ok = false;
        }
        if (ok && score > bestScore) {
            best = f;
            bestScore = score;
        }
    }
    if (!best) in.raise(kTypeMismatch, "no overload of " + cands[0]->name + " takes these argument types");
    return best;
}


[[noreturn]] void CallFailed(Interp& in, Pos pos, const rbhost::CallError& e) { in.fatal(pos, e.what()); }

}  // namespace

Value ScriptCallCode::call(Interp& in) {
    size_t n = args.size();
    size_t width = 0;
    for (FunctionCode* f : candidates) width = std::max(width, std::max<size_t>(f->slotCount, f->params.size()) + 1);
    FrameLease lease(in, width);
    std::vector<Slot>& frame = lease.slots();
    for (size_t i = 0; i < n; ++i) {
        if (args[i]->isArray) frame[i].arr = args[i]->evalArray(in);
        else frame[i].v = args[i]->eval(in);
    }
    FunctionCode* f = PickOverload(in, candidates, frame, n);
    // Me stays the caller's own for the call: it outlives the call.
    Value r = in.invokeBorrowed(*f, viaSelf ? *in.self : Interp::kNoSelf, frame, n);
    for (size_t i = 0; i < n; ++i) {
        if (!f->params[i].byRef || !args[i]->assignable()) continue;
        if (args[i]->isArray) args[i]->assignArray(in, std::move(frame[i].arr));
        else args[i]->assign(in, std::move(frame[i].v));
    }
    return r;
}

Value ScriptCallCode::eval(Interp& in) {
    Value r = call(in);
    in.retArray.reset();
    return r;
}

ArrayRef ScriptCallCode::evalArray(Interp& in) {
    call(in);
    return std::move(in.retArray);
}

Value BuiltinCode::eval(Interp& in) {
    // The node keeps its argument vector between calls; a call of the same node
    // while its arguments are worked out (recursion) takes a vector of its own.
    std::vector<Value> own;
    bool reuse = !busy;
    std::vector<Value>& vals = reuse ? scratch : own;
    busy = true;
    struct Done {
        bool& busy;
        bool reuse;
        std::vector<Value>& vals;
        ~Done() {
            if (!reuse) return;
            vals.clear();
            busy = false;
        }
    } done{busy, reuse, vals};
    vals.clear();
    vals.reserve(args.size());
    for (const CodePtr& c : args) {
        if (c->isArray) in.fatal(c->pos, std::string(builtin->name) + " does not take an array");
        vals.push_back(c->eval(in));
    }
    return builtin->fn(in, vals);
}

bool BuiltinCode::evalInt(Interp& in, int32_t& out, Value& other) {
    if (lenOfText < 0) lenOfText = std::strcmp(builtin->name, "Len") == 0 && args.size() == 1 && !args[0]->isArray;
    if (!lenOfText) return Code::evalInt(in, out, other);
    Value own;
    const Value* v = args[0]->peek(in);
    if (!v) {
        own = args[0]->eval(in);
        v = &own;
    }
    if (v->type() == Type::String) {
        const rbhost::Str& s = v->asStr();
        if (s.isNil()) {
            out = 0;
            return true;
        }
        uint32_t enc = s.encoding();
        if (enc == rbsdk::kEncodingRawBytes) {
            out = static_cast<int32_t>(s.bytes().size());
            return true;
        }
        if (enc == rbsdk::kEncodingUTF8 || enc == rbsdk::kEncodingASCII) {
            out = static_cast<int32_t>(CharCount(s.bytes()));
            return true;
        }
    }
    std::vector<Value> vals;
    vals.push_back(*v);
    other = builtin->fn(in, vals);
    return false;
}

Value GlobalCallCode::eval(Interp& in) {
    std::vector<Value> vals, before;
    args.eval(in, vals, before);
    Value r;
    try {
        r = in.rt.callGlobal(name, vals, site);
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
    args.writeBack(in, vals, before);
    return r;
}

namespace {

// `rest` is the caller's vector, kept with its room for the next call.
Value CallExtension(Interp& in, Pos pos, const Builtin* ext, const std::string& name, Value self, std::vector<Value>& rest) {
    if (self.type() == Type::Nil && !TakesNil(ext)) in.raise(kNilObject, "'" + name + "' of a Nil object");
    if (!ext) in.raise(kTypeMismatch, TypeNameOf(in, self) + " has no member '" + name + "'");
    rest.insert(rest.begin(), std::move(self));
    if (static_cast<int>(rest.size()) < ext->minArgs || static_cast<int>(rest.size()) > ext->maxArgs)
        in.fatal(pos, "wrong number of arguments for " + std::string(ext->name));
    return ext->fn(in, rest);
}

}  // namespace

int MemberCode::fieldOf(const Value& o) {
    const void* key = rbhost::fast::ClassKey(o);
    if (key != fieldClass) {
        fieldClass = key;
        field = rbhost::fast::FieldIndex(key, name);
    }
    return field;
}

Value MemberCode::eval(Interp& in) {
    if (mode != Method) {
        if (const Value* p = object->peek(in); p && p->type() == Type::Object) {
            if (int f = fieldOf(*p); f >= 0) {
                mode = Property;
                return rbhost::fast::Field(*p, f);
            }
        }
    }
    Value o = object->eval(in);
    if (o.type() != Type::Object) {
        std::vector<Value> none;
        return CallExtension(in, pos, extension, name, std::move(o), none);
    }
    if (mode != Method) {
        if (int f = fieldOf(o); f >= 0) {
            mode = Property;
            return rbhost::fast::Field(o, f);
        }
        try {
            Value v = in.rt.getProperty(o, name);
            mode = Property;
            return v;
        } catch (const rbhost::CallError& e) {
            if (mode == Property) CallFailed(in, pos, e);
            try {
                std::vector<Value> none;
                Value v = in.rt.callMethod(o, name, none, site);
                mode = Method;
                return v;
            } catch (const rbhost::CallError&) {
                CallFailed(in, pos, e);
            }
        }
    }
    try {
        std::vector<Value> none;
        return in.rt.callMethod(o, name, none, site);
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
}

bool MemberCode::evalInt(Interp& in, int32_t& out, Value& other) {
    // A field of a variable's object, read in place (as eval reads it first).
    if (mode != Method) {
        if (const Value* p = object->peek(in); p && p->type() == Type::Object) {
            if (int f = fieldOf(*p); f >= 0) {
                mode = Property;
                return ReadInt(rbhost::fast::Field(*p, f), out, other);
            }
        }
    }
    return Code::evalInt(in, out, other);
}

Value* MemberCode::integerField(Interp& in) {
    if (mode == Method) return nullptr;
    const Value* p = object->peek(in);
    if (!p || p->type() != Type::Object) return nullptr;
    int f = fieldOf(*p);
    if (f < 0) return nullptr;
    Value& slot = rbhost::fast::MutableField(*p, f);
    if (slot.type() != Type::Integer) return nullptr;
    mode = Property;
    return &slot;
}

void MemberCode::assign(Interp& in, Value v) {
    // The value is already made: a variable's object can be borrowed for the store.
    if (mode != Method) {
        if (const Value* p = object->peek(in); p && p->type() == Type::Object) {
            if (int f = fieldOf(*p); f >= 0) {
                Value& slot = rbhost::fast::MutableField(*p, f);
                Type have = slot.type(), give = v.type();
                bool objects = (have == Type::Object || have == Type::Nil) && (give == Type::Object || give == Type::Nil);
                if (have == give ? have != Type::Nil : objects && have == Type::Object) {
                    mode = Property;
                    slot = std::move(v);
                    return;
                }
            }
        }
    }
    Value o = object->eval(in);
    if (o.type() == Type::Nil) in.raise(kNilObject, "cannot set '" + name + "' of a Nil object");
    if (o.type() != Type::Object) in.raise(kTypeMismatch, "cannot set '" + name + "' of " + TypeNameOf(in, o));
    if (mode != Method) {
        if (int f = fieldOf(o); f >= 0) {
            // A field holds its declared type: a value of the type it holds needs no conversion.
            Value& slot = rbhost::fast::MutableField(o, f);
            Type have = slot.type(), give = v.type();
            bool objects = (have == Type::Object || have == Type::Nil) && (give == Type::Object || give == Type::Nil);
            if (have == give ? have != Type::Nil : objects && have == Type::Object) {
                mode = Property;
                slot = std::move(v);
                return;
            }
        }
        try {
            in.rt.setProperty(o, name, v);
            mode = Property;
            return;
        } catch (const rbhost::CallError& e) {
            if (mode == Property) CallFailed(in, pos, e);
            try {
                std::vector<Value> none;
                in.rt.callSetter(o, name, none, std::move(v));
                mode = Method;
                return;
            } catch (const rbhost::CallError&) {
                CallFailed(in, pos, e);
            }
        }
    }
    try {
        std::vector<Value> none;
        in.rt.callSetter(o, name, none, std::move(v));
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
}

namespace {

// Code that reads variables and literals and works operators on them: it
// runs no call that could hand a ByRef value back to a variable.
bool ReadsOnly(const Code* c) {
    if (!c || c->isArray) return false;
    if (dynamic_cast<const ConstCode*>(c) || dynamic_cast<const LocalCode*>(c) || dynamic_cast<const GlobalCode*>(c))
        return true;
    if (auto* b = dynamic_cast<const BinaryCode*>(c)) return ReadsOnly(b->left.get()) && ReadsOnly(b->right.get());
    if (auto* u = dynamic_cast<const UnaryCode*>(c)) return ReadsOnly(u->operand.get());
    if (auto* k = dynamic_cast<const IntOpCode*>(c)) return ReadsOnly(k->left.get()) && (!k->right || ReadsOnly(k->right.get()));
    return false;
}

}  // namespace

Value MethodCallCode::eval(Interp& in) {
    if (lendObject < 0) {
        bool lend = dynamic_cast<const LocalCode*>(object.get()) && !object->isArray;
        for (const CodePtr& c : args.codes) lend = lend && ReadsOnly(c.get());
        lendObject = lend;
    }
    // A local's value stays put while the call runs: nothing else can assign it.
    Value held;
    const Value* lent = lendObject ? object->peek(in) : nullptr;
    if (!lent) {
        held = object->eval(in);
        lent = &held;
    }
    const Value& o = *lent;
    // The node's own vectors, unless a call of this node is already using them.
    std::vector<Value> ownVals, ownBefore;
    bool reuse = !busy;
    std::vector<Value>& vals = reuse ? scratch : ownVals;
    std::vector<Value>& before = reuse ? scratchBefore : ownBefore;
    busy = true;
    struct Done {
        bool& busy;
        bool reuse;
        std::vector<Value>& vals;
        std::vector<Value>& before;
        ~Done() {
            if (!reuse) return;
            vals.clear();
            before.clear();
            busy = false;
        }
    } done{busy, reuse, vals, before};
    vals.clear();
    before.clear();
    args.eval(in, vals, before);
    if (o.type() != Type::Object) return CallExtension(in, pos, extension, name, o, vals);
    if (ScriptClass* sc = in.scriptClassOf(o)) {
        // A method of the program's class (reached through an interface or Object):
        // called here, not through the runtime's search by name.
        if (sc != directClass) {
            directClass = sc;
            direct.clear();
            if (lower.empty()) lower = rbhost::Lower(name);
            if (const auto* ms = sc->findMethods(lower)) {
                for (FunctionCode* f : *ms) {
                    if (f->isShared || vals.size() > f->params.size() || vals.size() < f->requiredCount()) continue;
                    bool arrays = false;
                    for (const ParamInfo& p : f->params) arrays = arrays || p.type.isArray;
                    for (const CodePtr& c : args.codes) arrays = arrays || c->isArray;
                    if (!arrays) direct.push_back(f);
                }
            }
        }
        if (!direct.empty()) {
            size_t width = vals.size() + 1;
            for (FunctionCode* f : direct) width = std::max(width, std::max<size_t>(f->slotCount, f->params.size()) + 1);
            FrameLease lease(in, width);
            std::vector<Slot>& frame = lease.slots();
            // The arguments move into the frame: no count taken on an object or string.
            for (size_t i = 0; i < vals.size(); ++i) frame[i].v = std::move(vals[i]);
            FunctionCode* f = PickOverload(in, direct, frame, vals.size());
            if (!ArgumentsFit(in, *f, frame, vals.size())) {
                // Maybe an overload of a superclass, or a mistake: the runtime knows.
                for (size_t i = 0; i < vals.size(); ++i) vals[i] = std::move(frame[i].v);
                goto byRuntime;
            }
            Value r = in.invokeBorrowed(*f, o, frame, vals.size());  // o is this call's own or a local's
            in.retArray.reset();
            // Only a ByRef parameter hands a value back; the others leave the caller's as it was.
            if (!before.empty()) {
                for (size_t i = 0; i < vals.size() && i < args.codes.size(); ++i) {
                    if (f->params[i].byRef && args.codes[i]->takesByRef() && !SameValue(before[i], frame[i].v))
                        args.codes[i]->assign(in, std::move(frame[i].v));
                }
            }
            return r;
        }
    }
byRuntime:
    Value r;
    try {
        r = in.rt.callMethod(o, name, vals, site);
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
    args.writeBack(in, vals, before);
    return r;
}

void MethodCallCode::assign(Interp& in, Value v) {
    Value o = object->eval(in);
    if (o.type() == Type::Nil) in.raise(kNilObject, "cannot set '" + name + "' of a Nil object");
    if (o.type() != Type::Object) in.raise(kTypeMismatch, "cannot set '" + name + "' of " + TypeNameOf(in, o));
    std::vector<Value> vals, before;
    args.eval(in, vals, before);
    try {
        in.rt.callSetter(o, name, vals, std::move(v));
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
}

Value SharedCode::eval(Interp& in) {
    std::vector<Value> vals, before;
    args.eval(in, vals, before);
    try {
        if (!isCall) {
            try {
                return in.rt.constant(className, name);
            } catch (const rbhost::CallError&) {
            }
        }
        Value r = in.rt.callShared(className, name, vals);
        args.writeBack(in, vals, before);
        return r;
    } catch (const rbhost::CallError& e) {
        CallFailed(in, pos, e);
    }
}

Value NewCode::eval(Interp& in) {
    std::vector<Value> vals, before;
    args.eval(in, vals, before);
    // The runtime runs the Constructor; construct() must not run one as well.
    bool pending = in.constructorPending;
    in.constructorPending = script != nullptr;
    Value obj;
    try {
        obj = in.rt.newObject(className, vals);
    } catch (const rbhost::CallError& e) {
        in.constructorPending = pending;
        CallFailed(in, pos, e);
    } catch (...) {
        in.constructorPending = pending;
        throw;
    }
    in.constructorPending = pending;
    args.writeBack(in, vals, before);
    return obj;
}

// Array operations

namespace {

int64_t IndexArg(Interp& in, const CodePtr& c) {
    Value v = c->eval(in);
    if (v.type() == Type::Integer || v.type() == Type::Int64) return v.asInt64();
    if (v.type() == Type::Double || v.type() == Type::Single) return static_cast<int64_t>(v.asDouble());
    in.raise(kTypeMismatch, "an array index must be a number, found " + TypeNameOf(in, v));
}

void RoomForOneMore(Interp& in, const ArrayData& a, const char* op) {
    if (static_cast<int64_t>(a.items->size()) >= kMaxArrayElements)
        in.raise(kOutOfBounds, std::string(op) + ": the array already holds " + std::to_string(kMaxArrayElements) +
                                   " elements, the most an array can hold");
}

ArrayRef NonNil(Interp& in, ArrayRef a) {
    if (!a) in.raise(kNilObject, "the array is Nil");
    return a;
}

// Ascending and stable. The order is worked out on indexes first, so a comparison
// that raises leaves every array as it was; the arrays then take that order.
void SortArray(Interp& in, ArrayData& a, const std::vector<ArrayRef>& with) {
    const std::vector<Value>& items = *a.items;
    std::vector<uint32_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    bool ints = a.element.kind != IntKind::UInt64;
    for (const Value& v : items) ints = ints && (v.type() == Type::Integer || v.type() == Type::Int64);
    bool oneType = !items.empty();
    for (const Value& v : items) oneType = oneType && v.type() == items[0].type();
    if (ints && oneType && with.empty()) {
        // Numbers of one type: equal ones cannot be told apart, and the keys sort alone.
        Type t = items[0].type();
        std::vector<int64_t> keys(items.size());
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = items[i].asInt64();
        std::sort(keys.begin(), keys.end());
        std::vector<Value>& out = *a.items;
        for (size_t i = 0; i < keys.size(); ++i)
            out[i] = t == Type::Integer ? Value::Integer(static_cast<int32_t>(keys[i])) : Value::Int64(keys[i]);
        return;
    }
    if (ints) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return items[x].asInt64() < items[y].asInt64(); });
    } else if (a.element.kind == IntKind::UInt64) {
        auto bits = [&](uint32_t i) { return static_cast<uint64_t>(items[i].asInt64()); };
        std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return bits(x) < bits(y); });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return Compare(in, Op::Lt, items[x], items[y]); });
    }
    auto apply = [&](std::vector<Value>& v) {
        std::vector<Value> sorted;
        sorted.reserve(v.size());
        for (uint32_t i : order) sorted.push_back(std::move(v[i]));
        v.swap(sorted);
    };
    // An array named twice (or the sorted one again) takes the order once.
    std::vector<const std::vector<Value>*> done{a.items};
    apply(*a.items);
    for (const ArrayRef& w : with) {
        if (std::find(done.begin(), done.end(), w->items) != done.end()) continue;
        done.push_back(w->items);
        apply(*w->items);
    }
}

}  // namespace

Value ArrayOpCode::eval(Interp& in) {
    switch (kind) {
        case Append: {
            if (array->peekArray(in)) {
                // A variable's array, found after the value (as an element read does), and no
                // count taken on it where the value needs no conversion.
                Value v = args[0]->eval(in);
                ArrayData* p = array->peekArray(in);
                if (p && Fits(v, p->element)) {
                    RoomForOneMore(in, *p, "Append");
                    p->items->push_back(std::move(v));
                    return Value();
                }
                ArrayRef a = NonNil(in, array->evalArray(in));
                v = in.coerce(std::move(v), a->element);
                RoomForOneMore(in, *a, "Append");
                a->items->push_back(std::move(v));
                return Value();
            }
            ArrayRef a = NonNil(in, array->evalArray(in));
            Value v = in.coerce(args[0]->eval(in), a->element);
            RoomForOneMore(in, *a, "Append");
            a->items->push_back(std::move(v));
            return Value();
        }
        case Insert: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            int64_t i = IndexArg(in, args[0]);
            Value v = in.coerce(args[1]->eval(in), a->element);
            if (i < 0 || i > static_cast<int64_t>(a->items->size()))
                in.raise(kOutOfBounds, "Insert at " + std::to_string(i) + " is outside 0 to " + std::to_string(a->items->size()));
            RoomForOneMore(in, *a, "Insert");
            a->items->insert(a->items->begin() + i, std::move(v));
            return Value();
        }
        case Remove: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            int64_t i = IndexArg(in, args[0]);
            if (i < 0 || i >= static_cast<int64_t>(a->items->size()))
                in.raise(kOutOfBounds, "Remove at " + std::to_string(i) + " is outside 0 to " + std::to_string(static_cast<int64_t>(a->items->size()) - 1));
            a->items->erase(a->items->begin() + i);
            return Value();
        }
        case Pop: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            if (a->items->empty()) in.raise(kOutOfBounds, "Pop of an empty array");
            Value v = std::move(a->items->back());
            a->items->pop_back();
            return v;
        }
        case IndexOf: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            Value v = args[0]->eval(in);
            for (size_t i = 0; i < a->items->size(); ++i) {
                const Value& x = (*a->items)[i];
                bool comparable = (x.isNumber() && v.isNumber()) || x.type() == v.type() ||
                                  (x.type() == Type::Nil || v.type() == Type::Nil);
                if (comparable && (x.type() == Type::Object || v.type() == Type::Object || x.type() == Type::Nil
                                       ? x.object() == v.object()
                                       : Equal(in, x, v)))
                    return Value::Integer(static_cast<int32_t>(i));
            }
            return Value::Integer(-1);
        }
        case UBound: return Value::Integer(static_cast<int32_t>(NonNil(in, array->evalArray(in))->items->size()) - 1);
        case Resize: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            int64_t ub = args.empty() ? -1 : IndexArg(in, args[0]);
            if (ub < -1) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is below -1");
            if (ub >= kMaxArrayElements) in.raise(kOutOfBounds, "array bound " + std::to_string(ub) + " is too large");
            a->items->resize(static_cast<size_t>(ub + 1), in.defaultValue(a->element));
            return Value();
        }
        case Count: return Value::Integer(static_cast<int32_t>(NonNil(in, array->evalArray(in))->items->size()));
        case Sort: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            std::vector<ArrayRef> with;
            for (const CodePtr& c : args) {
                ArrayRef w = NonNil(in, c->evalArray(in));
                if (w->items->size() != a->items->size())
                    in.raise(kOutOfBounds, "SortWith: an array of " + std::to_string(w->items->size()) +
                                               " elements cannot follow one of " + std::to_string(a->items->size()));
                with.push_back(std::move(w));
            }
            SortArray(in, *a, with);
            return Value();
        }
        case Join: {
            ArrayRef a = NonNil(in, array->evalArray(in));
            Value sep = args.empty() ? MakeText(" ") : args[0]->eval(in);
            if (sep.type() != Type::String) in.raise(kTypeMismatch, "Join needs a String separator");
            std::string s = Utf8Of(in, sep), r;
            for (size_t i = 0; i < a->items->size(); ++i) {
                if (i) r += s;
                r += (*a->items)[i].type() == Type::String ? Utf8Of(in, (*a->items)[i]) : Format(in, (*a->items)[i]);
            }
            return MakeText(r);
        }
        default: break;
    }
    in.fatal(pos, "this array operation gives an array");
}

ArrayRef ArrayOpCode::evalArray(Interp& in) {
    switch (kind) {
        case Split: {
            Value s = args[0]->eval(in);
            Value sep = args.size() > 1 ? args[1]->eval(in) : MakeText(" ");
            ArrayRef a = NewArray(in, element, -1);
            for (std::string& part : SplitText(in, s, sep)) a->items->push_back(MakeText(part));
            return a;
        }
        case Make: {
            ArrayRef a = NewArray(in, element, -1);
            for (const CodePtr& c : args) a->items->push_back(in.coerce(c->eval(in), element));
            return a;
        }
        case Args: {
            ArrayRef a = NewArray(in, element, -1);
            for (const std::string& s : in.args) a->items->push_back(MakeText(s));
            return a;
        }
        default: break;
    }
    in.fatal(pos, "expected an array");
}

}  // namespace rblang

namespace rblang {

// A caller's local or its own Me cannot change while the arguments are worked
// out (when they are plain variables or literals) nor during the call (ByRef
// results come back after it), so the call may borrow it as its Me.
bool DispatchCode::mayLend() const {
    auto leaf = [](const Code* c) {
        return dynamic_cast<const LocalCode*>(c) || dynamic_cast<const GlobalCode*>(c) || dynamic_cast<const ConstCode*>(c) ||
               dynamic_cast<const MeCode*>(c);
    };
    auto* l = dynamic_cast<const LocalCode*>(object.get());
    if (!(l && !l->isArray) && !dynamic_cast<const MeCode*>(object.get())) return false;
    return std::all_of(args.begin(), args.end(), [&](const CodePtr& a) { return leaf(a.get()); });
}

// 0: counted as usual; 1: lent (a local or Me); 2: a global's object, held (see Interp::heldGlobals).
int8_t DispatchCode::lending() {
    if (mayLend()) return 1;
    auto* g = dynamic_cast<const GlobalCode*>(object.get());
    if (!g || g->isArray) return 0;
    global = g->slot;
    return 2;
}

Value DispatchCode::call(Interp& in) {
    if (lends < 0) lends = lending();
    const Value* lent = nullptr;
    if (lends == 1) {
        lent = object->peek(in);
    } else if (lends == 2 && in.globals[static_cast<size_t>(global)].v.type() == Type::Object) {
        // The global's object, held once for every call on it.
        size_t g = static_cast<size_t>(global);
        if (in.heldGlobals.size() < in.globals.size()) {
            in.heldGlobals.resize(in.globals.size());
            in.lentGlobals.resize(in.globals.size());
        }
        const Value& now = in.globals[g].v;
        Value& held = in.heldGlobals[g];
        if (held.type() != Type::Object || held.object() != now.object()) {
            if (in.lentGlobals[g] == 0) held = now;
        }
        if (held.type() == Type::Object && held.object() == now.object()) lent = &held;
    }
    Value own = lent ? Value() : object->eval(in);
    const Value& o = lent ? *lent : own;
    // A call on a held global counts as running on it until it returns.
    struct Lend {
        Interp& in;
        size_t g;
        bool on;
        ~Lend() {
            if (!on) return;
            --in.lentGlobals[g];
            // Replaced meanwhile: the hold goes now, as a count of the call's own would.
            if (in.lentGlobals[g] == 0 && in.heldGlobals[g].object() != in.globals[g].v.object()) in.heldGlobals[g] = Value();
        }
    } lend{in, static_cast<size_t>(global), lent && lends == 2};
    if (lend.on) ++in.lentGlobals[lend.g];
    if (o.type() == Type::Nil) in.raise(kNilObject, "'" + name + "' of a Nil object");
    ScriptClass* sc = in.scriptClassOf(o);
    if (sc && sc != cachedClass) {
        cached.clear();
        if (const auto* ms = sc->findMethods(lower)) {
            for (FunctionCode* f : *ms) {
                if (args.size() <= f->params.size() && args.size() >= f->requiredCount()) cached.push_back(f);
            }
        }
        cachedClass = sc;
        cachedWidth = args.size() + 1;
        for (FunctionCode* f : cached) cachedWidth = std::max(cachedWidth, std::max<size_t>(f->slotCount, f->params.size()) + 1);
    }
    if (!sc || cached.empty()) {
        std::vector<Value> vals;
        RuntimeArgs::Borrow(args, [&](const RuntimeArgs& ra) {
            std::vector<Value> before;
            ra.eval(in, vals, before);
        });
        try {
            return in.rt.callMethod(o, name, vals);
        } catch (const rbhost::CallError& e) {
            in.fatal(pos, e.what());
        }
    }
    FrameLease lease(in, cachedWidth);
    std::vector<Slot>& frame = lease.slots();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i]->isArray) frame[i].arr = args[i]->evalArray(in);
        else frame[i].v = args[i]->eval(in);
    }
    FunctionCode* f = cached.size() == 1 ? cached[0] : PickOverload(in, cached, frame, args.size());
    Value r = lent ? in.invokeBorrowed(*f, o, frame, args.size()) : in.invoke(*f, std::move(own), frame, args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (!f->params[i].byRef || !args[i]->assignable()) continue;
        if (args[i]->isArray) args[i]->assignArray(in, std::move(frame[i].arr));
        else args[i]->assign(in, std::move(frame[i].v));
    }
    return r;
}

Value DispatchCode::eval(Interp& in) {
    Value r = call(in);
    in.retArray.reset();
    return r;
}

ArrayRef DispatchCode::evalArray(Interp& in) {
    call(in);
    return std::move(in.retArray);
}

}  // namespace rblang

namespace rblang {

Value CastCode::eval(Interp& in) {
    Value v = operand->eval(in);
    if (v.type() == Type::Nil) return v;
    const void* key = rbhost::fast::ClassKey(v);
    if (key && key == fits) return v;
    if (!in.isA(v, className)) in.raise("IllegalCastException", TypeNameOf(in, v) + " is not a " + className);
    fits = key;
    return v;
}

}  // namespace rblang

namespace rblang {

ArrayRef MemberCode::evalArray(Interp& in) {
    Value v = eval(in);
    // The same host array again: the same view of it.
    if (lastArray && v.type() == Type::Object && lastArray->host.object() == v.object()) return lastArray;
    ArrayRef a = WrapArray(in, v);
    if (!a) in.raise(v.isNil() ? kNilObject : kTypeMismatch, "property " + name + " holds no array");
    // The host keeps no UInt8 or UInt32: the declaration says what the elements are.
    if (elementType.type != Type::Nil && elementType.type == a->element.type) a->element = elementType;
    if (!pinned) lastArray = a;
    return a;
}

ArrayData* MemberCode::heldArray(Interp& in) {
    if (!lastArray || mode != Property) return nullptr;
    const Value* p = object->peek(in);
    if (!p || p->type() != Type::Object) return nullptr;
    int f = fieldOf(*p);
    if (f < 0) return nullptr;
    const Value& v = rbhost::fast::Field(*p, f);
    return v.type() == Type::Object && v.object() == lastArray->host.object() ? lastArray.get() : nullptr;
}

// a(i) where a is a property of a variable's object that still holds the array
// read last: that view, kept (pinned) while the index is worked out, stands for
// the array as evaluating it first would; no count taken. 0: not read; 1: an
// Integer in *asInt (when asked for); 2: the element in out.
int IndexCode::readHeld(Interp& in, int32_t* asInt, Value& out) {
    if (!memberKnown) {
        memberKnown = true;
        member = dynamic_cast<MemberCode*>(array.get());
    }
    if (!member) return 0;
    ArrayData* a = member->heldArray(in);
    if (!a) return 0;
    struct Pin {
        MemberCode* m;
        explicit Pin(MemberCode* c) : m(c) { ++m->pinned; }
        ~Pin() { --m->pinned; }
    } pin(member);
    int32_t k;
    Value i;
    bool ik = indexInt(in, k, i);
    if (!ik && (i.type() == Type::Integer || i.type() == Type::Int64)) {
        int64_t wide = i.asInt64();
        if (wide >= 0 && wide <= INT32_MAX) k = static_cast<int32_t>(wide), ik = true;
    }
    if (ik && k >= 0 && static_cast<size_t>(k) < a->items->size()) {
        const Value& v = (*a->items)[static_cast<size_t>(k)];
        if (asInt && v.type() == Type::Integer) {
            *asInt = v.asInteger();
            return 1;
        }
        out = v;
        return 2;
    }
    // An error to report or a Double index: as element() does, on the same array.
    if (ik) i = Value::Integer(k);
    ArrayRef holder = member->lastArray;
    if (!i.isNumber()) in.raise(kTypeMismatch, "an array index must be a number, found " + TypeNameOf(in, i));
    const std::vector<Value>& items = *holder->items;
    int64_t n = i.type() == Type::Integer || i.type() == Type::Int64 ? i.asInt64() : static_cast<int64_t>(i.asDouble());
    if (n < 0 || n >= static_cast<int64_t>(items.size()))
        in.raise(kOutOfBounds, "index " + std::to_string(n) + " is outside 0 to " + std::to_string(static_cast<int64_t>(items.size()) - 1));
    out = items[static_cast<size_t>(n)];
    return 2;
}

void MemberCode::assignArray(Interp& in, ArrayRef a) {
    assign(in, a ? a->host : Value());
}

ArrayRef AsArrayCode::evalArray(Interp& in) {
    Value v = operand->eval(in);
    ArrayRef a = WrapArray(in, v);
    if (!a) in.raise(v.isNil() ? kNilObject : kTypeMismatch, "expected an array, found " + TypeNameOf(in, v));
    return a;
}

}  // namespace rblang

namespace rblang {

Value SuperCallCode::eval(Interp& in) {
    std::vector<Value> vals, before;
    args.eval(in, vals, before);
    Value r;
    try {
        r = in.rt.callSuperMethod(*in.self, fromClass, name, vals);
    } catch (const rbhost::CallError& e) {
        in.fatal(pos, e.what());
    }
    args.writeBack(in, vals, before);
    return r;
}

}  // namespace rblang
