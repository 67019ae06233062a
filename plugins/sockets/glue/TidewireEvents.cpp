// The socket library start-up, the process-wide event queue and TidePollZPX.
#include "glue/TidewireEvents.h"

#include <mutex>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

EventPool* gEventPool = nullptr;  // made at start-up, kept for the process
std::recursive_mutex gInstanceLock;
bool gPolling = false;
bool gLibraryTried = false;
bool gLibraryStarted = false;
float gHostVersion = 0.0f;

void DispatchNothing(TideEvent*) {}  // the AppleTalk kinds carry no events

using Dispatcher = void (*)(TideEvent*);
const Dispatcher kDispatchers[] = {
    &DispatchTCPEndpointEvent, &DispatchTCPListenerEvent, &DispatchUDPEndpointEvent,
    &DispatchPingEvent,        &DispatchNothing,          &DispatchNothing,
    &DispatchNothing,          &DispatchNothing,
};

void Dispatch(TideEvent* record) {
    const int32_t kind = record->kind;
    if (kind >= 0 && kind < static_cast<int32_t>(std::size(kDispatchers))) kDispatchers[kind](record);
}

// Clears the polling flag and gives the target back however the handler ends.
struct PollScope {
    PollScope() { gPolling = true; }
    ~PollScope() { gPolling = false; }
};

struct TargetHold {
    HostObject target;
    explicit TargetHold(HostObject t) : target(t) { bridge::REALLockObject(t); }
    ~TargetHold() { bridge::REALUnlockObject(target); }
};

}  // namespace

bool StartSocketLibrary() {
    if (!gLibraryTried) {
        gLibraryTried = true;
        gLibraryStarted = platform::net::StartNetworking() == 0;
    }
    return gLibraryStarted;
}

size_t EventRecordsLeft() { return gEventPool ? gEventPool->Room() : 0; }

TideEvent* AllocEventRecord() { return gEventPool ? gEventPool->Alloc() : nullptr; }

void PostEvent(TideEvent* record) {
    if (gEventPool && record) gEventPool->Post(record);
}

void ReleaseEventRecord(TideEvent* record) {
    if (!record) return;
    if (!record->keep && record->objRef) {
        bridge::REALUnlockObject(CarriedOf(record));
        record->objRef = nullptr;
    }
    gEventPool->Free(record);
}

void PurgeEvents(HostObject target) {
    if (!gEventPool) return;
    TideEvent* r = gEventPool->UnlinkTarget(target);
    while (r) {
        TideEvent* next = r->next;
        ReleaseEventRecord(r);
        r = next;
    }
}

void TidePollZPX() {
    if (!bridge::REALinRuntime() || gPolling) return;
    PollScope polling;
    if (TideEvent* record = gEventPool ? gEventPool->TakeHead() : nullptr) {
        {
            TargetHold hold(TargetOf(record));
            Dispatch(record);
        }
        ReleaseEventRecord(record);
    }
    ReceiveUDPDatagrams();
    AdvancePings();
    RefillUDPDatagramPool();
}

HostObject NewInstanceLocked(const char* className) {
    std::lock_guard guard(gInstanceLock);
    return bridge::PluginNewInstance(className);
}

void RegisterTidePoll() {
    static MethodDefinition methods[] = {{reinterpret_cast<void*>(&TidePollZPX), nullptr, "TidePollZPX", 0}};
    bridge::RegisterGlobalMethods(methods);
}

void StoreHostVersion() { gHostVersion = static_cast<float>(bridge::CachedHostVersion()); }
float HostVersion() { return gHostVersion; }

void StartTidewire() {
    StartSocketLibrary();
    if (!gEventPool) gEventPool = new EventPool();
}

}  // namespace tidewire
