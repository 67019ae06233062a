// QTComponentInformationZPX: host code walks and counts the toolbox's
// components and reads their names, codes and versions. The walk goes on
// from the current component, so setting ID moves it (0 restarts).
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/quicktime.h"
#include "movietoolbox/components.h"

namespace quicktime {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct ComponentInfoData {
    HostString name;
    HostString information;
    HostString type;
    HostString subtype;
    HostString manufacturer;
    int32_t component;
};

extern ClassDefinition gComponentInfoClass;

ComponentInfoData* DataOf(HostObject o) { return bridge::InstanceData<ComponentInfoData>(gComponentInfoClass, o); }

void ReleaseStrings(ComponentInfoData* d) {
    for (HostString* s : {&d->name, &d->information, &d->type, &d->subtype, &d->manufacturer}) {
        if (*s) bridge::REALUnlockString(*s);
        *s = nullptr;
    }
}

// The length-prefixed string in a handle as a Mac Roman host string; nil when empty.
HostString PascalString(Handle h) {
    if (!h || GetHandleSize(h) < 2) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const int32_t n = p[0] < GetHandleSize(h) ? p[0] : int32_t(GetHandleSize(h) - 1);
    return bridge::BuildHostString(p + 1, n, 0);
}

bool Next(HostObject self, OSType type) {
    ComponentInfoData* d = DataOf(self);
    if (!d || !gQuickTimeAvailable) return false;
    ReleaseStrings(d);
    ComponentDescription looking{type, 0, 0, 0, 0};
    const Component c = FindNextComponent(Component(d->component), &looking);
    d->component = int32_t(c);
    if (!c) return false;
    Handle name = NewHandle(0), info = NewHandle(0);
    ComponentDescription found{};
    const bool ok = GetComponentInfo(c, &found, name, info, nullptr) == 0;
    if (ok) {
        d->name = PascalString(name);
        d->information = PascalString(info);
        d->type = bridge::HostStringFromOSType(found.componentType);
        d->subtype = bridge::HostStringFromOSType(found.componentSubType);
        d->manufacturer = bridge::HostStringFromOSType(found.componentManufacturer);
    }
    DisposeHandle(name);
    DisposeHandle(info);
    return ok;
}

bool NextComponent(HostObject self) { return Next(self, 0); }
bool NextComponentOfType(HostObject self, HostString type) {
    return Next(self, bridge::OSTypeFromHostString(type, true));
}

int32_t Count(OSType type) {
    if (!gQuickTimeAvailable) return 0;
    ComponentDescription looking{type, 0, 0, 0, 0};
    return CountComponents(&looking);
}
int32_t CountAll(HostObject) { return Count(0); }
int32_t CountOfType(HostObject, HostString type) { return Count(bridge::OSTypeFromHostString(type, true)); }

int32_t Version(HostObject self) {
    ComponentInfoData* d = DataOf(self);
    if (!d || !gQuickTimeAvailable) return 0;
    const ComponentInstance ci = OpenComponent(Component(d->component));
    if (!ci) return 0;
    const int32_t v = GetComponentVersion(ci);
    CloseComponent(ci);
    return v;
}

void Close(HostObject self) {
    if (ComponentInfoData* d = DataOf(self)) ReleaseStrings(d);
}

#define FIELD(name) offsetof(ComponentInfoData, name)
PropertyDefinition gProperties[] = {
    Property("Name as String", Std(), Std(), FIELD(name)),
    Property("Info as String", Std(), Std(), FIELD(information)),
    Property("Type as String", Std(), Std(), FIELD(type)),
    Property("SubType as String", Std(), Std(), FIELD(subtype)),
    Property("Manufacturer as String", Std(), Std(), FIELD(manufacturer)),
    Property("ID as Integer", Std(), Std(), FIELD(component)),
};
#undef FIELD

MethodDefinition gMethods[] = {
    {Fn(&NextComponent), nullptr, "NextComponent as boolean", 0},
    {Fn(&NextComponentOfType), nullptr, "NextComponentOfType(type as string) as boolean", 0},
    {Fn(&CountAll), nullptr, "CountComponents as integer", 0},
    {Fn(&CountOfType), nullptr, "CountComponentsOfType(type as string) as integer", 0},
    {Fn(&Version), nullptr, "GetComponentVersion as integer", 0},
    {Fn(&Close), nullptr, "Close", 0},
};

ClassDefinition gComponentInfoClass = bridge::MakeClassDefinition({
    .name = "QTComponentInformationZPX",
    .dataSize = sizeof(ComponentInfoData),
    .destructor = Close,
    .properties = gProperties,
    .methods = gMethods,
});

}  // namespace

void RegisterComponentInformationClass() { bridge::RegisterPluginClass(&gComponentInfoClass); }

}  // namespace quicktime
