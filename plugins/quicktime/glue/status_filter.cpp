// QTStatusFilterZPX and MoviePlayerActionFilterZPX: a movie player's
// controller actions as Action events of host objects. Each object puts
// its own filter procedure on the controller with itself as the reference;
// a controller holds one filter, so attaching another object replaces it.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/quicktime.h"
#include "movietoolbox/movie_controller.h"
#include "movietoolbox/quickdraw.h"

namespace quicktime {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct FilterData {
    HostObject player;  // held while attached
};

extern ClassDefinition gStatusFilterClass;
extern ClassDefinition gActionFilterClass;
extern EventDefinition gStatusEvents[1];
extern EventDefinition gActionEvents[1];

using StatusEvent = bool (*)(HostObject, HostString, int32_t);
using ActionEvent = bool (*)(HostObject, int32_t, HostMemoryBlock);

// Host code may draw in its handler; the current port is put back after it.
struct SavedPort {
    CGrafPtr port = 0;
    GDHandle device = 0;
    SavedPort() { GetGWorld(&port, &device); }
    ~SavedPort() { SetGWorld(port, device); }
};

Boolean StatusProcedure(MovieController, int16_t action, void* params, int64_t refCon) {
    if (action != mcActionShowStatusString) return false;
    SavedPort saved;
    HostObject self = reinterpret_cast<HostObject>(refCon);
    auto handler = self ? reinterpret_cast<StatusEvent>(bridge::GetEventInstance(self, &gStatusEvents[0])) : nullptr;
    if (!handler) return false;
    bridge::REALLockObject(self);
    const auto* record = static_cast<const QTStatusStringRecord*>(params);
    HostString message = record && record->statusString
                             ? bridge::BuildHostString(std::string_view(record->statusString), 0xFFFF)
                             : nullptr;
    const bool result = handler(self, message, record ? record->stringTypeFlags : 0);
    if (message) bridge::REALUnlockString(message);
    bridge::REALUnlockObject(self);
    return result;
}

Boolean ActionProcedure(MovieController, int16_t action, void* params, int64_t refCon) {
    HostObject self = reinterpret_cast<HostObject>(refCon);
    auto handler = self ? reinterpret_cast<ActionEvent>(bridge::GetEventInstance(self, &gActionEvents[0])) : nullptr;
    if (!handler) return false;
    bridge::REALLockObject(self);
    bool result = false;
    {
        SavedPort saved;
        // Over the controller's own parameter memory, so host code may change
        // it; a parameter that is a value (a step count, a flag) has no memory.
        HostMemoryBlock block = params && MTBActionTakesPointer(action) ? bridge::PtrToMemoryBlock(params) : nullptr;
        result = handler(self, int32_t(action), block);
        if (block) bridge::REALUnlockObject(reinterpret_cast<HostObject>(block));
    }
    bridge::REALUnlockObject(self);
    return result;
}

FilterData* DataOf(HostObject o) {
    if (auto* d = bridge::InstanceData<FilterData>(gStatusFilterClass, o)) return d;
    return bridge::InstanceData<FilterData>(gActionFilterClass, o);
}

void Detach(HostObject self) {
    FilterData* d = DataOf(self);
    if (!d || !d->player) return;
    if (const uint32_t mc = bridge::getMoviePlayerController(d->player)) MCSetActionFilterWithRefCon(mc, nullptr, 0);
    bridge::REALUnlockObject(d->player);
    d->player = nullptr;
}

int32_t AttachWith(HostObject self, HostObject player, MCActionFilterWithRefConProcPtr procedure) {
    Detach(self);
    FilterData* d = DataOf(self);
    const uint32_t mc = player ? bridge::getMoviePlayerController(player) : 0;
    if (!d || !mc) return -1;
    const int32_t err = MCSetActionFilterWithRefCon(mc, procedure, reinterpret_cast<int64_t>(self));
    if (err == 0) {
        bridge::REALLockObject(player);
        d->player = player;
    }
    return err;
}

int32_t AttachStatus(HostObject self, HostObject player) { return AttachWith(self, player, StatusProcedure); }
int32_t AttachAction(HostObject self, HostObject player) { return AttachWith(self, player, ActionProcedure); }

void Close(HostObject self) { Detach(self); }

PropertyDefinition gProperties[] = {
    Property("Player as MoviePlayer", Std(), Std(), offsetof(FilterData, player)),
};

MethodDefinition gStatusMethods[] = {
    {Fn(&AttachStatus), nullptr, "Attach(mplayer as movieplayer) as integer", 0},
    {Fn(&Close), nullptr, "Close", 0},
};
MethodDefinition gActionMethods[] = {
    {Fn(&AttachAction), nullptr, "Attach(mplayer as movieplayer) as integer", 0},
    {Fn(&Close), nullptr, "Close", 0},
};

EventDefinition gStatusEvents[] = {
    {"Action(message as string, flags as integer) as boolean", 0},
};
EventDefinition gActionEvents[] = {
    {"Action(action as integer, parameter as memoryblock) as boolean", 0},
};

ClassDefinition gStatusFilterClass = bridge::MakeClassDefinition({
    .name = "QTStatusFilterZPX",
    .dataSize = sizeof(FilterData),
    .destructor = Close,
    .properties = gProperties,
    .methods = gStatusMethods,
    .events = gStatusEvents,
});
ClassDefinition gActionFilterClass = bridge::MakeClassDefinition({
    .name = "MoviePlayerActionFilterZPX",
    .dataSize = sizeof(FilterData),
    .destructor = Close,
    .properties = gProperties,
    .methods = gActionMethods,
    .events = gActionEvents,
});

}  // namespace

void RegisterStatusFilterClass() { bridge::RegisterPluginClass(&gStatusFilterClass); }
void RegisterActionFilterClass() { bridge::RegisterPluginClass(&gActionFilterClass); }

}  // namespace quicktime
