#include "interp.h"
#include "rbhost/fast_fields.h"
#include "int_kinds.h"
#include "operators.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "expr_code.h"
#include "values.h"

namespace rblang {

using rbhost::Type;

namespace {
// Deeper recursion than this is a runaway program; stop it before the C++ stack ends.
constexpr int kMaxDepth = 800;

int64_t TruncateToInt64(double d) {
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}
}  // namespace

Interp::Interp(rbhost::Runtime& runtime, std::string f) : rt(runtime), file(std::move(f)) {}

void Interp::raise(const char* className, const std::string& message) {
    try {
        rt.raise(className, message);
    } catch (const rbhost::CallError&) {
        // The runtime has no such class: raise it by name only.
    }
    throw rbhost::HostException(Value(), className, message);
}

void Interp::fatal(Pos pos, const std::string& message) const { throw SourceError(file, pos, message); }

void Interp::rethrowPending() {
    if (!pendingFatal) return;
    std::exception_ptr e = pendingFatal;
    pendingFatal = nullptr;
    std::rethrow_exception(e);
}

Value Interp::defaultValue(const TypeSpec& t) const {
    switch (t.type) {
        case Type::Integer: return Value::Integer(0);
        case Type::Int64: return Value::Int64(0);
        case Type::Single: return Value::Single(0);
        case Type::Double: return Value::Double(0);
        case Type::Boolean: return Value::Boolean(false);
        case Type::Color: return Value::Color(0);
        case Type::String: return Value::String(rbhost::Str());
        default: return Value();
    }
}

// The sized and unsigned types, away from the common path.
Value Interp::coerceKind(Value v, const TypeSpec& t) {
    Type have = v.type();
    if (have == Type::Integer || have == Type::Int64) return WrapTo(static_cast<uint64_t>(v.asInt64()), t.kind);
    if (have == Type::Double || have == Type::Single) {
        double d = v.asDouble();
        // Truncated, then wrapped as any integer is; UInt64 also takes values past Int64's.
        if (t.kind == IntKind::UInt64 && d >= 9223372036854775808.0 && d < 18446744073709551616.0)
            return WrapTo(static_cast<uint64_t>(d), t.kind);
        return WrapTo(static_cast<uint64_t>(TruncateToInt64(d)), t.kind);
    }
    raise(kTypeMismatch, std::string("expected ") + IntKindName(t.kind) + ", found " + TypeNameOf(*this, v));
}

Value Interp::coerce(Value v, const TypeSpec& t) {
    Type have = v.type();
    if (have == t.type && have != Type::Object && t.kind == IntKind::None) return v;
    if (t.kind != IntKind::None) return coerceKind(std::move(v), t);
    switch (t.type) {
        case Type::Nil: return v;
        case Type::Integer:
            if (have == Type::Int64) return Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(v.asInt64())));
            // A Double saturates at the Integer's limits, as it does at Int64's.
            if (have == Type::Double || have == Type::Single) return Value::Integer(v.asInteger());
            break;
        case Type::Int64:
            if (have == Type::Integer) return Value::Int64(v.asInt64());
            if (have == Type::Double || have == Type::Single) return Value::Int64(TruncateToInt64(v.asDouble()));
            break;
        case Type::Single:
            if (v.isNumber()) return Value::Single(static_cast<float>(v.asDouble()));
            break;
        case Type::Double:
            if (v.isNumber()) return Value::Double(v.asDouble());
            break;
        case Type::Color:
            if (have == Type::Integer || have == Type::Int64) return Value::Color(static_cast<uint32_t>(v.asInt64()));
            break;
        case Type::Object:
            if (have == Type::Nil) return v;
            if (have == Type::Object) {
                if (t.className.empty()) return v;
                const void* key = rbhost::fast::ClassKey(v);
                if (key == t.fits) return v;
                if (isA(v, t.className)) {
                    t.fits = key;
                    return v;
                }
            }
            break;
        default: break;
    }
    return coerceSlow(std::move(v), t);
}

// MemoryBlocks and Strings into each other, Operator_Convert, and the error.
Value Interp::coerceSlow(Value v, const TypeSpec& t) {
    Type have = v.type();
    if (t.type == Type::Object && !t.isArray && have == Type::String && rbhost::EqualsNoCase(t.className, "MemoryBlock")) {
        // A String assigned to a MemoryBlock: a new block holding its bytes.
        std::string_view b = v.bytes();
        Value m = rt.newObject("MemoryBlock", {Value::Integer(static_cast<int32_t>(b.size()))});
        if (!b.empty()) {
            std::vector<Value> at{Value::Integer(0), Value::Integer(static_cast<int32_t>(b.size()))};
            rt.callSetter(m, "StringValue", at, Value::Bytes(b));
        }
        return m;
    }
    if (t.type == Type::String && !t.isArray && have == Type::Object && isA(v, "MemoryBlock")) {
        // ... and back: the block's bytes.
        Value size = rt.getProperty(v, "Size");
        if (size.asInt64() <= 0) return Value::String(rbhost::Str());
        return rt.callMethod(v, "StringValue", {Value::Integer(0), size});
    }
    if (hasConverters) {
        Value out;
        if (ConvertByOperator(*this, v, t, out)) return out;
    }
    std::string want = t.className.empty() ? rbhost::TypeName(t.type) : t.className;
    raise(kTypeMismatch, "expected " + want + ", found " + TypeNameOf(*this, v));
}

ScriptClass* Interp::scriptClass(const std::string& name) const {
    auto it = scriptClasses.find(rbhost::Lower(name));
    return it == scriptClasses.end() ? nullptr : it->second;
}

ScriptClass* Interp::scriptClassOf(const Value& obj) {
    if (obj.type() != Type::Object) return nullptr;
    const void* key = rbhost::fast::ClassKey(obj);
    if (key == lastClassKey) return lastScriptClass;
    auto it = scriptClassByKey.find(key);
    ScriptClass* sc = it != scriptClassByKey.end() ? it->second : (scriptClassByKey[key] = scriptClass(rt.className(obj)));
    lastClassKey = key;
    lastScriptClass = sc;
    return sc;
}

bool Interp::isA(const Value& v, const std::string& className) {
    if (v.type() != Type::Object) return false;
    // Classes live as long as the runtime: an answer for a class and a name stays true.
    const void* key = rbhost::fast::ClassKey(v);
    auto& known = isACache[key];
    if (auto it = known.find(className); it != known.end()) return it->second;
    bool r = isAUncached(v, className);
    known.emplace(className, r);
    return r;
}

bool Interp::isAUncached(const Value& v, const std::string& className) {
    if (rbhost::EqualsNoCase(className, "object")) return true;
    try {
        if (rt.isA(v, className)) return true;
    } catch (const rbhost::CallError&) {
    }
    ScriptClass* sc = scriptClassOf(v);
    return sc && sc->implements(rbhost::Lower(className));
}

Flow Interp::run(const Actions& actions) {
    for (const ActionPtr& a : actions) {
        Flow f;
        try {
            f = a->exec(*this);
        } catch (const rbhost::HostException&) {
            rethrowPending();
            if (!errorPlaced) {
                errorPlaced = true;
                errorPos = a->pos;
            }
            throw;
        } catch (const std::bad_alloc&) {
            errorPlaced = true;
            errorPos = a->pos;
            raise(kOutOfMemory, "out of memory");
        } catch (const std::length_error&) {
            errorPlaced = true;
            errorPos = a->pos;
            raise(kOutOfMemory, "a string or array grew too large");
        }
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

const Value Interp::kNoSelf;

Value Interp::invoke(FunctionCode& f, Value&& me, std::vector<Slot>& frame, size_t given) {
    Value owned(std::move(me));
    return invokeBorrowed(f, owned, frame, given);
}

Value Interp::invokeBorrowed(FunctionCode& f, const Value& me, std::vector<Slot>& frame, size_t given) {
    for (size_t i = 0; i < f.params.size(); ++i) {
        const ParamInfo& p = f.params[i];
        if (i >= given) {
            if (!p.defaultValue) fatal(f.pos, "missing argument '" + p.name + "' in the call of " + f.name);
            if (p.type.isArray) frame[i].arr = p.defaultValue->evalArray(*this);
            else frame[i].v = coerce(p.defaultValue->eval(*this), p.type);
        } else if (p.type.isArray) {
            if (!frame[i].arr) raise(kTypeMismatch, "parameter '" + p.name + "' of " + f.name + " expects an array");
        } else if (Value& v = frame[i].v; v.type() != p.type.type || v.type() == rbhost::Type::Object || p.type.kind != IntKind::None) {
            v = coerce(std::move(v), p.type);
        }
    }
    if (depth >= kMaxDepth) raise(kStackOverflow, "more than " + std::to_string(kMaxDepth) + " nested calls");
    struct Restore {
        Interp& in;
        Slot* locals;
        const Value* self;
        ~Restore() {
            in.locals = locals;
            in.self = self;
            --in.depth;
        }
    } restore{*this, locals, self};
    ++depth;
    locals = frame.data();
    self = &me;
    Flow flow = run(f.body);
    if (flow == Flow::Return) {
        Value r = std::move(ret);
        ret = Value();
        return r;
    }
    if (f.result.isArray) retArray = NewArray(*this, f.result.element(), -1);
    return f.hasResult ? defaultValue(f.result) : Value();
}

rbhost::HostCode Interp::hostCode(FunctionCode* f) {
    return [this, f](const Value& me, std::vector<Value>& args) -> Value {
        try {
            std::vector<Slot> frame(std::max<size_t>(f->slotCount, f->params.size()) + 1);
            size_t n = std::min(args.size(), f->params.size());
            for (size_t i = 0; i < n; ++i) {
                if (f->params[i].type.isArray) frame[i].arr = WrapArray(*this, args[i]);
                else frame[i].v = args[i];
            }
            Value r = invoke(*f, me, frame, n);
            if (f->result.isArray) r = retArray ? retArray->host : Value();
            retArray.reset();
            for (size_t i = 0; i < n; ++i) {
                if (!f->params[i].byRef) continue;
                if (f->params[i].type.isArray) args[i] = frame[i].arr ? frame[i].arr->host : Value();
                else args[i] = frame[i].v;
            }
            return r;
        } catch (const rbhost::HostException&) {
            throw;
        } catch (...) {
            pendingFatal = std::current_exception();
        }
        throw rbhost::HostException(Value(), kRuntimeException, "the program stopped");
    };
}

void Interp::construct(ScriptClass* cls, const Value& me) {
    // Initial values may create objects whose initial values create objects ...
    if (depth >= kMaxDepth) raise(kStackOverflow, "more than " + std::to_string(kMaxDepth) + " nested calls");
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(++x) {}
        ~Depth() { --d; }
    } nesting(depth);
    bool pending = constructorPending;
    constructorPending = false;
    for (const PropertyInfo& p : cls->properties) {
        if (p.isShared) continue;
        if (p.type.isArray) {
            ArrayRef a = p.init ? p.init->evalArray(*this) : NewArray(*this, p.type.element(), -1);
            rt.setProperty(me, p.name, a ? a->host : Value());
        } else if (p.init) {
            rt.setProperty(me, p.name, coerce(p.init->eval(*this), p.type));
        }
    }
    constructorPending = pending;
    // An object a plug-in made (PluginNewInstance) gets the parameterless Constructor here.
    if (pending || scriptClassOf(me) != cls) return;
    for (ScriptClass* c = cls; c; c = c->super) {
        if (c->constructors.empty()) continue;
        for (FunctionCode* ctor : c->constructors) {
            if (ctor->requiredCount() == 0) {
                std::vector<Slot> frame(std::max<size_t>(ctor->slotCount, ctor->params.size()) + 1);
                invoke(*ctor, me, frame, 0);
                return;
            }
        }
        return;
    }
}

}  // namespace rblang
