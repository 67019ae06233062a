// Executable code: what the binder makes of the syntax tree. Names are
// already resolved to slots, built-ins, script functions or runtime calls.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rbhost/runtime.h"
#include "rbhost/value.h"
#include "source_error.h"

namespace rblang {

using rbhost::Value;
class Interp;
struct ScriptClass;

// The sized and unsigned integer types. Their values travel as the host's
// Integer (8 and 16 bits) or Int64 (UInt32, UInt64: the 64 bits as they are);
// a slot of one of these types wraps what it is given.
enum class IntKind : uint8_t { None, Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, UInt64 };

// A type the interpreter checks values against.
struct TypeSpec {
    rbhost::Type type = rbhost::Type::Nil;  // Nil: any value (no declared type)
    IntKind kind = IntKind::None;           // set for Int8, Int16 and the unsigned types
    mutable const void* fits = nullptr;     // a class key known to be a className (a memo)
    std::string className;                  // objects: class or interface; "" = any object
    bool isArray = false;
    bool any() const { return type == rbhost::Type::Nil && !isArray; }
    TypeSpec element() const {
        TypeSpec t = *this;
        t.isArray = false;
        return t;
    }
    std::string text() const;  // as written in declarations
};

// An array of the program: a host array (what plug-ins read with
// RuntimeUBound and friends) with its element type.
struct ArrayData {
    TypeSpec element;
    Value host;                           // the host array object
    std::vector<Value>* items = nullptr;  // its items, owned by `host`
};
using ArrayRef = std::shared_ptr<ArrayData>;

// A variable: a value, or an array when its type is an array type.
struct Slot {
    Value v;
    ArrayRef arr;
};

struct Code {
    explicit Code(Pos p) : pos(p) {}
    virtual ~Code() = default;
    Pos pos;
    bool isArray = false;  // evaluate with evalArray
    std::string klass;     // the class an object value is declared as; "" when not known
    IntKind kind = IntKind::None;  // a sized or unsigned integer type the value is declared as
    rbhost::Type vtype = rbhost::Type::Nil;  // the value type it is known to have (Nil: not known)
    bool noValue = false;  // a call of a Sub: only a statement may make it
    virtual Value eval(Interp& in) = 0;
    // The value without a Value when it is an Integer: true with `out` set, or
    // false with the value (of any type) in `other`. Evaluates once either way.
    virtual bool evalInt(Interp& in, int32_t& out, Value& other);
    // A condition: the Boolean it gives (TypeMismatchException for anything else).
    virtual bool test(Interp& in);
    virtual ArrayRef evalArray(Interp& in);
    // Where a variable keeps its value or array, for a read that copies only
    // what it needs; null when the code is not a plain variable.
    virtual const Value* peek(Interp&) { return nullptr; }
    virtual ArrayData* peekArray(Interp&) { return nullptr; }
    virtual bool assignable() const { return false; }
    virtual void assign(Interp& in, Value v);
    virtual void assignArray(Interp& in, ArrayRef a);
    // True when a call may hand back a replaced value (variables, elements).
    virtual bool takesByRef() const { return false; }
};
using CodePtr = std::unique_ptr<Code>;

enum class Flow : uint8_t { Normal, Exit, Continue, Return };

struct Action {
    explicit Action(Pos p) : pos(p) {}
    virtual ~Action() = default;
    Pos pos;
    virtual Flow exec(Interp& in) = 0;
};
using ActionPtr = std::unique_ptr<Action>;
using Actions = std::vector<ActionPtr>;

struct ParamInfo {
    std::string name;
    TypeSpec type;
    bool byRef = false;
    bool paramArray = false;  // takes the remaining arguments as an array
    bool assigns = false;     // the value of `x.Name(args) = value`
    CodePtr defaultValue;  // null when required
    std::string defaultText;
};

// A Sub, Function, method, constructor or event handler of the program.
struct FunctionCode {
    std::string name, lower;
    Pos pos;
    std::vector<ParamInfo> params;
    TypeSpec result;
    bool hasResult = false;
    bool isEvent = false;
    bool isShared = false;
    ScriptClass* owner = nullptr;  // methods and events
    int slotCount = 0;
    Actions body;
    size_t requiredCount() const;
    std::string declaration() const;  // "Name(a as Integer) as String"
};

struct PropertyInfo {
    std::string name;
    TypeSpec type;
    CodePtr init;  // null: the type's default
    bool isShared = false;
    int sharedSlot = -1;  // global slot of a shared property
};

struct ScriptClass {
    std::string name, lower;
    Pos pos;
    ScriptClass* super = nullptr;  // a script superclass
    std::string hostSuper;         // the first non-script ancestor ("" for Object)
    std::vector<std::string> interfaces;
    std::vector<PropertyInfo> properties;  // in declaration order
    std::unordered_map<std::string, size_t> propertyIndex;
    std::unordered_map<std::string, std::vector<FunctionCode*>> methods;  // by lower name
    std::vector<FunctionCode*> constructors;
    std::unordered_map<std::string, Value> constants;
    std::vector<std::unique_ptr<FunctionCode>> owned;

    const PropertyInfo* findProperty(const std::string& lower) const;
    const std::vector<FunctionCode*>* findMethods(const std::string& lower) const;
    const Value* findConstant(const std::string& lower) const;
    bool implements(const std::string& lowerInterface) const;
    bool hasHostBase() const;  // some ancestor is a host or plug-in class
};

}  // namespace rblang
