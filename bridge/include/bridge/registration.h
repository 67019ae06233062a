// Handing static registration tables to the host.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"

namespace bridge {

// Stores the resolver and announces the interface version
// (rbsdk::kPluginInterfaceVersion, or kShortPluginInterfaceVersion for the
// record-version-8 deliverables). Every REALPluginMain starts with this.
void BeginPluginEntry(HostResolver resolver, int32_t interfaceVersion);

// Hands a class (or class extension) to the host; below host 5.9 the method
// list is first re-laid as three-field records.
void RegisterClassRecord(ClassDefinition* def);
void RegisterClassExtensionRecord(ClassExtensionDefinition* def);

// RegisterClassRecord plus the shared-method fallback: below host 2006.04 the
// shared methods become global methods named "Class_Method".
void RegisterPluginClass(ClassDefinition* def);

// Passes each record of a global-method table to the host, in table order.
void RegisterGlobalMethods(MethodDefinition* methods, uint32_t count);

template <uint32_t N>
void RegisterGlobalMethods(MethodDefinition (&methods)[N]) {
    RegisterGlobalMethods(methods, N);
}

// The address of a plug-in function as a registration record holds it.
template <typename F>
void* Fn(F* function) {
    return reinterpret_cast<void*>(function);
}

// A property accessor slot served by the host's standard accessor.
inline void* Std() { return rbsdk::StandardAccessor(); }

// Instance data of `obj` for the class registered with `def`; null until the
// host has laid the class out (a system-use word of 0 would be the header).
template <typename T>
T* InstanceData(const ClassDefinition& def, HostObject obj) {
    if (!obj || def.forSystemUse == 0) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(obj) + def.forSystemUse);
}

}  // namespace bridge
