// A plug-in used only by the bridge and host tests: one of every kind of
// registration, and globals that expose the shared helpers.
#include <cstddef>
#include <cstring>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace {

using namespace bridge;

struct ThingData {
    int32_t count;
    double ratio;
    HostString name;
    bool flag;
    int32_t level;
    void* bumped;  // host code's Bumped handler
};

extern ClassDefinition gThingClass;
EventDefinition gThingEvents[] = {{"Bumped(n as Integer) as Boolean", 0}};

ThingData* Data(HostObject o) { return InstanceData<ThingData>(gThingClass, o); }

void ThingConstructor(HostObject o) {
    Data(o)->count = 1;
    Data(o)->bumped = GetEventInstance(o, &gThingEvents[0]);
}
void ThingDestructor(HostObject o) {
    if (Data(o)->name) REALUnlockString(Data(o)->name);
}
void ThingStart(HostObject o, int32_t start) { Data(o)->count = start; }
int32_t ThingBump(HostObject o) {
    ThingData* d = Data(o);
    ++d->count;
    auto handler = reinterpret_cast<bool (*)(HostObject, int32_t)>(GetEventInstance(o, &gThingEvents[0]));
    if (handler && handler(o, d->count)) d->count += 100;
    return d->count;
}
int32_t ThingLevel(HostObject o) { return Data(o)->level; }
void ThingSetLevel(HostObject o, int32_t v) { Data(o)->level = v * 2; }
int32_t DoubledGet(HostObject o, intptr_t param) { return param == 7 ? Data(o)->count * 2 : 0; }
void DoubledSet(HostObject o, intptr_t param, int32_t v) {
    if (param == 7) Data(o)->count = v / 2;
}
HostObject ThingMake(int32_t n) {
    HostObject o = PluginNewInstance("BridgeThingZPX");
    if (o) Data(o)->count = n;
    return o;
}

PropertyDefinition gThingProps[] = {
    Property("Count as Integer", Std(), Std(), offsetof(ThingData, count)),
    Property("Ratio as Double", Std(), Std(), offsetof(ThingData, ratio), 2),
    Property("Name as String", Std(), Std(), offsetof(ThingData, name), 6),
    Property("Flag as Boolean", Std(), nullptr, offsetof(ThingData, flag)),
    Property("Doubled as Integer", reinterpret_cast<void*>(&DoubledGet), reinterpret_cast<void*>(&DoubledSet), 7),
};
MethodDefinition gThingMethods[] = {
    {reinterpret_cast<void*>(&ThingStart), nullptr, "Constructor(start as Integer)", 4},
    {reinterpret_cast<void*>(&ThingBump), nullptr, "Bump() as Integer", 4},
    {reinterpret_cast<void*>(&ThingLevel), reinterpret_cast<void*>(&ThingSetLevel), "Level() as Integer", 0},
};
MethodDefinition gThingShared[] = {
    {reinterpret_cast<void*>(&ThingMake), nullptr, "Make(n as Integer) as BridgeThingZPX", 4},
};
ConstantDefinition gThingConstants[] = {
    {"kLimit as Integer", "10", 0},
    {"kName as String", "\"thing\"", 0},
};

ClassDefinition gThingClass = MakeClassDefinition({
    .name = "BridgeThingZPX",
    .dataSize = sizeof(ThingData),
    .constructor = &ThingConstructor,
    .destructor = &ThingDestructor,
    .properties = gThingProps,
    .methods = gThingMethods,
    .events = gThingEvents,
    .interfaces = "ICounter",
    .constants = gThingConstants,
    .flags = 4,
    .sharedMethods = gThingShared,
});

bool IsTest(HostFolderItem) { return true; }
MethodDefinition gFolderMethods[] = {{reinterpret_cast<void*>(&IsTest), nullptr, "IsTestZPX() as Boolean", 0}};
ClassExtensionDefinition gFolderExtension = MakeClassDefinition({.name = "folderitem", .methods = gFolderMethods});

HostString Echo(HostString s) {
    if (s) REALLockString(s);
    return s;
}
HostString Build(HostString s, int32_t code) {
    std::string_view b = StringBytes(s);
    return BuildHostString(b.data(), static_cast<int32_t>(b.size()), static_cast<uint32_t>(code));
}
int32_t FromOSType(HostString s, bool convert) { return static_cast<int32_t>(OSTypeFromHostString(s, convert)); }
HostString ToOSType(int32_t code) { return HostStringFromOSType(static_cast<uint32_t>(code)); }
void Raise() { RaiseOutOfBounds(); }
int32_t AddInts(int32_t a, int32_t b) { return a + b; }
double AddDoubles(double a, double b) { return a + b + 0.5; }
void Swap(int32_t* a, HostString* s) {
    *a = *a * 10;
    HostString fresh = BuildHostString("swapped", 7, rbsdk::kEncodingUTF8);
    if (*s) REALUnlockString(*s);
    *s = fresh;
}
HostMemoryBlock Memory(HostString s) {
    std::string_view b = StringBytes(s);
    return NewMemoryBlockFromBytes(b.data(), static_cast<int32_t>(b.size()));
}
HostString Path(HostFolderItem f) { return NativePathOfFolderItem(f); }
bool SystemEntry(HostString lib, HostString entry) {
    std::string l(StringBytes(lib)), e(StringBytes(entry));
    return LoadSystemEntry(l.c_str(), e.c_str()) != nullptr;
}
int32_t CallInterface(HostObject o, int32_t x) {
    auto f = reinterpret_cast<int32_t (*)(HostObject, int32_t)>(GetInterfaceRoutine(o, "ICounter", "Step"));
    return f ? f(o, x) : -1;
}
int32_t CallGlobal(int32_t x) {
    auto f = reinterpret_cast<int32_t (*)(int32_t)>(REALLoadGlobalMethod("", "HostTwice(x as Integer) as Integer"));
    return f ? f(x) : -1;
}
int32_t ReadProp(HostObject o, HostString name) {
    std::string n(StringBytes(name));
    int32_t v = -1;
    return REALGetPropValueInt(o, n.c_str(), &v) ? v : -999;
}
int32_t SumArray(HostArray a) {
    int32_t sum = 0;
    for (int32_t i = 0; i <= RuntimeUBound(a); ++i) sum += RuntimeDirectReadIntArray(a, i);
    return sum;
}
double HostVersion() { return CachedHostVersion(); }
int32_t Yield() {
    REALYieldToRB();
    return REALinRuntime() ? 1 : 0;
}

MethodDefinition gGlobals[] = {
    {reinterpret_cast<void*>(&Echo), nullptr, "EchoZPX(s as String) as String", 4},
    {reinterpret_cast<void*>(&Build), nullptr, "BuildZPX(s as String, code as Integer) as String", 4},
    {reinterpret_cast<void*>(&FromOSType), nullptr, "OSTypeFromStringZPX(s as String, convert as Boolean) as Integer", 4},
    {reinterpret_cast<void*>(&ToOSType), nullptr, "OSTypeToStringZPX(code as Integer) as String", 4},
    {reinterpret_cast<void*>(&Raise), nullptr, "RaiseZPX()", 0},
    {reinterpret_cast<void*>(&AddInts), nullptr, "AddZPX(a as Integer, b as Integer = 5) as Integer", 4},
    {reinterpret_cast<void*>(&AddDoubles), nullptr, "AddZPX(a as Double, b as Double) as Double", 4},
    {reinterpret_cast<void*>(&Swap), nullptr, "SwapZPX(ByRef a as Integer, ByRef s as String)", 4},
    {reinterpret_cast<void*>(&Memory), nullptr, "MemoryZPX(s as String) as MemoryBlock", 4},
    {reinterpret_cast<void*>(&Path), nullptr, "PathZPX(f as FolderItem) as String", 4},
    {reinterpret_cast<void*>(&SystemEntry), nullptr, "SystemEntryZPX(lib as String, entry as String) as Boolean", 4},
    {reinterpret_cast<void*>(&CallInterface), nullptr, "CallInterfaceZPX(o as Object, x as Integer) as Integer", 4},
    {reinterpret_cast<void*>(&CallGlobal), nullptr, "CallGlobalZPX(x as Integer) as Integer", 4},
    {reinterpret_cast<void*>(&ReadProp), nullptr, "ReadPropZPX(o as Object, name as String) as Integer", 4},
    {reinterpret_cast<void*>(&SumArray), nullptr, "SumArrayZPX(a() as Integer) as Integer", 4},
    {reinterpret_cast<void*>(&HostVersion), nullptr, "HostVersionZPX() as Double", 4},
    {reinterpret_cast<void*>(&Yield), nullptr, "YieldZPX() as Integer", 4},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    RegisterPluginClass(&gThingClass);
    RegisterClassExtensionRecord(&gFolderExtension);
    RegisterGlobalMethods(gGlobals);
}
