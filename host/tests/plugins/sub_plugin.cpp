// Test plug-in whose classes inherit ShapeBaseZPX from the other test plug-in:
// a subclass implementing the superclass's event, a subclass of that, an
// extension of the foreign class, and a class whose superclass never loads.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace {

using namespace bridge;

struct SubData {
    int32_t weight;
};
struct LeafData {
    int32_t bonus;
};

extern ClassDefinition gSubClass;
extern ClassDefinition gLeafClass;
extern ClassDefinition gOrphanClass;

SubData* Sub(HostObject o) { return InstanceData<SubData>(gSubClass, o); }

void SubConstructor(HostObject o) {
    if (SubData* d = Sub(o)) d->weight = 7;
}
// The superclass's Weigh event, implemented here.
int32_t SubWeigh(HostObject o, int32_t x) {
    SubData* d = Sub(o);
    return d ? x * d->weight : -100;
}
void LeafConstructor(HostObject o) {
    if (LeafData* d = InstanceData<LeafData>(gLeafClass, o)) d->bonus = 1000;
}
int32_t Doubled(HostObject o, int32_t x) { return o ? 2 * x : 0; }
// Where the host put each class's instance data (0: not laid out).
int32_t Offset(int32_t which) {
    const ClassDefinition* defs[] = {&gSubClass, &gLeafClass, &gOrphanClass};
    return which >= 0 && which < 3 ? static_cast<int32_t>(defs[which]->forSystemUse) : -1;
}

PropertyDefinition gSubProps[] = {Property("Weight as Integer", Std(), Std(), offsetof(SubData, weight))};
EventInstanceDefinition gSubEventInstances[] = {{"Weigh", Fn(&SubWeigh)}};
PropertyDefinition gLeafProps[] = {Property("Bonus as Integer", Std(), Std(), offsetof(LeafData, bonus))};
MethodDefinition gExtensionMethods[] = {{Fn(&Doubled), nullptr, "Doubled(x as Integer) as Integer", 0}};
MethodDefinition gGlobals[] = {{Fn(&Offset), nullptr, "ShapeOffsetZPX(which as Integer) as Integer", 0}};

ClassDefinition gSubClass = MakeClassDefinition({
    .name = "ShapeSubZPX",
    .superName = "ShapeBaseZPX",
    .dataSize = sizeof(SubData),
    .constructor = &SubConstructor,
    .properties = gSubProps,
    .eventInstances = gSubEventInstances,
});
ClassDefinition gLeafClass = MakeClassDefinition({
    .name = "ShapeLeafZPX",
    .superName = "ShapeSubZPX",
    .dataSize = sizeof(LeafData),
    .constructor = &LeafConstructor,
    .properties = gLeafProps,
});
ClassDefinition gOrphanClass = MakeClassDefinition({
    .name = "OrphanZPX",
    .superName = "NeverLoadedBaseZPX",
    .dataSize = sizeof(SubData),
});
ClassExtensionDefinition gBaseExtension = MakeClassDefinition({
    .name = "ShapeBaseZPX",
    .methods = gExtensionMethods,
});

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    // The leaf first: it waits for a class of this plug-in that waits in turn.
    RegisterPluginClass(&gLeafClass);
    RegisterPluginClass(&gSubClass);
    RegisterPluginClass(&gOrphanClass);
    RegisterClassExtensionRecord(&gBaseExtension);
    RegisterGlobalMethods(gGlobals);
}
