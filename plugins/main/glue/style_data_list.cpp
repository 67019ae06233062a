// The class StyleDataListZPX: Count and Style(index) over the held runs.
#include "glue/style_data_list.h"

#include <cstddef>
#include <new>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

struct ListData {
    int32_t count;  // what host code sees; setting it leaves the runs alone
    std::vector<HostObject>* runs;  // owned, held references
};

ListData* Data(HostObject o) { return bridge::InstanceData<ListData>(gStyleDataListClass, o); }

void GiveBack(std::vector<HostObject>& runs) {
    for (HostObject run : runs) bridge::REALUnlockObject(run);
    runs.clear();
}

void Destroy(HostObject o) {
    ListData* d = Data(o);
    if (!d) return;
    if (d->runs) {
        GiveBack(*d->runs);
        delete d->runs;
        d->runs = nullptr;
    }
    d->count = 0;
}

HostObject Style(HostObject o, int32_t index) {
    ListData* d = Data(o);
    if (!d || !d->runs || index < 1 || static_cast<size_t>(index) > d->runs->size()) return nullptr;
    HostObject run = (*d->runs)[static_cast<size_t>(index) - 1];
    bridge::REALLockObject(run);
    return run;
}

PropertyDefinition gProperties[] = {
    bridge::Property("Count as Integer", bridge::Std(), bridge::Std(), offsetof(ListData, count)),
};

MethodDefinition gMethods[] = {
    {bridge::Fn(Style), nullptr, "Style(index as integer) as StyleDataZPX", 0},
};

}  // namespace

ClassDefinition gStyleDataListClass = bridge::MakeClassDefinition({
    .name = "StyleDataListZPX",
    .dataSize = sizeof(ListData),
    .destructor = Destroy,
    .properties = gProperties,
    .methods = gMethods,
});

StyleRuns::~StyleRuns() { GiveBack(runs_); }

void StyleRuns::append(HostObject run) {
    try {
        runs_.push_back(run);
    } catch (const std::bad_alloc&) {
        bridge::REALUnlockObject(run);
    }
}

HostObject NewStyleDataList(StyleRuns&& runs) {
    if (runs.runs_.empty()) return nullptr;
    auto* held = new (std::nothrow) std::vector<HostObject>();
    if (!held) return nullptr;
    HostObject list = bridge::PluginNewInstance("StyleDataListZPX");
    ListData* d = Data(list);
    if (!d) {
        delete held;
        if (list) bridge::REALUnlockObject(list);
        return nullptr;
    }
    held->swap(runs.runs_);
    d->runs = held;
    d->count = static_cast<int32_t>(held->size());
    return list;
}

}  // namespace zpxmain
