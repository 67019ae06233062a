// Executable expressions.
#pragma once
#include <string>
#include <vector>

#include "ast.h"
#include "builtin_functions.h"
#include "code.h"

namespace rblang {

struct ConstCode : Code {
    ConstCode(Pos p, Value v) : Code(p), value(std::move(v)) { vtype = value.type(); }
    Value value;
    bool pattern32 = false;  // &hFFFFFFFF: a 32-bit pattern, 4294967295 where a wider or unsigned type takes it
    // Text is copied: a plug-in may change a string it is given in place
    // (ClearStringContentZPX), and a literal must stay what the program says.
    Value eval(Interp&) override {
        if (value.type() == rbhost::Type::String && !value.asStr().isNil())
            return Value::String(rbhost::Str::Make(value.bytes(), value.asStr().encoding()));
        return value;
    }
    bool evalInt(Interp& in, int32_t& out, Value& other) override {
        if (value.type() == rbhost::Type::Integer) {
            out = static_cast<int32_t>(value.asInteger());
            return true;
        }
        other = eval(in);
        return false;
    }
};

struct LocalCode : Code {
    LocalCode(Pos p, int s, TypeSpec t) : Code(p), slot(s), type(std::move(t)) { isArray = type.isArray; }
    int slot;
    TypeSpec type;
    Value eval(Interp& in) override;
    bool evalInt(Interp& in, int32_t& out, Value& other) override;
    const Value* peek(Interp& in) override;
    ArrayData* peekArray(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
    void assignArray(Interp& in, ArrayRef a) override;
    bool takesByRef() const override { return !isArray; }
};

struct GlobalCode : Code {
    GlobalCode(Pos p, int s, TypeSpec t) : Code(p), slot(s), type(std::move(t)) { isArray = type.isArray; }
    int slot;
    TypeSpec type;
    Value eval(Interp& in) override;
    bool evalInt(Interp& in, int32_t& out, Value& other) override;
    const Value* peek(Interp& in) override;
    ArrayData* peekArray(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
    void assignArray(Interp& in, ArrayRef a) override;
    bool takesByRef() const override { return !isArray; }
};

struct MeCode : Code {
    using Code::Code;
    Value eval(Interp& in) override;
    const Value* peek(Interp& in) override;
};

struct UnaryCode : Code {
    UnaryCode(Pos p, Op o, CodePtr e) : Code(p), op(o), operand(std::move(e)) {}
    Op op;
    CodePtr operand;
    Value eval(Interp& in) override;
};

struct BinaryCode : Code {
    BinaryCode(Pos p, Op o, CodePtr a, CodePtr b) : Code(p), op(o), left(std::move(a)), right(std::move(b)) {}
    Op op;
    CodePtr left, right;
    Value eval(Interp& in) override;
    Value pair(Interp& in, const Value& a, const Value& b);  // both sides worked out (not And, Or, Xor)
};

bool TestValue(Interp& in, const Value& v);  // Truth, for the inline tests below

// One operator fixed when the program is bound: two Integers need no dispatch on it.
template <Op O>
struct IntBinaryCode : BinaryCode {
    IntBinaryCode(Pos p, CodePtr a, CodePtr b) : BinaryCode(p, O, std::move(a), std::move(b)) {
        lf = FormOf(left.get(), li, la);
        rf = FormOf(right.get(), ri, ra);
    }
    // How an operand is read: a variable, an Integer literal or an element a(k)
    // of an array variable at a local k inline, anything else by its node.
    enum class Form : uint8_t { Node, Local, Global, Const, LocalElement, GlobalElement };
    Form lf, rf;
    int32_t li = 0, ri = 0;  // the slot, the literal's value, or the index's slot
    int32_t la = 0, ra = 0;  // the array's slot
    static Form FormOf(Code* c, int32_t& n, int32_t& arr);
    static Form SimpleForm(Code* c, int32_t& n) {
        if (auto* l = dynamic_cast<LocalCode*>(c); l && !l->isArray) return n = l->slot, Form::Local;
        if (auto* g = dynamic_cast<GlobalCode*>(c); g && !g->isArray) return n = g->slot, Form::Global;
        if (auto* k = dynamic_cast<ConstCode*>(c); k && k->value.type() == rbhost::Type::Integer) return n = k->value.asInteger(), Form::Const;
        return Form::Node;
    }
    static bool Read(const Value& v, int32_t& out, Value& other) {
        if (v.type() == rbhost::Type::Integer) {
            out = v.asInteger();
            return true;
        }
        other = v;
        return false;
    }
    static bool Operand(Interp& in, Form f, int32_t n, int32_t arr, Code* c, int32_t& out, Value& other);
    // Both sides as Integers when they are: no Value made for either.
    static constexpr bool kCompare = O == Op::Eq || O == Op::Ne || O == Op::Lt || O == Op::Le || O == Op::Gt || O == Op::Ge;
    // x O y for two Integers; false where the general path decides (Mod and \ by 0 and -1).
    static bool IntOp(int32_t x, int32_t y, int32_t& r) {
        auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
        if constexpr (O == Op::Add) r = wrap(int64_t{x} + y);
        if constexpr (O == Op::Sub) r = wrap(int64_t{x} - y);
        if constexpr (O == Op::Mul) r = wrap(int64_t{x} * y);
        if constexpr (O == Op::Mod) {
            if (y == 0 || y == -1) return false;
            r = x % y;
        }
        if constexpr (O == Op::IntDiv) {
            if (y == 0 || y == -1) return false;
            r = x / y;
        }
        if constexpr (O == Op::Eq) r = x == y;
        if constexpr (O == Op::Ne) r = x != y;
        if constexpr (O == Op::Lt) r = x < y;
        if constexpr (O == Op::Le) r = x <= y;
        if constexpr (O == Op::Gt) r = x > y;
        if constexpr (O == Op::Ge) r = x >= y;
        return true;
    }
    Value slow(Interp& in, bool ia, int32_t x, Value& a, bool ib, int32_t y, Value& b) {
        if (ia) a = Value::Integer(x);
        if (ib) b = Value::Integer(y);
        return pair(in, a, b);
    }
    Value eval(Interp& in) override {
        int32_t x, y, r;
        Value a, b;
        bool ia = Operand(in, lf, li, la, left.get(), x, a);
        bool ib = Operand(in, rf, ri, ra, right.get(), y, b);
        if (ia && ib && IntOp(x, y, r)) {
            if constexpr (kCompare) return Value::Boolean(r != 0);
            else return Value::Integer(r);
        }
        return slow(in, ia, x, a, ib, y, b);
    }
    bool evalInt(Interp& in, int32_t& out, Value& other) override {
        if constexpr (kCompare) {
            other = eval(in);
            return false;
        } else {
            int32_t x, y;
            Value a, b;
            bool ia = Operand(in, lf, li, la, left.get(), x, a);
            bool ib = Operand(in, rf, ri, ra, right.get(), y, b);
            if (ia && ib && IntOp(x, y, out)) return true;
            other = slow(in, ia, x, a, ib, y, b);
            return false;
        }
    }
    bool test(Interp& in) override {
        if constexpr (kCompare) {
            int32_t x, y, r;
            Value a, b;
            bool ia = Operand(in, lf, li, la, left.get(), x, a);
            bool ib = Operand(in, rf, ri, ra, right.get(), y, b);
            if (ia && ib && IntOp(x, y, r)) return r != 0;
            return TestValue(in, slow(in, ia, x, a, ib, y, b));
        }
        return TestValue(in, eval(in));
    }
};
// A BinaryCode for op, fixed to it where it has an Integer form.
CodePtr MakeBinary(Pos p, Op op, CodePtr a, CodePtr b);

struct BuiltinCode;
// a + b + c ... where some part is text: text parts of one encoding become one
// string at once (literals read in place), anything else adds pair by pair as
// BinaryCode does, in the same order.
struct ConcatCode : Code {
    using Code::Code;
    std::vector<CodePtr> parts;
    std::vector<const Value*> literal;  // a part's text when it is a String literal, else null
    std::vector<std::pair<const std::string*, uint32_t>> literalText;  // a non-empty literal's bytes and encoding
    std::vector<std::unique_ptr<std::string>> literalBytes;
    std::vector<BuiltinCode*> number;   // a part that is Str(n), else null: an Integer's digits go in directly
    void add(CodePtr part);
    Value eval(Interp& in) override;
};

struct IsACode : Code {
    IsACode(Pos p, CodePtr e, std::string c) : Code(p), operand(std::move(e)), className(std::move(c)) {}
    CodePtr operand;
    std::string className;
    Value eval(Interp& in) override;
};

// a(i) on an array
struct IndexCode : Code {
    IndexCode(Pos p, CodePtr a, CodePtr i) : Code(p), array(std::move(a)), index(std::move(i)) {
        if (auto* l = dynamic_cast<LocalCode*>(array.get())) local = l->slot;
        else if (auto* g = dynamic_cast<GlobalCode*>(array.get())) global = g->slot;
        isVar = local >= 0 || global >= 0 || dynamic_cast<MeCode*>(array.get());
        if (auto* l = dynamic_cast<LocalCode*>(index.get()); l && !l->isArray) indexLocal = l->slot;
    }
    int indexLocal = -1;  // the index is this local variable
    struct MemberCode* member = nullptr;  // the array is a property (set when first read)
    bool memberKnown = false;
    int readHeld(Interp& in, int32_t* asInt, Value& out);
    // The index: true with an Integer in k, else false with its value in i.
    bool indexInt(Interp& in, int32_t& k, Value& i) const;
    CodePtr array, index;
    int local = -1, global = -1;  // the slot of the variable holding the array
    bool isVar = false;           // the array is a plain variable (or Me)
    ArrayData* varArray(Interp& in) const;
    // a(i) = v with the index worked out; the array is a plain variable.
    void assignAt(Interp& in, Value v, const Value& i);
    Value eval(Interp& in) override;
    bool evalInt(Interp& in, int32_t& out, Value& other) override;
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
    bool takesByRef() const override { return true; }
    // The element, valid while `holder` keeps its array.
    Value& element(Interp& in, ArrayRef& holder);
    Value& element(Interp& in, ArrayRef& holder, const Value* index);  // index already worked out
};

// Arguments of a call into the runtime: ByRef results come back into the
// variables and elements that were passed.
struct RuntimeArgs {
    std::vector<CodePtr> codes;
    void eval(Interp& in, std::vector<Value>& out, std::vector<Value>& before) const;
    void writeBack(Interp& in, std::vector<Value>& after, const std::vector<Value>& before) const;
    // Runs f with `codes` lent to a RuntimeArgs for the time of the call.
    template <typename F>
    static void Borrow(std::vector<CodePtr>& codes, F&& f) {
        RuntimeArgs ra;
        ra.codes.swap(codes);
        struct Back {
            RuntimeArgs& ra;
            std::vector<CodePtr>& codes;
            ~Back() { codes.swap(ra.codes); }
        } back{ra, codes};
        f(static_cast<const RuntimeArgs&>(ra));
    }
};

struct ScriptCallCode : Code {
    ScriptCallCode(Pos p, std::vector<FunctionCode*> c) : Code(p), candidates(std::move(c)) {}
    std::vector<FunctionCode*> candidates;  // overloads taking this many arguments
    std::vector<CodePtr> args;
    bool viaSelf = false;  // Super.M and methods called on Me directly
    Value eval(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
    Value call(Interp& in);
};

struct BuiltinCode : Code {
    BuiltinCode(Pos p, const Builtin* b) : Code(p), builtin(b) {}
    const Builtin* builtin;
    std::vector<CodePtr> args;
    std::vector<Value> scratch;  // the arguments' values, kept for the next call
    bool busy = false;
    int8_t lenOfText = -1;       // Len(s): counted in place when s is UTF-8 or bytes (-1: not yet known)
    Value eval(Interp& in) override;
    bool evalInt(Interp& in, int32_t& out, Value& other) override;
};

struct GlobalCallCode : Code {
    GlobalCallCode(Pos p, std::string n) : Code(p), name(std::move(n)) {}
    std::string name;
    RuntimeArgs args;
    rbhost::CallSite site;
    Value eval(Interp& in) override;
};

// obj.Name (no arguments): a property, or a method without parameters.
struct MemberCode : Code {
    enum Mode : uint8_t { Unknown, Property, Method };
    MemberCode(Pos p, CodePtr o, std::string n, Mode m) : Code(p), object(std::move(o)), name(std::move(n)), mode(m) {}
    CodePtr object;
    std::string name;
    Mode mode;
    const Builtin* extension = nullptr;  // s.Len on a string
    rbhost::CallSite site;               // the method it called last
    const void* fieldClass = nullptr;    // the class whose field `field` this names
    int field = -1;
    TypeSpec elementType;                // an array property's declared elements (Nil: not known)
    ArrayRef lastArray;                  // the view of the array it gave last
    int pinned = 0;                      // lastArray is in use by an element read: keep it
    // lastArray when the property (a field of a variable's object) still holds it, else null.
    ArrayData* heldArray(Interp& in);
    // The field of a program-class property of o, or -1.
    int fieldOf(const Value& o);
    // The field of a variable's object when it holds an Integer (a store of one needs no check), else null.
    Value* integerField(Interp& in);
    Value eval(Interp& in) override;
    bool evalInt(Interp& in, int32_t& out, Value& other) override;
    ArrayRef evalArray(Interp& in) override;  // an array property
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
    void assignArray(Interp& in, ArrayRef a) override;
};

// obj.Name(args): a method; as a target, a method with a setter.
struct MethodCallCode : Code {
    MethodCallCode(Pos p, CodePtr o, std::string n) : Code(p), object(std::move(o)), name(std::move(n)) {}
    CodePtr object;
    std::string name;
    RuntimeArgs args;
    const Builtin* extension = nullptr;
    rbhost::CallSite site;
    std::vector<Value> scratch, scratchBefore;  // the arguments' values, kept for the next call
    bool busy = false;
    std::string lower;                    // name in lower case, once needed
    ScriptClass* directClass = nullptr;   // the program's class `direct` was found in
    std::vector<FunctionCode*> direct;    // its methods taking these arguments
    // The object is a local variable that working out the arguments cannot
    // assign: the call reads it in place (-1: not yet known).
    int8_t lendObject = -1;
    Value eval(Interp& in) override;
    bool assignable() const override { return true; }
    void assign(Interp& in, Value v) override;
};

// Class.Name(args) and Class.Name
struct SharedCode : Code {
    SharedCode(Pos p, std::string c, std::string n, bool call) : Code(p), className(std::move(c)), name(std::move(n)), isCall(call) {}
    std::string className, name;
    bool isCall;
    RuntimeArgs args;
    Value eval(Interp& in) override;
};

struct NewCode : Code {
    NewCode(Pos p, std::string c) : Code(p), className(std::move(c)) {}
    std::string className;
    ScriptClass* script = nullptr;
    std::vector<FunctionCode*> constructors;  // script constructors taking this many arguments
    RuntimeArgs args;
    Value eval(Interp& in) override;
};

// a.Append x, a.Insert i, x, a.Remove i, a.IndexOf(x), a.Ubound, UBound(a), Join, Split, Array, Args
struct ArrayOpCode : Code {
    enum Kind : uint8_t { Append, Insert, Remove, IndexOf, UBound, Count, Join, Split, Make, Args, Pop, Resize, Sort };
    ArrayOpCode(Pos p, Kind k) : Code(p), kind(k) {}
    Kind kind;
    CodePtr array;
    std::vector<CodePtr> args;  // Sort: the arrays reordered with `array` (SortWith)
    TypeSpec element;  // Make, Split
    Value eval(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
};

// The initial array of a property declared Items(n) As T.
struct SizedArrayCode : Code {
    SizedArrayCode(Pos p, CodePtr b, TypeSpec e) : Code(p), bound(std::move(b)), element(std::move(e)) { isArray = true; }
    CodePtr bound;
    TypeSpec element;
    Value eval(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
};

// A new host array of upperBound + 1 default elements.
ArrayRef NewArray(Interp& in, const TypeSpec& element, int64_t upperBound);
// The program's view of a host array value; null when the value is not one.
ArrayRef WrapArray(Interp& in, const Value& host);
rbhost::TypeRef TypeRefOf(const TypeSpec& t);

}  // namespace rblang

namespace rblang {

// obj.M(args) where obj is known to be of a script class: the script method
// of the object's own class runs directly (arrays and ByRef pass as in the
// language); an object of another class is called through the runtime.
struct DispatchCode : Code {
    DispatchCode(Pos p, CodePtr o, std::string n, std::string l)
        : Code(p), object(std::move(o)), name(std::move(n)), lower(std::move(l)) {}
    CodePtr object;
    std::string name, lower;
    std::vector<CodePtr> args;
    ScriptClass* cachedClass = nullptr;
    std::vector<FunctionCode*> cached;
    size_t cachedWidth = 0;  // the frame the cached methods need
    int8_t lends = -1;       // how the object goes to the call (lending(); -1: not yet known)
    int global = -1;         // the object's global slot when lends is 2
    bool mayLend() const;
    int8_t lending();
    Value eval(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;
    Value call(Interp& in);
};

}  // namespace rblang

namespace rblang {

// ClassName(obj): the object seen as that class; IllegalCastException when it is not one.
struct CastCode : Code {
    CastCode(Pos p, CodePtr e, std::string c) : Code(p), operand(std::move(e)), className(std::move(c)) {}
    CodePtr operand;
    std::string className;
    const void* fits = nullptr;  // the class key last found to be one
    Value eval(Interp& in) override;
};

}  // namespace rblang

namespace rblang {

// A value used where an array is expected (a plug-in's array result): the
// host array it holds, or TypeMismatchException.
struct AsArrayCode : Code {
    AsArrayCode(Pos p, CodePtr e) : Code(p), operand(std::move(e)) { isArray = true; }
    CodePtr operand;
    Value eval(Interp& in) override { return operand->eval(in); }
    ArrayRef evalArray(Interp& in) override;
};

}  // namespace rblang

namespace rblang {

// Super.M(args) where M belongs to a host or plug-in superclass.
struct SuperCallCode : Code {
    SuperCallCode(Pos p, std::string from, std::string n) : Code(p), fromClass(std::move(from)), name(std::move(n)) {}
    std::string fromClass, name;
    RuntimeArgs args;
    Value eval(Interp& in) override;
};

}  // namespace rblang
