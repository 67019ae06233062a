#include "TidewireEvents.h"

#include <mutex>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "platform/net/socket_errors.h"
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

TideEvent* AllocEventRecord() { return gEventPool ? gEventPool->Alloc() : nullptr; }

void PostEvent(TideEvent* record) {
    if (gEventPool && record) gEventPool->Post(record);
}

void ReleaseEventRecord(TideEvent* record) {
    if (!record) return;
    if (!record->keep && record->objRef) {
        bridge::REALUnlockObject(record->objRef);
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
            TargetHold hold(record->target);
            Dispatch(record);
        }
        ReleaseEventRecord(record);
    }
    ReceiveUDPDatagrams();
    AdvancePings();
    RefillUDPDatagramPool();
}

int32_t MapSocketError(int error) {
    using namespace platform::net;
    switch (error) {
        case kErrNotEnoughMemory: return -3211;
        case kErrAddressInUse: return -3247;
        case kErrAddressNotAvailable: return -3213;
        case kErrNetworkDown: return -3249;
        case kErrNetworkUnreachable: return -3250;
        case kErrNetworkReset: return -3251;
        case kErrConnectionAborted: return -3252;
        case kErrConnectionReset: return -3253;
        case kErrNoBufferSpace: return -3211;
        case kErrTimedOut: return -3259;
        case kErrConnectionRefused: return -3260;
        case kErrHostDown: return -3261;
        case kErrHostUnreachable: return -3262;
        case kErrHostNotFound: return -7;
        case kErrNoData: return -7;
        case kErrBadAddressArgument: return -3151;
        default: return -1;
    }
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
