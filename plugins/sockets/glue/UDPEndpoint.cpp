// UDPEndpointZPX, the host side: methods, properties, the dispatcher of
// event kind 2 and the class tables, over the socket work of the core.
#include "glue/UDPEndpoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/LocalBinding.h"
#include "glue/Datagram.h"
#include "glue/DatagramPools.h"
#include "glue/Handlers.h"
#include "glue/TidewireEvents.h"
#include "bridge/class_record.h"
#include "bridge/helpers.h"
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

// Posting, kind 2. A record that cannot be had drops the event; a datagram
// it would have carried is given back.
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

void PostUDPError(UDPEndpointData* d, int32_t code) {
    d->lastErrorCode = code;
    Post(d, kUDPErrorEvent, code);
}

// Takes over the datagram's reference.
bool PostDatagramReceived(UDPEndpointData* d, HostObject datagram) {
    if (Post(d, kDatagramReceivedEvent, 0, datagram)) return true;
    bridge::REALUnlockObject(datagram);
    return false;
}

// Takes a reference of its own.
void PostResend(UDPEndpointData* d, HostObject datagram) {
    bridge::REALLockObject(datagram);
    if (Post(d, kResendEvent, 0, datagram))
        d->pendingResends += 1;
    else
        bridge::REALUnlockObject(datagram);
}

void Report(UDPEndpointData* d, int32_t code) {
    if (code != 0) PostUDPError(d, code);
}

bool OpenEndpoint(UDPEndpointData* d) {
    // LocalAddress counts only with UseLocalAddress, so that an endpoint
    // meant for the loopback is not reached from everywhere.
    const std::string local = Text(d->localAddress);
    const std::optional<uint32_t> address = LocalBindAddress(d->useLocalAddress ? &local : nullptr);
    if (!ValidPort(d->localPort) || !address) {
        PostUDPError(d, kInvalidArgumentCode);
        return false;
    }
    if (d->link.Has(kUDPOpen)) d->link.Close();
    if (!StartSocketLibrary()) return false;  // inert, as at construction
    if (const int32_t code = d->link.Open(*address, d->localPort)) {
        PostUDPError(d, code);
        return false;
    }
    Post(d, kBoundEvent);
    return true;
}

void SendDatagram(UDPEndpointData* d, HostObject datagram) {
    if (!datagram || !d->link.Has(kUDPOpen | kUDPBound)) return;
    UDPDatagramData* u = UDPDatagramOf(datagram);
    if (!u) return;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!DatagramPayload(datagram, &bytes, &length) || !u->address) return;
    uint32_t address = u->parsedAddress;
    if (u->parsed != u->address) {
        // A dotted address is read once per string; a name is looked up at
        // every send.
        bool dotted = false;
        if (!DestinationAddress(Text(u->address), &address, &dotted)) {
            PostUDPError(d, kTideBadAddress);
            return;
        }
        if (dotted) {
            u->parsed = u->address;
            u->parsedAddress = address;
        }
    }
    const int32_t code = d->link.Send(bytes, static_cast<size_t>(length), address, u->port);
    if (code == UDPEndpointSocket::kWouldBlock)
        PostResend(d, datagram);
    else
        Report(d, code);
}

// The receive side of the core: each datagram becomes a pooled object
// carried by a DatagramReceived event.
size_t RoomForDatagrams(void*) { return EventRecordsLeft(); }

bool DeliverDatagram(void* context, const uint8_t* bytes, size_t n, uint32_t address, uint16_t port) {
    auto* d = static_cast<UDPEndpointData*>(context);
    // Without an object or an event record to carry it the packet is
    // dropped (records run short here only when a peer thread took the last
    // ones meanwhile). An empty datagram is one too: it arrives with no bytes.
    auto* block = n > 0 ? static_cast<uint8_t*>(std::malloc(n)) : nullptr;
    HostObject datagram = block || n == 0 ? UDPDatagramPool().Take() : nullptr;
    if (!datagram) {
        std::free(block);
        return false;
    }
    if (block) std::memcpy(block, bytes, n);
    FillReceived(datagram, block, static_cast<int32_t>(n), address, port);
    return PostDatagramReceived(d, datagram);
}

void ReceivePending(UDPEndpointData* d) {
    const UDPReceiveSink sink{d, &RoomForDatagrams, &DeliverDatagram};
    Report(d, d->link.Receive(sink));
}

bool ChangeMembership(UDPEndpointData* d, HostString group, bool join) {
    const std::string text = Text(group);
    if (!d->link.Has(kUDPOpen) || text.empty()) return false;
    const int32_t code = d->link.ChangeMembership(text, join);
    Report(d, code);
    return code == 0;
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
    if (UDPEndpointData* d = Data(o)) d->link.Close();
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
    if (d && !d->link.Has(kUDPBound)) ReplaceString(d->localAddress, value);
}

bool GetBound(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && d->link.Has(kUDPBound);
}

void SetBound(HostObject o, intptr_t, bool value) {
    UDPEndpointData* d = Data(o);
    if (!d) return;
    const bool bound = d->link.Has(kUDPBound);
    if (value && !bound) OpenEndpoint(d);
    if (!value && bound) d->link.Close();
}

bool GetPendingData(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && d->pendingResends > 0;
}

int32_t GetTTL(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d ? d->link.MulticastTTL() : 0;
}

void SetTTL(HostObject o, intptr_t, int32_t value) {
    if (UDPEndpointData* d = Data(o)) d->link.SetMulticastTTL(value);
}

bool GetLoopback(HostObject o, intptr_t) {
    UDPEndpointData* d = Data(o);
    return d && d->link.MulticastLoopback();
}

void SetLoopback(HostObject o, intptr_t, bool value) {
    if (UDPEndpointData* d = Data(o)) Report(d, d->link.SetMulticastLoopback(value));
}

bool GetDontRoute(HostObject o, intptr_t param) {
    UDPEndpointData* d = Data(o);
    return d && param == 1 && d->dontRoute;
}

void SetDontRoute(HostObject o, intptr_t param, bool value) {
    UDPEndpointData* d = Data(o);
    if (!d || param != 1) return;
    d->dontRoute = value;
    Report(d, d->link.SetDontRoute(value));
}

void Dispatch(TideEvent* r) {
    HostObject o = TargetOf(r);
    UDPEndpointData* d = Data(o);
    if (!d) return;
    switch (r->code) {
        case kDatagramReceivedEvent:
            CallHandler(d->onDatagramReceived, o, CarriedOf(r));
            if (r->objRef) bridge::REALUnlockObject(CarriedOf(r));
            r->objRef = nullptr;
            break;
        case kUDPErrorEvent: CallHandler(d->onError, o, r->a); break;
        case kResendEvent:
            SendDatagram(d, CarriedOf(r));
            if (r->objRef) bridge::REALUnlockObject(CarriedOf(r));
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
        d->link.MakeFetchBuffer();  // Open tries again when this fails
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
    d->link.Release();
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

void DispatchUDPEndpointEvent(TideEvent* record) { Dispatch(record); }

void ReceiveUDPDatagrams() {
    auto& list = EndpointList();
    if (!list.empty() && !UDPEndpointSocket::MarkReadable())
        for (UDPEndpointData* d : list) d->link.MarkReady();
    for (UDPEndpointData* d : list)
        if (d->link.Pending()) ReceivePending(d);
}

void RegisterUDPEndpointClass() { bridge::RegisterClassRecord(&gUDPEndpointClass); }

}  // namespace tidewire
