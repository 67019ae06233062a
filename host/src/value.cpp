#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "internal.h"

namespace rbhost {

Str Str::Retain(HostString s) {
    RetainString(s);
    return Adopt(s);
}

Str Str::Make(std::string_view bytes, uint32_t encoding) {
    // A host string's length is 32 bits: longer text must fail, never
    // become an empty string.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("string longer than 2 GiB");
    HostString s = NewHostString(bytes.data(), static_cast<int32_t>(bytes.size()), encoding);
    if (!s) throw std::bad_alloc();
    return Adopt(s);
}

void Str::retain() { RetainString(s_); }
void Str::release_() { ReleaseString(s_); }

std::string_view Str::bytes() const {
    if (!s_ || s_->length <= 0) return {};
    return {reinterpret_cast<const char*>(s_->buffer) + 1, static_cast<size_t>(s_->length)};
}

uint32_t Str::encoding() const { return s_ ? s_->encoding : rbsdk::kEncodingRawBytes; }

Obj Obj::Retain(HostObject o) {
    RetainObject(o);
    return Adopt(o);
}
void Obj::retain() { RetainObject(o_); }
void Obj::release_() { ReleaseObject(o_); }

const char* TypeName(Type t) {
    switch (t) {
        case Type::Nil: return "Nil";
        case Type::Integer: return "Integer";
        case Type::Int64: return "Int64";
        case Type::Single: return "Single";
        case Type::Double: return "Double";
        case Type::Boolean: return "Boolean";
        case Type::Color: return "Color";
        case Type::String: return "String";
        case Type::Object: return "Object";
    }
    return "?";
}

Value Value::Text(std::string_view utf8) { return String(Str::Make(utf8, rbsdk::kEncodingUTF8)); }

Value Value::Bytes(std::string_view bytes, uint32_t encoding) {
    return String(Str::Make(bytes, encoding));
}

Value Value::Object(Obj o) {
    Value r;
    if (o.isNil()) return r;
    r.type_ = Type::Object;
    new (&r.u_.o) Obj(std::move(o));
    return r;
}

bool Value::isNumber() const {
    return type_ == Type::Integer || type_ == Type::Int64 || type_ == Type::Single ||
           type_ == Type::Double || type_ == Type::Color;
}

int32_t Value::asIntegerOther() const {
    // A Double saturates at the Integer's limits, as at Int64's; whole
    // numbers keep their low 32 bits.
    if (type_ == Type::Double || type_ == Type::Single) {
        if (std::isnan(u_.d)) return 0;
        if (u_.d >= 2147483647.0) return INT32_MAX;
        if (u_.d <= -2147483648.0) return INT32_MIN;
        return static_cast<int32_t>(u_.d);
    }
    return static_cast<int32_t>(asInt64());
}

int64_t Value::asInt64Other() const {
    switch (type_) {
        case Type::Single:
        case Type::Double:
            if (std::isnan(u_.d)) return 0;
            if (u_.d >= 9.2e18) return INT64_MAX;
            if (u_.d <= -9.2e18) return INT64_MIN;
            return static_cast<int64_t>(u_.d);
        case Type::Integer:
        case Type::Int64:
        case Type::Boolean:
        case Type::Color: return u_.i;
        default: return 0;
    }
}

const Str Value::kNilStr;
static_assert(sizeof(Str) == sizeof(uint64_t) && sizeof(Obj) == sizeof(uint64_t), "a value's word holds one pointer");

void Value::copyHeld(const Value& o) {
    if (type_ == Type::String) new (&u_.s) Str(o.u_.s);
    else new (&u_.o) Obj(o.u_.o);
}

void Value::destroyHeld() {
    if (type_ == Type::String) u_.s.~Str();
    else u_.o.~Obj();
}
const Obj Value::kNilObj;

double Value::asDouble() const {
    switch (type_) {
        case Type::Single:
        case Type::Double: return u_.d;
        case Type::Integer:
        case Type::Int64:
        case Type::Boolean:
        case Type::Color: return static_cast<double>(u_.i);
        default: return 0;
    }
}

}  // namespace rbhost
