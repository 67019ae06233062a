// The host runtime: loads plug-ins, keeps their classes and methods, and lets
// C++ code (tests, the rbhost command, the host-program language) use them.
// One runtime per process: plug-ins keep the resolver and cache entries.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rbhost/declaration.h"
#include "rbhost/value.h"

namespace rbhost {

struct Options {
    double hostVersion = 2019.02;  // what REALGetRBVersion reports
    bool inRuntime = true;         // what REALinRuntime reports
    bool emptyResolver = false;    // the resolver knows no entries
    std::string pluginDir;         // where deliverable names are looked up; "" = default
    // New pictures' DIBs: rows top-down instead of bottom-up; a packed DIB in
    // a global memory block instead of a DIB section.
    bool topDownPictures = false;
    bool packedPictures = false;
    // No movie engine: REALenterMovies gives 0 and host movies hold no movie.
    bool noMovies = false;
    // The movie engine's clock starts stopped at 0 and moves only when host
    // code calls AdvanceMovieClock.
    bool manualMovieClock = false;
};

// A host exception raised by a plug-in or by host code, carried to the caller.
class HostException : public std::runtime_error {
public:
    HostException(Value exception, std::string className, std::string message = {});
    const Value& exception() const { return exception_; }
    const std::string& className() const { return className_; }
    const std::string& message() const { return message_; }

private:
    Value exception_;
    std::string className_;
    std::string message_;
};

// A call that cannot be made: unknown class, method or property, no overload
// for the arguments, a plug-in that cannot be loaded.
class CallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClassInfo;
struct PluginInfo;
struct MethodInfo;

// A call site's memo of the overload it resolved. The next call through the
// same site reuses it while the receiver's class, the argument types (and
// the classes of object arguments) and the members and classes the runtime
// knows are those it was resolved with; otherwise it resolves again.
struct CallSite {
    static constexpr size_t kMaxArgs = 4;  // calls with more arguments resolve every time
    const void* owner = nullptr;           // the class, or the global name's overloads
    const MethodInfo* method = nullptr;
    size_t members = 0, classes = 0;
    uint8_t argCount = 0xFF;
    struct Arg {
        Type type;
        const void* cls;
    } args[kMaxArgs]{};
};

// Host code as the runtime calls it: arguments in declaration order (ByRef
// arguments may be replaced), `self` nil for global code.
using HostCode = std::function<Value(const Value& self, std::vector<Value>& args)>;

// What a class declared by host code supplies.
struct ScriptClassSpec {
    std::string name;
    std::string superName;                // "" for Object
    std::vector<std::string> interfaces;  // names of interfaces it implements
    struct Member {
        std::string declaration;  // "Name(a as Integer) as String"
        HostCode code;
    };
    std::vector<Member> methods;
    std::vector<Member> events;           // implementations of superclass events
    std::vector<std::string> properties;  // "Count as Integer"
    std::function<void(const Value& self)> construct;  // runs after the superclass constructors
};

class Runtime {
public:
    explicit Runtime(Options options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();  // the process's runtime (must exist)
    const Options& options() const;

    // Loads lib<Name>.so from the plug-in folder, or a path; calls
    // REALPluginMain. Loading the same file twice returns the first load.
    const PluginInfo& loadPlugin(const std::string& nameOrPath);
    const std::vector<std::unique_ptr<PluginInfo>>& plugins() const;
    std::string findPlugin(const std::string& nameOrPath) const;  // "" when not found
    // What "unknown plug-in NAME" adds: the near names and the plug-ins found.
    std::string pluginsFound(const std::string& name) const;

    // Calls. Every call can throw HostException (the plug-in or host code
    // raised) or CallError.
    Value callGlobal(std::string_view name, std::vector<Value>& args);
    Value callGlobal(std::string_view name, std::vector<Value>&& args = {});
    Value newObject(std::string_view className, std::vector<Value>& args);
    Value newObject(std::string_view className, std::vector<Value>&& args = {});
    Value callMethod(const Value& self, std::string_view name, std::vector<Value>& args);
    Value callMethod(const Value& self, std::string_view name, std::vector<Value>&& args = {});
    // The same through a call site's memo.
    Value callGlobal(std::string_view name, std::vector<Value>& args, CallSite& site);
    Value callMethod(const Value& self, std::string_view name, std::vector<Value>& args, CallSite& site);
    // `obj.Name = value` for a method with a setter.
    void callSetter(const Value& self, std::string_view name, std::vector<Value>& args, Value value);
    Value callShared(std::string_view className, std::string_view name, std::vector<Value>& args);
    // Super.Name(args) inside a method of class `fromClass`: the lookup starts
    // at its superclass.
    Value callSuperMethod(const Value& self, std::string_view fromClass, std::string_view name,
                          std::vector<Value>& args);
    // What a class offers, searched up its superclasses (case-insensitive).
    bool hasMethod(std::string_view className, std::string_view name) const;
    bool hasProperty(std::string_view className, std::string_view name) const;
    bool hasConstant(std::string_view className, std::string_view name) const;
    // The names of a class's methods, properties, constants and shared methods, up its superclasses.
    std::vector<std::string> memberNames(std::string_view className) const;
    // The plug-in of the folder that registers a class or global method of this
    // name, "" when none does. Loads the folder's plug-ins to find out: for
    // messages about a missing #plugin.
    std::string pluginRegistering(std::string_view name);
    // The names of the global methods (built-in, plug-in and host code).
    std::vector<std::string> globalNames() const;
    bool hasSharedMethod(std::string_view className, std::string_view name) const;
    Value getProperty(const Value& self, std::string_view name);
    void setProperty(const Value& self, std::string_view name, Value value);
    Value constant(std::string_view className, std::string_view name);
    bool hasGlobal(std::string_view name) const;
    // The declaration of the overload callGlobal would choose for `args`;
    // throws CallError as callGlobal does.
    const Declaration& globalDeclaration(std::string_view name, const std::vector<Value>& args) const;

    // Classes
    ClassInfo* findClass(std::string_view name) const;  // case-insensitive
    // "" when the class can be used; else why not (a plug-in class whose
    // superclass was never registered), naming the missing class.
    std::string unusableReason(std::string_view className) const;
    const std::vector<ClassInfo*>& classesInOrder() const;
    bool isA(const Value& v, std::string_view className) const;
    std::string className(const Value& v) const;

    // Host code
    void defineGlobal(const std::string& declaration, HostCode code);
    ClassInfo* defineClass(ScriptClassSpec desc);
    void declareInterface(const std::string& name, const std::vector<std::string>& methodDeclarations);
    // The handler runs first in every turn of the host loop (REALYieldToRB,
    // DoEvents; see rbhost/message_loop.h).
    void setYieldHandler(std::function<void()> handler);
    // REALYieldToRB: one turn of the host loop without waiting; what host code
    // raises in it takes effect when the plug-in call that yielded returns.
    void yield();

    // Exceptions: a new exception object of a host exception class.
    Value newException(std::string_view className, std::string message = {});
    [[noreturn]] void raise(std::string_view className, std::string message = {});

    // Strings
    Str convert(const Str& s, uint32_t code) const;  // nil when it cannot

    // Host arrays (what plug-ins read with RuntimeUBound and friends).
    Value newArray(const TypeRef& elementType, std::vector<Value> items = {});
    std::vector<Value>* arrayItems(const Value& array);  // null when not an array
    TypeRef arrayElementType(const Value& array);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// What a loaded plug-in announced and registered, in registration order.
struct PluginInfo {
    std::string name;  // file name without lib and .so
    std::string path;
    int32_t interfaceVersion = 0;  // 0 when it announced none
    struct Registration {
        enum Kind { Class, Extension, Global } kind;
        ClassInfo* cls = nullptr;       // Class and Extension
        std::string extendedClass;      // Extension
        std::string declaration;        // Global
        uint32_t flags = 0;             // Global
        bool hasSetter = false;         // Global
    };
    std::vector<Registration> registrations;
};

}  // namespace rbhost
