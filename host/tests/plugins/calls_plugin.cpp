// Test plug-in of call signatures: every integer-class parameter and result
// type, up to six words and past them, a Double, a ByRef and a method with
// its object, so that both ways the host calls plug-in code are checked.
#include <cstdint>
#include <initializer_list>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace {

using namespace bridge;

uint64_t Mix(uint64_t h, uint64_t v) { return h * 1000003u ^ v; }

int64_t SixWords(int32_t a, int64_t b, bool c, uint32_t d, int32_t e, int64_t f) {
    uint64_t h = 0;
    for (uint64_t v : {uint64_t(int64_t(a)), uint64_t(b), uint64_t(c ? 1 : 0), uint64_t(d), uint64_t(int64_t(e)),
                       uint64_t(f)})
        h = Mix(h, v);
    return static_cast<int64_t>(h);
}
int32_t Seven(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g;
}
double Scale(double x, int32_t n) { return x * n; }
int32_t Negate(int32_t x) { return -x; }
bool IsOdd(int32_t x) { return (x & 1) != 0; }
uint32_t Tint(int32_t x) { return 0xFFFFFF00u | static_cast<uint32_t>(x & 0xFF); }
HostString Echo(HostString s) {
    REALLockString(s);  // the caller receives a reference
    return s;
}
void Bump(int32_t* x) { *x += 1; }

struct CallsData {
    int64_t factor;
};
extern ClassDefinition gCallsClass;
void CallsConstructor(HostObject o) {
    if (auto* d = InstanceData<CallsData>(gCallsClass, o)) d->factor = 3;
}
int64_t Scaled(HostObject o, int64_t x) {
    auto* d = InstanceData<CallsData>(gCallsClass, o);
    return d ? x * d->factor : 0;
}

MethodDefinition gMethods[] = {{Fn(&Scaled), nullptr, "Scaled(x as Int64) as Int64", 0}};
ClassDefinition gCallsClass = MakeClassDefinition({
    .name = "CallsZPX",
    .dataSize = sizeof(CallsData),
    .constructor = &CallsConstructor,
    .methods = gMethods,
});
MethodDefinition gGlobals[] = {
    {Fn(&SixWords), nullptr,
     "SixWordsZPX(a as Integer, b as Int64, c as Boolean, d as Color, e as Integer, f as Int64) as Int64", 0},
    {Fn(&Seven), nullptr,
     "SevenZPX(a as Integer, b as Integer, c as Integer, d as Integer, e as Integer, f as Integer, g as Integer) "
     "as Integer",
     0},
    {Fn(&Scale), nullptr, "ScaleZPX(x as Double, n as Integer) as Double", 0},
    {Fn(&Negate), nullptr, "NegateZPX(x as Integer) as Integer", 0},
    {Fn(&IsOdd), nullptr, "IsOddZPX(x as Integer) as Boolean", 0},
    {Fn(&Tint), nullptr, "TintZPX(x as Integer) as Color", 0},
    {Fn(&Echo), nullptr, "EchoZPX(s as String) as String", 0},
    {Fn(&Bump), nullptr, "BumpZPX(ByRef x as Integer)", 0},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    RegisterPluginClass(&gCallsClass);
    RegisterGlobalMethods(gGlobals);
}
