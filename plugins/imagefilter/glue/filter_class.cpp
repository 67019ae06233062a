// MPImageFilter's class record: instance data ending in the filter tail,
// Status (read-only) and Threads.
#include "glue/filter_class.h"

#include <algorithm>
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/registration.h"
#include "filter_contract/filter_contract.h"
#include "core/row_dispatcher.h"

namespace imagefilter {
namespace {

using bridge::Fn;

constexpr int32_t kMaxThreads = 256;

// 32 bytes: a whole number of the host's 16-byte alignment steps, so the
// subclass's data starts right after the tail.
struct FilterData {
    int32_t threads;
    FilterTail tail;
};
static_assert(sizeof(FilterData) == 32);

extern ClassDefinition gFilterClass;

FilterData* Data(HostObject o) { return bridge::InstanceData<FilterData>(gFilterClass, o); }

void Construct(HostObject o) {
    if (FilterData* d = Data(o)) {
        d->threads = static_cast<int32_t>(std::min<uint32_t>(DefaultThreads(), kMaxThreads));
        d->tail = FilterTail{&DispatchRows, 0, 0, static_cast<uint32_t>(d->threads), 0, 0};
    }
}

int32_t GetThreads(HostObject o, intptr_t) {
    FilterData* d = Data(o);
    return d ? d->threads : 0;
}

// Below 1 means 1: the calling thread alone.
void SetThreads(HostObject o, intptr_t, int32_t value) {
    if (FilterData* d = Data(o)) {
        d->threads = std::clamp(value, 1, kMaxThreads);
        d->tail.contextA = static_cast<uint32_t>(d->threads);
    }
}

PropertyDefinition gProperties[] = {
    bridge::Property("Status As Integer", bridge::Std(), nullptr, offsetof(FilterData, tail) + offsetof(FilterTail, status)),
    bridge::Property("Threads As Integer", Fn(&GetThreads), Fn(&SetThreads)),
};

ClassDefinition gFilterClass = bridge::MakeClassDefinition({
    .name = "MPImageFilter",
    .dataSize = sizeof(FilterData),
    .constructor = &Construct,
    .properties = gProperties,
});

}  // namespace

void RegisterFilterClass() { bridge::RegisterPluginClass(&gFilterClass); }

}  // namespace imagefilter
