// The runtime's own records: classes, members, objects and the state shared
// by the entry points that plug-ins call.
#pragma once
#include <span>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rbhost/declaration.h"
#include "rbhost/runtime.h"
#include "record_words.h"
#include "rbsdk/entries.h"
#include "rbsdk/records.h"

namespace rbhost {

enum class ClassKind { Builtin, Plugin, Script, Interface };

struct FfiSignature;  // prepared libffi call interface (ffi_call.h)

struct MethodInfo {
    Declaration decl;
    std::string declarationText;
    uint32_t flags = 0;
    void* function = nullptr;  // plug-in code
    void* setter = nullptr;    // plug-in setter, or null
    HostCode code;             // host code (built-in or script), when function is null
    HostCode setterCode;       // host code setter
    ClassInfo* owner = nullptr;
    bool isExtension = false;
    mutable std::shared_ptr<FfiSignature> cif;        // prepared on first call
    mutable std::shared_ptr<FfiSignature> setterCif;
};

struct PropertyInfo {
    std::string name;
    TypeRef type;
    std::string declarationText;
    uint32_t flags = 0;
    const PropertyDefinition* def = nullptr;  // plug-in property
    std::function<Value(const Value& self)> get;               // built-in
    std::function<void(const Value& self, Value v)> set;        // built-in
    int scriptSlot = -1;  // script property: index into the object's fields
    ClassInfo* owner = nullptr;
    mutable std::shared_ptr<FfiSignature> getCif, setCif;
};

struct EventInfo {
    Declaration decl;
    std::string declarationText;
    const EventDefinition* def = nullptr;
    ClassInfo* owner = nullptr;
};

struct ConstantInfo {
    std::string name;
    TypeRef type;
    std::string declarationText;
    std::string valueText;
    uint32_t flags = 0;
};

class ClassInfo {
public:
    std::string name;
    ClassKind kind = ClassKind::Builtin;
    ClassInfo* super = nullptr;
    std::string superName;
    const ClassDefinition* def = nullptr;
    PluginInfo* plugin = nullptr;
    uint32_t flags = 0;
    uint32_t dataSize = 0;
    size_t dataOffset = 0;  // where this class's instance data starts
    size_t objectSize = 0;  // header plus the instance data of the whole chain
    int scriptFieldBase = 0;  // first field slot of this class's script properties
    int scriptFieldCount = 0; // slots of the whole chain
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;
    std::vector<MethodInfo> sharedMethods;
    std::vector<EventInfo> events;
    std::vector<ConstantInfo> constants;
    std::vector<std::string> interfaces;
    std::vector<EventInstanceDefinition> eventInstances;
    // A plug-in class whose superclass has not been registered yet: not laid
    // out (its system-use word is still 0) and not usable until it arrives.
    bool awaitingSuper = false;
    std::unordered_map<std::string, HostCode> scriptEvents;  // lower-case name
    std::function<void(const Value& self)> construct;        // script
    // Makes the built-in state of a new object of this class (built-ins).
    std::function<void(HostObjectRecord* obj)> initBuiltin;

    bool isSubclassOf(const ClassInfo* other) const;
    bool implements(std::string_view interfaceName) const;
};

// The part of a built-in object that its class keeps (memory block bytes,
// folder item path, exception message ...).
struct BuiltinState {
    virtual ~BuiltinState() = default;
};

constexpr uint32_t kObjectMagic = 0x4F424A31;  // "OBJ1"

}  // namespace rbhost

// The host's object record. Instance data of plug-in classes follows it, at
// the offsets the classes' system-use words hold.
struct HostObjectRecord {
    rbhost::ObjectWords words{rbhost::kObjectMagic};  // magic and reference count (record_words.h)
    bool constructed = false;           // class constructors ran (destructors will)
    rbhost::ClassInfo* cls = nullptr;
    std::unique_ptr<rbhost::BuiltinState> builtin;
    std::vector<rbhost::Value> fields;  // script properties
};

namespace rbhost {

inline char* InstanceBase(HostObjectRecord* o) { return reinterpret_cast<char*>(o); }

struct InterfaceInfo {
    std::string name;
    std::vector<Declaration> methods;
    std::vector<std::string> methodTexts;
};

struct GlobalMethod {
    MethodInfo m;
    PluginInfo* plugin = nullptr;
};

struct Runtime::Impl {
    Options options;
    std::vector<std::unique_ptr<PluginInfo>> plugins;
    PluginInfo* loading = nullptr;  // the plug-in whose REALPluginMain runs
    std::vector<std::unique_ptr<ClassInfo>> classStore;
    std::vector<ClassInfo*> classOrder;
    std::unordered_map<std::string, ClassInfo*> classes;        // lower-case name
    std::unordered_map<const EventDefinition*, EventInfo*> eventsByDef;
    std::vector<std::unique_ptr<GlobalMethod>> globals;
    // Lower-case name to its overloads, in registration order.
    std::unordered_map<std::string, std::vector<const MethodInfo*>> globalsByName;
    std::unordered_map<std::string, InterfaceInfo> interfaces;         // lower-case
    std::function<void()> yieldHandler;
    // Exception raised by a plug-in (or by host code called from one) that
    // takes effect when the outermost plug-in call returns.
    std::unique_ptr<HostException> pending;
    int pluginDepth = 0;
    // Plug-in classes waiting for their superclass, and extensions waiting
    // for the class they extend, in registration order.
    std::vector<ClassInfo*> awaitingSuper;
    std::vector<ClassInfo*> awaitingTarget;  // the extension's name is its target
    std::mutex closureLock;
    std::map<std::string, void*> closures;  // cache key -> code address

    ClassInfo* addClass(std::unique_ptr<ClassInfo> cls);
    void layoutClass(ClassInfo* cls);
};

// Objects (objects.cpp)
HostObjectRecord* AllocateObject(ClassInfo* cls);  // one reference, class constructors run
void RetainObject(HostObjectRecord* o);
void ReleaseObject(HostObjectRecord* o);
bool IsHostObject(const void* p);
template <typename T>
T* BuiltinOf(HostObject o) {
    if (!o) return nullptr;
    auto* b = o->builtin.get();
    // Nearly every lookup names the state's own type: one compare instead of
    // dynamic_cast's walk of the hierarchy, on every MemoryBlock access.
    if (b && typeid(*b) == typeid(T)) return static_cast<T*>(b);
    return dynamic_cast<T*>(b);
}

// Strings (strings.cpp)
HostString NewHostString(const void* bytes, int32_t length, uint32_t encoding);  // one reference
// A raw-bytes string of `length` bytes left as they are, for a caller that
// writes every one before the string goes anywhere; one reference.
HostString NewStringToFill(int32_t length);
void RetainString(HostString s);
// RetainString for a plug-in's REALLockString: the string's text also becomes
// a known extent (known_extents.h) until the string goes.
void HoldStringForPlugin(HostString s);
void ReleaseString(HostString s);
HostString ConvertHostString(HostString s, uint32_t code);  // new reference or null

// Built-in classes (builtin_*.cpp)
void RegisterBuiltinClasses(Runtime::Impl& impl);
void RegisterMemoryBlockClass(Runtime::Impl& impl);
void RegisterFolderItemClass(Runtime::Impl& impl);
void RegisterArrayClass(Runtime::Impl& impl);
void RegisterPictureClass(Runtime::Impl& impl);

// Records a plug-in registers (plugin_registrations.cpp)
void RegisterClassFromRecord(Runtime::Impl& impl, ClassDefinition* def);
void RegisterExtensionFromRecord(Runtime::Impl& impl, ClassExtensionDefinition* def);
void RegisterGlobalFromRecord(Runtime::Impl& impl, MethodDefinition* def);
// Why `cls` cannot be used yet (it waits for a superclass that never
// arrived), naming the missing class; "" when it can. RequireUsable throws it.
std::string UnusableReason(const Runtime::Impl& impl, const ClassInfo* cls);
void RequireUsable(const Runtime::Impl& impl, const ClassInfo* cls);

// Host code handed to plug-ins as C function pointers (hostcode.cpp)
void* EventInstanceFor(Runtime::Impl& impl, HostObject obj, const EventDefinition* def);
void* InterfaceRoutineFor(Runtime::Impl& impl, HostObject obj, const char* iface, const char* method);
void* ObjectMethodFor(Runtime::Impl& impl, HostObject obj, const char* prototype);
void* GlobalMethodFor(Runtime::Impl& impl, const char* prototype);

// Entry table served by the resolver (entries.cpp)
void* ResolveHostEntry(const char* name);
// Entries this host offers beyond the plug-in interface's list (see
// extension_entries.cpp); null for other names.
void* ExtensionEntry(std::string_view name);

// Values from default texts and constant values.
Value ValueFromLiteral(const TypeRef& type, std::string_view text);

// Call helpers (calls.cpp)
Value InvokeMethod(Runtime::Impl& impl, const MethodInfo& m, const Value* self,
                   std::vector<Value>& args);
Value InvokeSetter(Runtime::Impl& impl, const MethodInfo& m, const Value& self,
                   std::vector<Value>& args, Value value);
// `owner` and `name` only spell the error ("Owner.Name", or "Name" alone).
const MethodInfo* ChooseOverload(std::span<const MethodInfo* const> candidates,
                                 const std::vector<Value>& args, std::string_view owner,
                                 std::string_view name);
void FillDefaults(const MethodInfo& m, std::vector<Value>& args);
void ThrowPending(Runtime::Impl& impl);

}  // namespace rbhost
