// Host objects by class name, the routine addresses, and read-outs of host
// records: reference counts and addresses.
//
// Addresses travel in 32-bit Integers. The host keeps its records below
// 2 GiB, where an address fits; an address that does not fit is reported as
// 0, never cut to 32 bits so that it names other memory.
#include <cstring>
#include <string>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "core/routines.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

int32_t AsHostInteger(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    return a <= 0x7FFFFFFFu ? static_cast<int32_t>(a) : 0;
}

int32_t Word(const void* record, int index) {
    int32_t w;
    std::memcpy(&w, static_cast<const char*>(record) + 4 * index, sizeof w);
    return w;
}

// Where an object record keeps its count, by the host version: the first
// word before 5.0, the fifth before 5.4, the fourth from then on.
int ObjectCountWord() {
    const double v = bridge::CachedHostVersion();
    return v < 5.0 ? 0 : v < 5.4 ? 4 : 3;
}

}  // namespace

HostObject NewInstance(HostString className) {
    const std::string name(bridge::StringBytes(className));
    return bridge::PluginNewInstance(name.c_str());
}

int32_t ReturnErrPtr() { return AsHostInteger(reinterpret_cast<void*>(maincore::RoutinesInLowMemory().returnThird)); }
int32_t ReturnOutPtr() { return AsHostInteger(reinterpret_cast<void*>(maincore::RoutinesInLowMemory().returnThird)); }
int32_t ReturnInPtr() { return AsHostInteger(reinterpret_cast<void*>(maincore::RoutinesInLowMemory().returnZero)); }

int32_t GetObjectMemoryAddress(HostObject o) { return AsHostInteger(o); }
int32_t GetStringMemoryAddress(HostString s) { return AsHostInteger(s); }

int32_t GetObjectLockCount(HostObject o) { return o ? Word(o, ObjectCountWord()) - 1 : 0; }

// A string record's layout is fixed for every plug-in: its count is always
// the first word.
int32_t GetStringLockCount(HostString s) { return s ? Word(s, 0) - 1 : 0; }

}  // namespace zpxmain
