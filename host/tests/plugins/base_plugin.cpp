// Test plug-in supplying a superclass that another plug-in's classes inherit:
// ShapeBaseZPX raises its Weigh event from Measure, as a row dispatcher would.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace {

using namespace bridge;

struct BaseData {
    int32_t scale;
    int32_t calls;
};

extern ClassDefinition gBaseClass;
EventDefinition gBaseEvents[] = {{"Weigh(x as Integer) as Integer", 0}};

BaseData* Data(HostObject o) { return InstanceData<BaseData>(gBaseClass, o); }

void BaseConstructor(HostObject o) {
    if (BaseData* d = Data(o)) d->scale = 2;
}

// scale * Weigh(x), or -1 when no class implements Weigh.
int32_t Measure(HostObject o, int32_t x) {
    BaseData* d = Data(o);
    if (!d) return -2;
    ++d->calls;
    auto weigh = reinterpret_cast<int32_t (*)(HostObject, int32_t)>(GetEventInstance(o, &gBaseEvents[0]));
    return weigh ? d->scale * weigh(o, x) : -1;
}

PropertyDefinition gBaseProps[] = {
    Property("Scale as Integer", Std(), Std(), offsetof(BaseData, scale)),
    Property("Calls as Integer", Std(), nullptr, offsetof(BaseData, calls)),
};
MethodDefinition gBaseMethods[] = {
    {Fn(&Measure), nullptr, "Measure(x as Integer) as Integer", 0},
};

ClassDefinition gBaseClass = MakeClassDefinition({
    .name = "ShapeBaseZPX",
    .dataSize = sizeof(BaseData),
    .constructor = &BaseConstructor,
    .properties = gBaseProps,
    .methods = gBaseMethods,
    .events = gBaseEvents,
});

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    RegisterPluginClass(&gBaseClass);
}
