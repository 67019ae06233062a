// One way to write a class record: a plug-in names what its class has, and
// the record version, list counts and unused words follow from that.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rbsdk/records.h"

namespace bridge {

// A registration list as a record holds it: first row and row count.
template <typename T>
struct RecordList {
    T* rows = nullptr;
    uint32_t count = 0;

    constexpr RecordList() = default;
    template <size_t N>
    constexpr RecordList(T (&table)[N]) : rows(table), count(static_cast<uint32_t>(N)) {}
};

// Every field a plug-in may fill, by name; anything left out is 0.
struct ClassSpec {
    const char* name = nullptr;
    const char* superName = nullptr;  // null: the class derives from Object
    uint32_t dataSize = 0;
    void (*constructor)(HostObject) = nullptr;
    void (*destructor)(HostObject) = nullptr;
    RecordList<PropertyDefinition> properties;
    RecordList<MethodDefinition> methods;
    RecordList<EventDefinition> events;
    RecordList<EventInstanceDefinition> eventInstances;
    const char* interfaces = nullptr;  // comma-separated
    RecordList<ConstantDefinition> constants;
    uint32_t flags = 0;
    RecordList<MethodDefinition> sharedMethods;
    int32_t version = rbsdk::kClassRecordVersion;  // 8 for the short record
};

constexpr ClassDefinition MakeClassDefinition(const ClassSpec& s) {
    ClassDefinition d{};
    d.version = s.version;
    d.name = s.name;
    d.superName = s.superName;
    d.dataSize = s.dataSize;
    d.constructor = s.constructor;
    d.destructor = s.destructor;
    d.properties = s.properties.rows;
    d.propertyCount = s.properties.count;
    d.methods = s.methods.rows;
    d.methodCount = s.methods.count;
    d.events = s.events.rows;
    d.eventCount = s.events.count;
    d.eventInstances = s.eventInstances.rows;
    d.eventInstanceCount = s.eventInstances.count;
    d.interfaces = s.interfaces;
    d.constants = s.constants.rows;
    d.constantCount = s.constants.count;
    d.flags = s.flags;
    d.sharedMethods = s.sharedMethods.rows;
    d.sharedMethodCount = s.sharedMethods.count;
    return d;
}

// A property row. The host takes the property's name from its declaration
// ("Port as Integer" is Port), so the name is written once.
inline PropertyDefinition Property(const char* declaration, void* getter, void* setter,
                                   intptr_t param = 0, uint32_t flags = 0) {
    return PropertyDefinition{nullptr, nullptr, declaration, getter, setter, param, flags};
}

}  // namespace bridge
