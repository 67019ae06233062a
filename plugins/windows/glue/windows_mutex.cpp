// WindowsMutexZPX: creates or opens a named mutex, typically to learn
// whether another instance of the application runs.
#include <cstddef>
#include <iterator>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "platform/sync/sync.h"

namespace windows {
namespace {

namespace sync = platform::sync;
using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct MutexData {
    int32_t handle;
    bool release;
    HostString name;
    int32_t lasterror;
};

extern ClassDefinition gMutexClass;

MutexData* Data(HostObject o) { return bridge::InstanceData<MutexData>(gMutexClass, o); }

// Gives the handle up: released when asked, then closed, so the name goes
// with the last holder. Only a mutex handle is closed: a value host code
// put into Handle never reaches another object.
void GiveUpHandle(MutexData* d) {
    if (d->handle == 0) return;
    const auto h = static_cast<sync::HANDLE>(d->handle);
    if (d->release) sync::ReleaseMutex(h);
    sync::CloseMutex(h);
    d->handle = 0;
}

void ForgetName(MutexData* d) {
    if (d->name) bridge::REALUnlockString(d->name);
    d->name = nullptr;
}

void Attach(HostObject o, HostString name, bool create) {
    MutexData* d = Data(o);
    if (!d) return;
    ForgetName(d);
    d->lasterror = -1;
    GiveUpHandle(d);
    if (!name) return;
    bridge::REALLockString(name);
    d->name = name;
    const std::string bytes(bridge::StringBytes(name));
    const sync::HANDLE h = create ? sync::CreateMutexA(nullptr, 0, bytes.c_str())
                                  : sync::OpenMutexA(sync::MUTEX_ALL_ACCESS, 0, bytes.c_str());
    d->lasterror = static_cast<int32_t>(platform::files::GetLastError());
    if (h != 0) {
        d->release = true;
        d->handle = static_cast<int32_t>(h);
    }
}

void Create(HostObject o, HostString name) { Attach(o, name, true); }
void Open(HostObject o, HostString name) { Attach(o, name, false); }

void Close(HostObject o) {
    MutexData* d = Data(o);
    if (!d) return;
    GiveUpHandle(d);
    ForgetName(d);
}

constexpr uint32_t kPropertyFlags = 6;
constexpr uint32_t kMethodFlags = 4;

PropertyDefinition gProperties[] = {
    Property("Handle as Integer", Std(), Std(), offsetof(MutexData, handle), kPropertyFlags),
    Property("Release as Boolean", Std(), Std(), offsetof(MutexData, release), kPropertyFlags),
    Property("Name as String", Std(), nullptr, offsetof(MutexData, name), kPropertyFlags),
    Property("Lasterror as Integer", Std(), Std(), offsetof(MutexData, lasterror), kPropertyFlags),
};

MethodDefinition gMethods[] = {
    {Fn(&Create), nullptr, "Create(name as string)", kMethodFlags},
    {Fn(&Open), nullptr, "Open(name as string)", kMethodFlags},
    {Fn(&Close), nullptr, "Close", kMethodFlags},
};

ClassDefinition gMutexClass = bridge::MakeClassDefinition({
    .name = "WindowsMutexZPX",
    .dataSize = sizeof(MutexData),
    .destructor = &Close,
    .properties = gProperties,
    .methods = gMethods,
    .flags = 4,
});

}  // namespace

void RegisterMutexClass() { bridge::RegisterPluginClass(&gMutexClass); }

}  // namespace windows
