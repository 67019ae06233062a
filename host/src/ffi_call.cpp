#include "ffi_call.h"

#include <cstring>
#include <mutex>

namespace rbhost {
namespace {

ffi_type* FfiTypeOf(const CParam& p) {
    if (p.kind == CParam::IntPtr) return &ffi_type_sint64;
    if (p.byRef || p.type.isArray) return &ffi_type_pointer;
    switch (p.type.type) {
        case Type::Nil: return &ffi_type_void;
        case Type::Integer: return &ffi_type_sint32;
        case Type::Int64: return &ffi_type_sint64;
        case Type::Single: return &ffi_type_float;
        case Type::Double: return &ffi_type_double;
        case Type::Boolean: return &ffi_type_uint8;
        case Type::Color: return &ffi_type_uint32;
        case Type::String:
        case Type::Object: return &ffi_type_pointer;
    }
    return &ffi_type_void;
}

// Storage of one C value, big enough for any slot.
union Slot {
    int32_t i32;
    int64_t i64;
    float f;
    double d;
    uint8_t b;
    uint32_t u32;
    void* p;
    ffi_arg widened;
};

[[noreturn]] void Mismatch(const CParam& p, const Value& v) {
    throw CallError(std::string("a ") + TypeName(v.type()) + " cannot pass as " +
                    (p.type.text().empty() ? "Nil" : p.type.text()));
}

// Fills a slot from a value. Strings and objects are borrowed.
void Store(const CParam& p, const Value& v, Slot& s) {
    if (p.kind == CParam::IntPtr) {
        s.i64 = v.asInt64();
        return;
    }
    if (p.type.isArray) {
        if (!v.isNil() && v.type() != Type::Object) Mismatch(p, v);
        s.p = v.object();
        return;
    }
    switch (p.type.type) {
        case Type::Nil: break;
        case Type::Integer:
            if (!v.isNumber() && v.type() != Type::Boolean) Mismatch(p, v);
            s.i32 = v.asInteger();
            break;
        case Type::Int64:
            if (!v.isNumber() && v.type() != Type::Boolean) Mismatch(p, v);
            s.i64 = v.asInt64();
            break;
        case Type::Single:
            if (!v.isNumber()) Mismatch(p, v);
            s.f = static_cast<float>(v.asDouble());
            break;
        case Type::Double:
            if (!v.isNumber()) Mismatch(p, v);
            s.d = v.asDouble();
            break;
        case Type::Boolean:
            if (v.type() != Type::Boolean && !v.isNumber()) Mismatch(p, v);
            s.b = v.type() == Type::Boolean ? v.asBoolean() : v.asInt64() != 0;
            break;
        case Type::Color:
            if (!v.isNumber()) Mismatch(p, v);
            s.u32 = static_cast<uint32_t>(v.asInt64());
            break;
        case Type::String:
            if (!v.isNil() && v.type() != Type::String) Mismatch(p, v);
            s.p = v.isNil() ? nullptr : v.asStr().get();
            break;
        case Type::Object:
            if (!v.isNil() && v.type() != Type::Object) Mismatch(p, v);
            s.p = v.object();
            break;
    }
}

// Reads a slot as a value. Strings and objects: `adopt` takes over the
// reference the slot holds, else a new reference is taken.
Value Load(const CParam& p, const void* slot, bool adopt) {
    if (p.kind == CParam::IntPtr) return Value::Int64(*static_cast<const int64_t*>(slot));
    if (p.type.isArray || p.type.type == Type::Object) {
        auto o = static_cast<HostObject>(*static_cast<void* const*>(slot));
        return Value::Object(adopt ? Obj::Adopt(o) : Obj::Retain(o));
    }
    switch (p.type.type) {
        case Type::Nil: return Value();
        case Type::Integer: return Value::Integer(*static_cast<const int32_t*>(slot));
        case Type::Int64: return Value::Int64(*static_cast<const int64_t*>(slot));
        case Type::Single: return Value::Single(*static_cast<const float*>(slot));
        case Type::Double: return Value::Double(*static_cast<const double*>(slot));
        case Type::Boolean: return Value::Boolean(*static_cast<const uint8_t*>(slot) != 0);
        case Type::Color: return Value::Color(*static_cast<const uint32_t*>(slot));
        case Type::String: {
            auto s = static_cast<HostString>(*static_cast<void* const*>(slot));
            return Value::String(adopt ? Str::Adopt(s) : Str::Retain(s));
        }
        case Type::Object: break;
    }
    return Value();
}

// The result slot of ffi_call widens small integers to ffi_arg.
Value LoadResult(const CParam& r, Slot& s) {
    if (r.kind == CParam::Value && !r.byRef && !r.type.isArray) {
        switch (r.type.type) {
            case Type::Integer: return Value::Integer(static_cast<int32_t>(s.widened));
            case Type::Boolean: return Value::Boolean(static_cast<uint8_t>(s.widened) != 0);
            case Type::Color: return Value::Color(static_cast<uint32_t>(s.widened));
            default: break;
        }
    }
    return Load(r, &s, true);
}

void StoreResult(const CParam& r, const Value& v, void* ret) {
    if (r.kind == CParam::Value && !r.byRef && !r.type.isArray) {
        Slot s{};
        switch (r.type.type) {
            case Type::Nil: return;
            case Type::Integer:
            case Type::Boolean:
            case Type::Color: {
                Store(r, v, s);
                ffi_arg w = r.type.type == Type::Integer ? static_cast<ffi_arg>(static_cast<int64_t>(s.i32))
                            : r.type.type == Type::Boolean ? static_cast<ffi_arg>(s.b)
                                                           : static_cast<ffi_arg>(s.u32);
                std::memcpy(ret, &w, sizeof w);
                return;
            }
            case Type::String:
                // The caller receives a new reference.
                if (v.type() == Type::String && !v.asStr().isNil()) {
                    Str copy = v.asStr();
                    *static_cast<void**>(ret) = copy.release();
                } else {
                    *static_cast<void**>(ret) = nullptr;
                }
                return;
            case Type::Object:
                if (v.type() == Type::Object) {
                    Obj copy = v.asObj();
                    *static_cast<void**>(ret) = copy.release();
                } else {
                    *static_cast<void**>(ret) = nullptr;
                }
                return;
            default:
                Store(r, v, s);
                std::memcpy(ret, &s, sizeof s);
                return;
        }
    }
    if (v.type() == Type::Object) {
        Obj copy = v.asObj();
        *static_cast<void**>(ret) = copy.release();
    } else {
        *static_cast<void**>(ret) = nullptr;
    }
}

bool HoldsReference(const CParam& p) {
    return p.kind == CParam::Value &&
           (p.type.isArray || p.type.type == Type::String || p.type.type == Type::Object);
}

struct ClosureData {
    std::shared_ptr<FfiSignature> sig;
    ClosureTarget target;
};

void ClosureEntry(ffi_cif*, void* ret, void** args, void* user) {
    auto* data = static_cast<ClosureData*>(user);
    const FfiSignature& sig = *data->sig;
    std::vector<Value> values;
    values.reserve(sig.params.size());
    for (size_t i = 0; i < sig.params.size(); ++i) {
        const CParam& p = sig.params[i];
        if (p.byRef) {
            void* target = *static_cast<void**>(args[i]);
            values.push_back(target ? Load(CParam::Of(p.type), target, false) : Value());
        } else {
            values.push_back(Load(p, args[i], false));
        }
    }
    Value result;
    try {
        result = data->target(values);
    } catch (HostException& e) {
        Runtime::Impl& impl = Runtime::current().impl();
        if (!impl.pending) impl.pending = std::make_unique<HostException>(e);
    } catch (std::exception& e) {
        Runtime::Impl& impl = Runtime::current().impl();
        if (!impl.pending) {
            Value ex = Runtime::current().newException("RuntimeException", e.what());
            impl.pending = std::make_unique<HostException>(ex, "RuntimeException", e.what());
        }
    }
    // ByRef arguments go back to the caller's variables.
    for (size_t i = 0; i < sig.params.size(); ++i) {
        const CParam& p = sig.params[i];
        if (!p.byRef) continue;
        void* target = *static_cast<void**>(args[i]);
        if (!target) continue;
        CParam plain = CParam::Of(p.type);
        if (HoldsReference(plain)) {
            void* old = *static_cast<void**>(target);
            void* fresh = nullptr;
            if (plain.type.type == Type::String && values[i].type() == Type::String) {
                Str s = values[i].asStr();
                fresh = s.release();
                ReleaseString(static_cast<HostString>(old));
            } else if (values[i].type() == Type::Object) {
                Obj o = values[i].asObj();
                fresh = o.release();
                ReleaseObject(static_cast<HostObject>(old));
            } else {
                if (plain.type.type == Type::String) ReleaseString(static_cast<HostString>(old));
                else ReleaseObject(static_cast<HostObject>(old));
            }
            *static_cast<void**>(target) = fresh;
        } else {
            Slot s{};
            try {
                Store(plain, values[i], s);
            } catch (...) {
            }
            std::memcpy(target, &s, FfiTypeOf(plain)->size);
        }
    }
    try {
        StoreResult(sig.result, result, ret);
    } catch (...) {
        // A result host code could not give (it raised) reaches the plug-in as zero.
        std::memset(ret, 0, sizeof(Slot));
    }
}

// On x86-64 (System V) a call whose parameters and result all travel in
// integer registers needs no libffi: up to six words go in the argument
// registers in order, a narrower value in the low bits of its zero-filled
// word, and the result comes back in one register whose low bits the result
// type says how to read. A callee ignores registers past its parameters.
#if defined(__x86_64__) && !defined(_WIN32)
constexpr size_t kDirectWords = 6;

bool InRegisters(const CParam& p) {
    if (p.kind == CParam::IntPtr || p.byRef || p.type.isArray) return true;
    return p.type.type != Type::Single && p.type.type != Type::Double;
}

bool DirectCallable(const FfiSignature& sig) {
    if (sig.params.size() > kDirectWords || !InRegisters(sig.result)) return false;
    for (const auto& p : sig.params)
        if (!InRegisters(p)) return false;
    return true;
}

using WordFunction = uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t);

#if defined(__clang__)
__attribute__((no_sanitize("function")))  // the callee's own type is not this one, by design
#endif
ffi_arg CallDirect(void* fn, const Slot* slots, size_t n) {
    uint64_t w[kDirectWords] = {};
    for (size_t i = 0; i < n; ++i) std::memcpy(&w[i], &slots[i], sizeof w[i]);
    return reinterpret_cast<WordFunction>(fn)(w[0], w[1], w[2], w[3], w[4], w[5]);
}
#else
bool DirectCallable(const FfiSignature&) { return false; }
ffi_arg CallDirect(void*, const Slot*, size_t) { return 0; }
#endif

}  // namespace

std::shared_ptr<FfiSignature> MakeSignature(std::vector<CParam> params, CParam result) {
    auto sig = std::make_shared<FfiSignature>();
    sig->params = std::move(params);
    sig->result = std::move(result);
    for (const auto& p : sig->params) sig->argTypes.push_back(FfiTypeOf(p));
    sig->ok = ffi_prep_cif(&sig->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(sig->argTypes.size()),
                           FfiTypeOf(sig->result), sig->argTypes.data()) == FFI_OK;
    if (!sig->ok) throw CallError("cannot prepare a call");
    sig->direct = DirectCallable(*sig);
    return sig;
}

std::vector<CParam> ParamsOf(const Declaration& d, bool withSelf) {
    std::vector<CParam> ps;
    if (withSelf) ps.push_back(CParam::Self());
    for (const auto& p : d.params) ps.push_back(CParam::Of(p.type, p.byRef));
    return ps;
}

CParam ResultOf(const Declaration& d) { return CParam::Of(d.result); }

Value CallC(Runtime::Impl& impl, void* fn, FfiSignature& sig, const Value* self, std::vector<Value>& values) {
    if (!fn) throw CallError("no function");
    const size_t first = self ? 1 : 0;
    const size_t n = sig.params.size();
    if (values.size() + first != n) throw CallError("wrong argument count");
    // Most calls have a few arguments: their slots live on the stack.
    constexpr size_t kInline = 12;
    Slot inlineSlots[kInline], inlineRefs[kInline];
    void* inlineArgs[kInline];
    std::vector<Slot> heapSlots, heapRefs;
    std::vector<void*> heapArgs;
    Slot* slots = inlineSlots;
    Slot* refSlots = inlineRefs;
    void** argp = inlineArgs;
    if (n > kInline) {
        heapSlots.resize(n);
        heapRefs.resize(n);
        heapArgs.resize(n);
        slots = heapSlots.data();
        refSlots = heapRefs.data();
        argp = heapArgs.data();
    }
    auto valueAt = [&](size_t i) -> const Value& { return (self && i == 0) ? *self : values[i - first]; };
    for (size_t i = 0; i < n; ++i) {
        const CParam& p = sig.params[i];
        slots[i] = Slot{};
        if (p.byRef) {
            CParam plain = CParam::Of(p.type);
            refSlots[i] = Slot{};
            Store(plain, valueAt(i), refSlots[i]);
            // The callee may replace a string or object: it gets its own reference.
            if (plain.type.type == Type::String) RetainString(static_cast<HostString>(refSlots[i].p));
            else if (HoldsReference(plain)) RetainObject(static_cast<HostObject>(refSlots[i].p));
            slots[i].p = &refSlots[i];
        } else {
            Store(p, valueAt(i), slots[i]);
        }
        argp[i] = &slots[i];
    }
    Slot ret{};
    if (sig.direct)
        ret.widened = CallDirect(fn, slots, n);
    else
        ffi_call(&sig.cif, FFI_FN(fn), &ret, argp);
    for (size_t i = first; i < n; ++i) {
        const CParam& p = sig.params[i];
        if (p.byRef) values[i - first] = Load(CParam::Of(p.type), &refSlots[i], true);
    }
    Value result = LoadResult(sig.result, ret);
    ThrowPending(impl);
    return result;
}

void* MakeClosure(std::shared_ptr<FfiSignature> sig, ClosureTarget target) {
    void* code = nullptr;
    auto* closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (!closure) return nullptr;
    // Handed-out addresses stay valid for the process, so their data is kept.
    static std::mutex keptLock;
    static std::vector<std::unique_ptr<ClosureData>> kept;
    auto data = std::make_unique<ClosureData>(ClosureData{std::move(sig), std::move(target)});
    if (ffi_prep_closure_loc(closure, &data->sig->cif, ClosureEntry, data.get(), code) != FFI_OK) {
        ffi_closure_free(closure);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(keptLock);
    kept.push_back(std::move(data));
    return code;
}

void ThrowPending(Runtime::Impl& impl) {
    if (!impl.pending) return;
    HostException e = *impl.pending;
    impl.pending.reset();
    throw e;
}

}  // namespace rbhost
