// Host values: what host code and the host's C++ API pass around.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "rbsdk/values.h"

namespace rbhost {

// A held reference to a host string (null for nil).
class Str {
public:
    Str() = default;
    static Str Adopt(HostString s) { Str r; r.s_ = s; return r; }  // takes over a reference
    static Str Retain(HostString s);                                  // takes a new reference
    static Str Make(std::string_view bytes, uint32_t encoding);      // never nil
    // Nil needs no call: values that hold no string pass and die for free.
    Str(const Str& o) : s_(o.s_) { if (s_) retain(); }
    Str(Str&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Str& operator=(Str o) noexcept { std::swap(s_, o.s_); return *this; }
    ~Str() { if (s_) release_(); }

    HostString get() const { return s_; }
    HostString release() { return std::exchange(s_, nullptr); }
    bool isNil() const { return s_ == nullptr; }
    std::string_view bytes() const;  // "" for nil
    uint32_t encoding() const;       // 0xFFFF for nil

private:
    void retain();
    void release_();
    HostString s_ = nullptr;
};

// A held reference to a host object (null for nil).
class Obj {
public:
    Obj() = default;
    static Obj Adopt(HostObject o) { Obj r; r.o_ = o; return r; }
    static Obj Retain(HostObject o);
    Obj(const Obj& o) : o_(o.o_) { if (o_) retain(); }
    Obj(Obj&& o) noexcept : o_(std::exchange(o.o_, nullptr)) {}
    Obj& operator=(Obj o) noexcept { std::swap(o_, o.o_); return *this; }
    ~Obj() { if (o_) release_(); }

    HostObject get() const { return o_; }
    HostObject release() { return std::exchange(o_, nullptr); }
    bool isNil() const { return o_ == nullptr; }

private:
    void retain();
    void release_();
    HostObject o_ = nullptr;
};

enum class Type : uint8_t { Nil, Integer, Int64, Single, Double, Boolean, Color, String, Object };
const char* TypeName(Type t);

class Value {
public:
    Value() = default;  // Nil
    static Value Integer(int32_t v) { Value r; r.type_ = Type::Integer; r.u_.i = v; return r; }
    static Value Int64(int64_t v) { Value r; r.type_ = Type::Int64; r.u_.i = v; return r; }
    static Value Single(float v) { Value r; r.type_ = Type::Single; r.u_.d = v; return r; }
    static Value Double(double v) { Value r; r.type_ = Type::Double; r.u_.d = v; return r; }
    static Value Boolean(bool v) { Value r; r.type_ = Type::Boolean; r.u_.i = v; return r; }
    static Value Color(uint32_t v) { Value r; r.type_ = Type::Color; r.u_.i = v; return r; }
    // A string value; a nil Str gives a String-typed value that reads as "".
    static Value String(Str s) { Value r; r.type_ = Type::String; new (&r.u_.s) Str(std::move(s)); return r; }
    static Value Text(std::string_view utf8);  // UTF-8 text
    static Value Bytes(std::string_view bytes, uint32_t encoding = rbsdk::kEncodingRawBytes);
    static Value Object(Obj o);  // nil object gives Nil

    // One word beside the type: a number, or the string or object it holds.
    Value(const Value& o) : type_(o.type_) { copyFrom(o); }
    Value(Value&& o) noexcept : type_(o.type_) { takeFrom(o); }
    Value& operator=(const Value& o) {
        if (!holds() && !o.holds()) {
            type_ = o.type_;
            u_.bits = o.u_.bits;
        } else if (this != &o) {
            Value keep(std::move(*this));  // released after the copy: o may live inside it
            destroy();
            type_ = o.type_;
            copyFrom(o);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (!holds() && !o.holds()) {
            type_ = o.type_;
            u_.bits = o.u_.bits;
        } else if (this != &o) {
            Value keep(std::move(*this));
            destroy();
            type_ = o.type_;
            takeFrom(o);
        }
        return *this;
    }
    ~Value() { destroy(); }

    Type type() const { return type_; }
    bool isNil() const { return type_ == Type::Nil; }
    bool isNumber() const;

    // Numeric views (conversions between numeric types; 0 for others).
    // Integers read inline: the interpreter's loops read little else.
    int32_t asInteger() const { return type_ == Type::Integer ? static_cast<int32_t>(u_.i) : asIntegerOther(); }
    int64_t asInt64() const { return type_ == Type::Integer || type_ == Type::Int64 ? u_.i : asInt64Other(); }
    double asDouble() const;
    bool asBoolean() const { return integral() && u_.i != 0; }
    uint32_t asColor() const { return integral() ? static_cast<uint32_t>(u_.i) : 0; }
    const Str& asStr() const { return type_ == Type::String ? u_.s : kNilStr; }
    std::string_view bytes() const { return asStr().bytes(); }
    const Obj& asObj() const { return type_ == Type::Object ? u_.o : kNilObj; }
    HostObject object() const { return type_ == Type::Object ? u_.o.get() : nullptr; }

private:
    static const Str kNilStr;
    static const Obj kNilObj;
    bool integral() const {
        return type_ == Type::Integer || type_ == Type::Int64 || type_ == Type::Boolean || type_ == Type::Color;
    }
    // Numbers copy as a word; only a string or an object (the last two types) has a count to keep.
    bool holds() const { return type_ >= Type::String; }
    void copyFrom(const Value& o) {
        if (holds()) copyHeld(o);
        else u_.bits = o.u_.bits;
    }
    // A moved-from string or object keeps its type with nothing in it (it reads as "" or Nil).
    void takeFrom(Value& o) noexcept {
        u_.bits = o.u_.bits;
        if (holds()) o.u_.bits = 0;
    }
    void destroy() {
        if (holds()) destroyHeld();
    }
    void copyHeld(const Value& o);
    void destroyHeld();
    int32_t asIntegerOther() const;
    int64_t asInt64Other() const;
    Type type_ = Type::Nil;
    union Word {
        Word() : bits(0) {}
        ~Word() {}
        uint64_t bits;
        int64_t i;
        double d;
        Str s;
        Obj o;
    } u_;
};

}  // namespace rbhost
