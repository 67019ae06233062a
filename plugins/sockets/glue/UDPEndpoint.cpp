// UDPEndpointZPX, the host side: methods, properties, the dispatcher of
// event kind 2 and the class tables.
#include "glue/UDPEndpoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "core/LocalBinding.h"
#include "glue/DatagramPools.h"
#include "glue/Handlers.h"
#include "glue/TidewireEvents.h"
#include "glue/UDPEndpoint_Win32.h"
#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"

namespace tidewire {
namespace {

extern ClassDefinition gUDPEndpointClass;

EventDefinition gEvents[] = {
    {"Open", 0}, {"Close", 0}, {"DatagramReceived(data as UDPDatagramZPX)", 0}, {"Error(errCode as Integer)", 0},
    {"Bound", 0},
};

// Live endpoints whose socket library started, in creation order; the
// receive step walks it. Lives for the process.
std::vector<UDPEndpointData*>& EndpointList() {
    static auto& list = *new std::vector<UDPEndpointData*>();
    return list;
}

int32_t gLiveEndpoints = 0;

UDPEndpointData* Data(HostObject o) { return bridge::InstanceData<UDPEndpointData>(gUDPEndpointClass, o); }

bool Post(UDPEndpointData* d, int32_t code, int32_t a = 0, HostObject obj = nullptr) {
    TideEvent* r = AllocEventRecord();
    if (!r) return false;
    r->kind = kUDPEndpointEvent;
    r->target = d->self;
    r->code = code;
    r->a = a;
    r->objRef = obj;
    PostEvent(r);
    return true;
}

bool Open(HostObject o) {
    UDPEndpointData* d = Data(o);
    return d && OpenEndpoint(d);
}

bool OpenPort(HostObject o, int32_t port) {
    UDPEndpointData* d = Data(o);
    if (!d) return false;
    if (!ValidPort(port)) {  // not kept: LocalPort never holds a port no socket can have
        PostUDPError(d, kInvalidArgumentCode);
        return false;
    }
    d->localPort = port;
    return OpenEndpoint(d);
}

void Close(HostObject o) {
    if (UDPEndpointData* d = Data(o)) CloseEndpoint(d);
}

void Write(HostObject o, HostObject datagram) {
    if (UDPEndpointData* d = Data(o)) SendDatagram(d, datagram);
}

bool Join(HostObject o, HostString group) {
    UDPEndpointData* d = Data(o);
    return d && ChangeMembership(d, group, true);
}

void Leave(HostObject o, HostString group) {
    if (UDPEndpointData* d = Data(o)) ChangeMembership(d, group, false);
}

HostString GetLocalAddress(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d ? NewReference(d->localAddress) : nullptr;
}

void SetLocalAddress(HostObject o, intptr_t, HostString value) {
    UDPEndpointData* d = Data(o);
    if (d && !(d->flags & kUDPBound)) ReplaceString(d->localAddress, value);
}

bool GetBound(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && (d->flags & kUDPBound);
}

void SetBound(HostObject o, intptr_t, bool value) {
    UDPEndpointData* d = Data(o);
    if (!d) return;
    const bool bound = d->flags & kUDPBound;
    if (value && !bound) OpenEndpoint(d);
    if (!value && bound) CloseEndpoint(d);
}

bool GetPendingData(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && d->pendingResends > 0;
}

int32_t GetTTL(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d ? ReadMulticastTTL(d) : 0;
}

void SetTTL(HostObject o, intptr_t, int32_t value) {
    if (UDPEndpointData* d = Data(o)) WriteMulticastTTL(d, value);
}

bool GetLoopback(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && ReadMulticastLoopback(d);
}

void SetLoopback(HostObject o, intptr_t, bool value) {
    if (UDPEndpointData* d = Data(o)) WriteMulticastLoopback(d, value);
}

bool GetDontRoute(HostObject o, intptr_t param) {
    UDPEndpointData* d = Data(o);
    return d && param == 1 && d->dontRoute;
}

void SetDontRoute(HostObject o, intptr_t param, bool value) {
    UDPEndpointData* d = Data(o);
    if (d && param == 1) WriteDontRoute(d, value);
}

void Dispatch(TideEvent* r) {
    HostObject o = r->target;
    UDPEndpointData* d = Data(o);
    if (!d) return;
    switch (r->code) {
        case kDatagramReceivedEvent:
            CallHandler(d->onDatagramReceived, o, r->objRef);
            if (r->objRef) bridge::REALUnlockObject(r->objRef);
            r->objRef = nullptr;
            break;
        case kUDPErrorEvent: CallHandler(d->onError, o, r->a); break;
        case kResendEvent:
            SendDatagram(d, r->objRef);
            if (r->objRef) bridge::REALUnlockObject(r->objRef);
            r->objRef = nullptr;
            d->pendingResends -= 1;
            break;
        case kBoundEvent: CallHandler(d->onBound, o); break;
        default: break;
    }
}

void Constructor(HostObject o) {
    auto* d = Data(o);
    *d = UDPEndpointData{};
    ++gLiveEndpoints;
    d->self = o;
    void** handlers[] = {&d->onOpen, &d->onClose, &d->onDatagramReceived, &d->onError, &d->onBound};
    for (size_t i = 0; i < std::size(handlers); ++i) *handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    if (StartSocketLibrary()) {
        MakeFetchBuffer(d);  // Open tries again when this fails
        UDPDatagramPool().Refill();
        EndpointList().push_back(d);
    }
    CallHandler(d->onOpen, o);
}

void Destructor(HostObject o) {
    UDPEndpointData* d = Data(o);
    if (!d) return;
    --gLiveEndpoints;
    auto& list = EndpointList();
    list.erase(std::remove(list.begin(), list.end(), d), list.end());
    CallHandler(d->onClose, o);
    if (d->socket != platform::net::kNoSocket) {
        UnwatchEndpoint(d);
        platform::net::CloseSocket(d->socket);
        d->socket = platform::net::kNoSocket;
    }
    d->flags = 0;
    std::free(d->fetchBuffer);
    d->fetchBuffer = nullptr;
    PurgeEvents(o);
    ReplaceString(d->localAddress, nullptr);
    if (gLiveEndpoints == 0) UDPDatagramPool().Empty();
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

PropertyDefinition gProperties[] = {
    Property("LocalPort as Integer", Std(), Std(), offsetof(UDPEndpointData, localPort)),
    Property("LocalAddress as String", Fn(&GetLocalAddress), Fn(&SetLocalAddress)),
    Property("Bound as Boolean", Fn(&GetBound), Fn(&SetBound)),
    Property("PendingData as Boolean", Fn(&GetPendingData), nullptr),
    Property("MulticastTTL as Integer", Fn(&GetTTL), Fn(&SetTTL)),
    Property("MulticastLoopback as Boolean", Fn(&GetLoopback), Fn(&SetLoopback)),
    Property("UseLocalAddress as Boolean", Std(), Std(), offsetof(UDPEndpointData, useLocalAddress)),
    Property("LastErrorCode as Integer", Std(), Std(), offsetof(UDPEndpointData, lastErrorCode)),
    Property("DontRoute as Boolean", Fn(&GetDontRoute), Fn(&SetDontRoute), 1),
};

MethodDefinition gMethods[] = {
    {Fn(&Open), nullptr, "Open() as Boolean", 0},
    {Fn(&OpenPort), nullptr, "Open(inPort as Integer) as Boolean", 0},
    {Fn(&Close), nullptr, "Close", 0},
    {Fn(&Write), nullptr, "Write(inDatagram as DatagramZPX)", 0},
    {Fn(&Join), nullptr, "JoinMulticastGroup(group as String) as Boolean", 0},
    {Fn(&Leave), nullptr, "LeaveMulticastGroup(group as String)", 0},
};

ClassDefinition gUDPEndpointClass = bridge::MakeClassDefinition({
    .name = "UDPEndpointZPX",
    .dataSize = sizeof(UDPEndpointData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
});

}  // namespace

void PostUDPError(UDPEndpointData* d, int32_t code) {
    d->lastErrorCode = code;
    Post(d, kUDPErrorEvent, code);
}

bool PostDatagramReceived(UDPEndpointData* d, HostObject datagram) {
    if (Post(d, kDatagramReceivedEvent, 0, datagram)) return true;
    bridge::REALUnlockObject(datagram);
    return false;
}

void PostResend(UDPEndpointData* d, HostObject datagram) {
    bridge::REALLockObject(datagram);
    if (Post(d, kResendEvent, 0, datagram))
        d->pendingResends += 1;
    else
        bridge::REALUnlockObject(datagram);
}

void PostBound(UDPEndpointData* d) { Post(d, kBoundEvent); }

void DispatchUDPEndpointEvent(TideEvent* record) { Dispatch(record); }

void ReceiveUDPDatagrams() {
    auto& list = EndpointList();
    MarkReadable(list);
    for (UDPEndpointData* d : list)
        if (!d->watched || d->ready) ReceivePending(d);
}

void RegisterUDPEndpointClass() { bridge::RegisterClassRecord(&gUDPEndpointClass); }

}  // namespace tidewire
