// Reading and writing properties: script fields, built-in accessors, the
// standard accessor on instance data, and plug-in accessors by param.
#include <cstring>

#include "ffi_call.h"
#include "internal.h"

namespace rbhost {
namespace {

const PropertyInfo* FindProperty(ClassInfo* cls, std::string_view name) {
    for (ClassInfo* c = cls; c; c = c->super)
        for (const auto& p : c->properties)
            if (EqualsNoCase(p.name, name)) return &p;
    return nullptr;
}

char* FieldAddress(HostObject o, const PropertyInfo& p) {
    return InstanceBase(o) + p.owner->dataOffset + p.def->param;
}

bool FieldInside(const PropertyInfo& p, size_t size) {
    return p.def->param >= 0 && static_cast<size_t>(p.def->param) + size <= p.owner->dataSize;
}

size_t FieldSize(const TypeRef& t) {
    if (t.isArray) return sizeof(void*);
    switch (t.type) {
        case Type::Integer:
        case Type::Color:
        case Type::Single: return 4;
        case Type::Int64:
        case Type::Double: return 8;
        case Type::Boolean: return 1;
        default: return sizeof(void*);
    }
}

Value ReadField(const PropertyInfo& p, HostObject o) {
    if (!FieldInside(p, FieldSize(p.type))) throw CallError("property " + p.name + " lies outside the instance data");
    const char* a = FieldAddress(o, p);
    const TypeRef& t = p.type;
    if (t.isArray || t.type == Type::Object) {
        HostObject v;
        std::memcpy(&v, a, sizeof v);
        return Value::Object(Obj::Retain(v));
    }
    switch (t.type) {
        case Type::Integer: { int32_t v; std::memcpy(&v, a, 4); return Value::Integer(v); }
        case Type::Color: { uint32_t v; std::memcpy(&v, a, 4); return Value::Color(v); }
        case Type::Single: { float v; std::memcpy(&v, a, 4); return Value::Single(v); }
        case Type::Int64: { int64_t v; std::memcpy(&v, a, 8); return Value::Int64(v); }
        case Type::Double: { double v; std::memcpy(&v, a, 8); return Value::Double(v); }
        case Type::Boolean: return Value::Boolean(*a != 0);
        case Type::String: { HostString v; std::memcpy(&v, a, sizeof v); return Value::String(Str::Retain(v)); }
        default: return Value();
    }
}

[[noreturn]] void Mismatch(const PropertyInfo& p, const Value& v) {
    Runtime::current().raise("TypeMismatchException", std::string("a ") + TypeName(v.type()) +
                                                           " cannot be assigned to " + p.name);
}

void WriteField(const PropertyInfo& p, HostObject o, const Value& v) {
    if (!FieldInside(p, FieldSize(p.type))) throw CallError("property " + p.name + " lies outside the instance data");
    char* a = FieldAddress(o, p);
    const TypeRef& t = p.type;
    if (t.isArray || t.type == Type::Object) {
        if (!v.isNil() && v.type() != Type::Object) Mismatch(p, v);
        HostObject old;
        std::memcpy(&old, a, sizeof old);
        HostObject fresh = v.object();
        RetainObject(fresh);
        std::memcpy(a, &fresh, sizeof fresh);
        ReleaseObject(old);
        return;
    }
    if (t.type == Type::String) {
        if (!v.isNil() && v.type() != Type::String) Mismatch(p, v);
        HostString old;
        std::memcpy(&old, a, sizeof old);
        HostString fresh = v.isNil() ? nullptr : v.asStr().get();
        RetainString(fresh);
        std::memcpy(a, &fresh, sizeof fresh);
        ReleaseString(old);
        return;
    }
    if (t.type == Type::Boolean ? v.type() != Type::Boolean : !v.isNumber()) Mismatch(p, v);
    switch (t.type) {
        case Type::Integer: { int32_t x = v.asInteger(); std::memcpy(a, &x, 4); break; }
        case Type::Color: { uint32_t x = static_cast<uint32_t>(v.asInt64()); std::memcpy(a, &x, 4); break; }
        case Type::Single: { float x = static_cast<float>(v.asDouble()); std::memcpy(a, &x, 4); break; }
        case Type::Int64: { int64_t x = v.asInt64(); std::memcpy(a, &x, 8); break; }
        case Type::Double: { double x = v.asDouble(); std::memcpy(a, &x, 8); break; }
        case Type::Boolean: *a = v.asBoolean() ? 1 : 0; break;
        default: break;
    }
}

Value CoerceForField(const TypeRef& t, Value v, const std::string& name) {
    if (t.isArray || t.type == Type::Object) {
        if (!v.isNil() && v.type() != Type::Object)
            Runtime::current().raise("TypeMismatchException", "a " + std::string(TypeName(v.type())) + " cannot be assigned to " + name);
        return v;
    }
    switch (t.type) {
        case Type::String:
            if (v.isNil()) return Value::String(Str());
            if (v.type() != Type::String) break;
            return v;
        case Type::Boolean:
            if (v.type() != Type::Boolean) break;
            return v;
        case Type::Integer: if (v.isNumber()) return Value::Integer(v.asInteger()); break;
        case Type::Int64: if (v.isNumber()) return Value::Int64(v.asInt64()); break;
        case Type::Single: if (v.isNumber()) return Value::Single(static_cast<float>(v.asDouble())); break;
        case Type::Double: if (v.isNumber()) return Value::Double(v.asDouble()); break;
        case Type::Color: if (v.isNumber()) return Value::Color(static_cast<uint32_t>(v.asInt64())); break;
        default: return v;
    }
    Runtime::current().raise("TypeMismatchException", "a " + std::string(TypeName(v.type())) + " cannot be assigned to " + name);
}

}  // namespace

Value Runtime::getProperty(const Value& self, std::string_view name) {
    if (self.type() != Type::Object) raise("NilObjectException", "property " + std::string(name) + " read on Nil");
    HostObject o = self.object();
    const PropertyInfo* p = FindProperty(o->cls, name);
    if (!p) {
        // A method without arguments reads like a property.
        std::vector<Value> none;
        return callMethod(self, name, none);
    }
    if (p->scriptSlot >= 0) return o->fields[p->scriptSlot];
    if (p->get) return p->get(self);
    if (!p->def || !p->def->getter) throw CallError("property " + p->name + " cannot be read");
    if (rbsdk::IsStandardAccessor(p->def->getter)) return ReadField(*p, o);
    if (!p->getCif) p->getCif = MakeSignature({CParam::Self(), CParam::Param()}, CParam::Of(p->type));
    std::vector<Value> args{Value::Int64(p->def->param)};
    return CallC(*impl_, p->def->getter, *p->getCif, &self, args);
}

void Runtime::setProperty(const Value& self, std::string_view name, Value value) {
    if (self.type() != Type::Object) raise("NilObjectException", "property " + std::string(name) + " assigned on Nil");
    HostObject o = self.object();
    const PropertyInfo* p = FindProperty(o->cls, name);
    if (!p) {
        std::vector<Value> none;
        callSetter(self, name, none, std::move(value));
        return;
    }
    if (p->scriptSlot >= 0) {
        o->fields[p->scriptSlot] = CoerceForField(p->type, std::move(value), p->name);
        return;
    }
    if (p->set) {
        p->set(self, std::move(value));
        return;
    }
    if (!p->def || !p->def->setter) throw CallError("property " + p->name + " is read-only");
    if (rbsdk::IsStandardAccessor(p->def->setter)) {
        WriteField(*p, o, value);
        return;
    }
    if (!p->setCif)
        p->setCif = MakeSignature({CParam::Self(), CParam::Param(), CParam::Of(p->type)}, CParam());
    std::vector<Value> args{Value::Int64(p->def->param), std::move(value)};
    CallC(*impl_, p->def->setter, *p->setCif, &self, args);
}

}  // namespace rbhost
