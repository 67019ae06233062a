// QTStatusFilterZPX: a movie player's status messages as Action events of a
// host object. The toolbox has no movie controllers yet, so a player never
// gives one and Attach answers -1, leaving the filter detached.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/QuickTime.h"

namespace quicktime {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct StatusFilterData {
    HostObject player;  // held while attached
};

extern ClassDefinition gStatusFilterClass;

StatusFilterData* DataOf(HostObject o) { return bridge::InstanceData<StatusFilterData>(gStatusFilterClass, o); }

void Detach(HostObject self) {
    StatusFilterData* d = DataOf(self);
    if (!d || !d->player) return;
    bridge::REALUnlockObject(d->player);
    d->player = nullptr;
}

int32_t Attach(HostObject self, HostObject player) {
    Detach(self);
    if (!player || !bridge::getMoviePlayerController(player)) return -1;
    return -1;  // no controller takes an action filter yet
}

void Close(HostObject self) { Detach(self); }

PropertyDefinition gProperties[] = {
    Property("Player as MoviePlayer", Std(), Std(), offsetof(StatusFilterData, player)),
};

MethodDefinition gMethods[] = {
    {Fn(&Attach), nullptr, "Attach(mplayer as movieplayer) as integer", 0},
    {Fn(&Close), nullptr, "Close", 0},
};

EventDefinition gEvents[] = {
    {"Action(message as string, flags as integer) as boolean", 0},
};

ClassDefinition gStatusFilterClass = bridge::MakeClassDefinition({
    .name = "QTStatusFilterZPX",
    .dataSize = sizeof(StatusFilterData),
    .destructor = Close,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
});

}  // namespace

void RegisterStatusFilterClass() { bridge::RegisterPluginClass(&gStatusFilterClass); }

}  // namespace quicktime
