// Registration records: filled as static tables by plug-ins, read by the host.
#pragma once
#include <cstdint>

#include "rbsdk/values.h"

extern "C" {

// Current method record (hosts of 5.9 and later).
struct MethodDefinition {
    void* function;
    void* setterFunction;  // null when the method has no setter
    const char* declaration;
    uint32_t flags;
};

// Method record as hosts below 5.9 read it: the first three fields only.
struct MethodDefinitionOld {
    void* function;
    void* setterFunction;
    const char* declaration;
};

// Property accessor forms: a custom getter is called (object, param) and
// returns the value; a custom setter is called (object, param, value).
// A property whose getter (or setter) is kStandardAccessor has no function:
// the host reads (or writes) the instance-data field at byte position param.
struct PropertyDefinition {
    const char* group;  // may be null
    const char* name;
    const char* declaration;  // "Port as Integer"
    void* getter;
    void* setter;
    intptr_t param;
    uint32_t flags;
};

struct EventDefinition {
    const char* declaration;  // "DataAvailable()", "Error(code as Integer)"
    uint32_t flags;
};

// A plug-in class's own implementation of an event of its host superclass.
struct EventInstanceDefinition {
    const char* name;
    void* implementation;
};

struct ConstantDefinition {
    const char* declaration;  // "kPort = 80" style name and type: "kPort as Integer"
    const char* value;        // the value's text: "80", "\"text\""
    uint32_t flags;
};

// Field order is the host's record layout; record version 9 is the full
// record, version 8 ends after `flags` (no shared methods).
struct ClassDefinition {
    int32_t version;
    const char* name;
    const char* superName;  // null or a class name
    uint32_t dataSize;
    uintptr_t forSystemUse;  // written by the host: offset of the instance data
    void (*constructor)(HostObject);
    void (*destructor)(HostObject);
    PropertyDefinition* properties;
    uint32_t propertyCount;
    MethodDefinition* methods;
    uint32_t methodCount;
    EventDefinition* events;
    uint32_t eventCount;
    EventInstanceDefinition* eventInstances;
    uint32_t eventInstanceCount;
    const char* interfaces;  // comma-separated interface names, or null
    void* reserved1;
    void* reserved2;
    ConstantDefinition* constants;
    uint32_t constantCount;
    uint32_t flags;
    void* reserved3;
    void* reserved4;
    MethodDefinition* sharedMethods;
    uint32_t sharedMethodCount;
};

// Same layout; only the name, the member lists and the flags are filled.
using ClassExtensionDefinition = ClassDefinition;

}  // extern "C"

namespace rbsdk {

constexpr int32_t kClassRecordVersion = 9;
constexpr int32_t kShortClassRecordVersion = 8;

// What REALPluginMain announces through RegisterPluginVersion: the full
// interface, or the short one PellumRotation and PellumFilters announce.
constexpr int32_t kPluginInterfaceVersion = 9;
constexpr int32_t kShortPluginInterfaceVersion = 8;

// Sentinel for PropertyDefinition::getter/setter: use the host's standard
// accessor on the instance-data field at byte position param.
inline void* StandardAccessor() { return reinterpret_cast<void*>(intptr_t{-1}); }
inline bool IsStandardAccessor(const void* p) { return reinterpret_cast<intptr_t>(p) == -1; }

// Version thresholds at which the host reads records differently.
constexpr double kFourFieldMethodsVersion = 5.9;
constexpr double kSharedMethodsVersion = 2006.04;

}  // namespace rbsdk
