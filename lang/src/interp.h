// The interpreter's state while a program runs: globals, the current frame,
// Me, the pending result, and the helpers every node uses.
#pragma once
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "code.h"

namespace rblang {

// Class names of the exceptions the interpreter raises itself.
inline constexpr const char* kNilObject = "NilObjectException";
inline constexpr const char* kOutOfBounds = "OutOfBoundsException";
inline constexpr const char* kTypeMismatch = "TypeMismatchException";
inline constexpr const char* kDivideByZero = "DivisionByZeroException";
inline constexpr const char* kStackOverflow = "StackOverflowException";
inline constexpr const char* kRuntimeException = "RuntimeException";
inline constexpr const char* kOutOfMemory = "OutOfMemoryException";
// Every array, however it grows (Dim, ReDim, Append, Insert), holds at most this many elements.
inline constexpr int64_t kMaxArrayElements = int64_t{1} << 24;

// Thrown by Quit: ends the program with a status.
struct QuitRequest {
    int status;
};

class Interp {
public:
    Interp(rbhost::Runtime& runtime, std::string file);

    rbhost::Runtime& rt;
    std::string file;
    std::vector<std::string> args;  // the program's arguments

    std::vector<Slot> globals;
    // A second hold on the object in a global, for the methods called on it:
    // they run on it without a count of their own. Dropped when the global is
    // replaced (or, while a call on it runs, when the last such call returns).
    std::vector<Value> heldGlobals;
    std::vector<uint32_t> lentGlobals;  // calls running on heldGlobals[i]
    void dropHeld(size_t slot) {
        if (slot < heldGlobals.size() && lentGlobals[slot] == 0 && heldGlobals[slot].type() != rbhost::Type::Nil)
            heldGlobals[slot] = Value();
    }
    Slot* locals = nullptr;
    // Me: the value the running method was called on, owned by its caller or
    // by the call (see invokeBorrowed); a nil value outside methods.
    const Value* self = &kNoSelf;
    static const Value kNoSelf;
    Value ret;   // result of the running Function
    ArrayRef retArray;
    const void* flowTarget = nullptr;  // the loop an Exit/Continue leaves; null: innermost
    int depth = 0;

    // An error that must end the program but had to cross the runtime as an
    // exception (a fatal error or Quit inside an event handler).
    std::exception_ptr pendingFatal;
    // Where the exception now propagating was raised.
    bool errorPlaced = false;
    Pos errorPos;

    std::unordered_map<std::string, ScriptClass*> scriptClasses;  // by lower name

    [[noreturn]] void raise(const char* className, const std::string& message = {});
    [[noreturn]] void fatal(Pos pos, const std::string& message) const;
    void rethrowPending();

    Value coerce(Value v, const TypeSpec& t);
    Value coerceKind(Value v, const TypeSpec& t);
    [[gnu::noinline]] Value coerceSlow(Value v, const TypeSpec& t);
    Value defaultValue(const TypeSpec& t) const;
    bool isA(const Value& v, const std::string& className);
    ScriptClass* scriptClassOf(const Value& obj);
    ScriptClass* scriptClass(const std::string& name) const;

    // Runs a script function: frame holds its parameters (given of them set)
    // and room for its locals.
    Value invoke(FunctionCode& f, const Value& me, std::vector<Slot>& frame, size_t given) {
        return invoke(f, Value(me), frame, given);
    }
    // The same, taking Me over: a caller done with its object hands it on without a count.
    Value invoke(FunctionCode& f, Value&& me, std::vector<Slot>& frame, size_t given);
    // The same with Me lent: `me` must stay as it is until the call returns (the
    // caller's own Me, or a variable of the caller that nothing can assign meanwhile).
    Value invokeBorrowed(FunctionCode& f, const Value& me, std::vector<Slot>& frame, size_t given);
    // The same for calls from the runtime: events, methods, globals.
    rbhost::HostCode hostCode(FunctionCode* f);
    // Runs a class's property initialisers and, unless New is about to call
    // one with arguments, its parameterless Constructor.
    void construct(ScriptClass* cls, const Value& me);
    bool constructorPending = false;
    bool hasConverters = false;  // some class of the program has Operator_Convert

    // What the hot paths learnt of classes, by class key (rbhost/fast_fields.h).
    std::unordered_map<const void*, ScriptClass*> scriptClassByKey;
    const void* lastClassKey = nullptr;
    ScriptClass* lastScriptClass = nullptr;
    std::unordered_map<const void*, std::unordered_map<std::string, bool>> isACache;
    bool isAUncached(const Value& v, const std::string& className);

    Flow run(const Actions& actions);

    // Frames of finished calls, kept for the next ones (a call's frame is a vector).
    std::vector<std::vector<Slot>> framePool;
};

// A frame of `width` empty slots for one call, from the interpreter's pool.
class FrameLease {
public:
    FrameLease(Interp& in, size_t width) : in_(in) {
        if (!in.framePool.empty()) {
            slots_ = std::move(in.framePool.back());
            in.framePool.pop_back();
        }
        slots_.resize(width);
    }
    ~FrameLease() {
        // What the call left in its slots is released here, in order; the
        // emptied slots stay for the next call of the same width.
        for (Slot& s : slots_) {
            if (s.v.type() != rbhost::Type::Nil) s.v = Value();
            if (s.arr) s.arr.reset();
        }
        if (in_.framePool.size() < 256) in_.framePool.push_back(std::move(slots_));
    }
    FrameLease(const FrameLease&) = delete;
    FrameLease& operator=(const FrameLease&) = delete;
    std::vector<Slot>& slots() { return slots_; }

private:
    Interp& in_;
    std::vector<Slot> slots_;
};

}  // namespace rblang
