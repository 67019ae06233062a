// TCPListenerZPX and ConnectionRequestZPX, the host side: the instance
// records, the request's methods, the listener's methods and properties over
// its TCPAcceptor, the dispatcher of event kind 1, and the class tables.
#include "glue/TCPListener.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/LocalBinding.h"
#include "core/TCPListener_Win32.h"
#include "glue/Handlers.h"
#include "glue/HostValues.h"
#include "glue/TidewireEvents.h"

namespace tidewire {
namespace {

namespace net = platform::net;

enum ListenerCodes : int32_t { kNewConnection = 0, kErrorEvent = 1, kBoundEvent = 2 };

// Host code's events, in registration order; the handler slots follow it.
enum ListenerEvent : size_t { kOnOpen, kOnClose, kOnNewConnection, kOnError, kOnBound, kListenerEventCount };

EventDefinition gEvents[] = {
    {"Open", 0}, {"Close", 0}, {"NewConnection(req as ConnectionRequestZPX)", 0},
    {"Error(errCode as Integer)", 0}, {"Bound", 0},
};
static_assert(std::size(gEvents) == kListenerEventCount);

struct ConnectionRequestData {
    HostObject owner;  // not referenced
    int32_t kind;      // 0: a TCP/IP request
    net::Socket socket;
    uint32_t remote;  // network byte order
    uint32_t spare;
};

void FillRequest(void* context, EventObject request, net::Socket s, uint32_t remote);
void EmptyRequest(void* context, EventObject request);
bool PostNewConnection(void* context, EventObject request);

// The instance data, in the documented field order: self, the flags (which
// the acceptor keeps), the properties' fields, the handlers, then the
// acceptor's socket, thread and requests.
struct TCPListenerData {
    explicit TCPListenerData(HostObject o)
        : self(o), acceptor(TCPAcceptorSink{this, &FillRequest, &EmptyRequest, &PostNewConnection}, flags) {}

    HostObject self;  // not referenced
    std::atomic<uint32_t> flags{0};  // TCPAcceptor::Flags
    int32_t lastErrorCode = 0;
    int32_t port = 0;  // after Listen, the port actually bound
    bridge::StringRef localAddress;  // stored only
    bool useLocalAddress = false;    // stored only
    void* handlers[kListenerEventCount] = {};  // host code's implementations, or null
    TCPAcceptor acceptor;
};

extern ClassDefinition gRequestClass;
extern ClassDefinition gListenerClass;

ConnectionRequestData* Request(HostObject o) { return bridge::InstanceData<ConnectionRequestData>(gRequestClass, o); }
TCPListenerData* Data(HostObject o) { return bridge::InstanceData<TCPListenerData>(gListenerClass, o); }

// ConnectionRequestZPX

void RequestConstructor(HostObject o) { *Request(o) = ConnectionRequestData{}; }

void CloseRequestSocket(ConnectionRequestData* r) {
    if (r->socket != net::kNoSocket) net::CloseSocket(r->socket);
    r->socket = net::kNoSocket;
}

void RequestDestructor(HostObject o) { CloseRequestSocket(Request(o)); }

void Refuse(HostObject o) {
    if (ConnectionRequestData* r = Request(o)) CloseRequestSocket(r);
}

HostString RequestAddress(HostObject o) {
    ConnectionRequestData* r = Request(o);
    if (!r || r->kind != 0) return nullptr;
    return bridge::BuildHostString(net::FormatIPv4(r->remote), rbsdk::kEncodingASCII);
}

HostObject RequestDDPAddress(HostObject) { return nullptr; }

// The acceptor's sink (either thread).

void FillRequest(void* context, EventObject request, net::Socket s, uint32_t remote) {
    ConnectionRequestData* r = Request(static_cast<HostObject>(request));
    r->owner = static_cast<TCPListenerData*>(context)->self;
    r->kind = 0;
    r->socket = s;
    r->remote = remote;
}

void EmptyRequest(void*, EventObject request) {
    ConnectionRequestData* r = Request(static_cast<HostObject>(request));
    CloseRequestSocket(r);
    *r = ConnectionRequestData{};
}

bool PostNewConnection(void* context, EventObject request) {
    TideEvent* r = AllocEventRecord();
    if (!r) return false;
    r->kind = kTCPListenerEvent;
    r->target = static_cast<TCPListenerData*>(context)->self;
    r->code = kNewConnection;
    r->objRef = request;
    r->keep = 1;  // the listener owns its requests
    PostEvent(r);
    return true;
}

// TCPListenerZPX

void PostError(TCPListenerData* d, int32_t code) {
    d->lastErrorCode = code;  // posted from the host's thread only
    if (TideEvent* r = AllocEventRecord()) {
        r->kind = kTCPListenerEvent;
        r->target = d->self;
        r->code = kErrorEvent;
        r->a = code;
        PostEvent(r);
    }
}

void Stop(HostObject o) {
    if (TCPListenerData* d = Data(o)) d->acceptor.Stop();
}

bool ListenOn(HostObject o, int32_t port) {
    TCPListenerData* d = Data(o);
    if (!d || d->acceptor.Has(TCPAcceptor::kDying)) return false;
    // LocalAddress counts only with UseLocalAddress: a server meant for the
    // loopback must not listen everywhere.
    const std::string local = Text(d->localAddress.get());
    const std::optional<uint32_t> address = LocalBindAddress(d->useLocalAddress ? &local : nullptr);
    if (!ValidPort(port) || !address) {
        PostError(d, kInvalidArgumentCode);
        return false;
    }
    if (const int32_t err = d->acceptor.Listen(*address, port, &d->port)) {
        PostError(d, err);
        return false;
    }
    CallHandler(d->handlers[kOnBound], o);
    return true;
}

bool Listen(HostObject o) {
    TCPListenerData* d = Data(o);
    return d && ListenOn(o, d->port);
}

HostString GetLocalAddress(HostObject o, intptr_t) {
    TCPListenerData* d = Data(o);
    return d ? NewReference(d->localAddress.get()) : nullptr;
}

void SetLocalAddress(HostObject o, intptr_t, HostString v) {
    TCPListenerData* d = Data(o);
    if (d && !d->acceptor.Listening()) ReplaceString(d->localAddress, v);
}

bool GetListening(HostObject o, intptr_t param) {
    TCPListenerData* d = Data(o);
    return d && param == 1 && d->acceptor.Listening();
}

void SetListening(HostObject o, intptr_t param, bool v) {
    TCPListenerData* d = Data(o);
    if (!d || param != 1) return;
    const bool listening = d->acceptor.Listening();
    if (v && !listening) Listen(o);
    if (!v && listening) Stop(o);
}

// Dispatcher of kind 1, on the host's thread.
void Dispatch(TideEvent* r) {
    HostObject o = TargetOf(r);
    TCPListenerData* d = Data(o);
    if (!d) return;
    switch (r->code) {
        case kNewConnection:
            CallHandler(d->handlers[kOnNewConnection], o, CarriedOf(r));
            // Back to the free list: a connection the handler neither accepted
            // nor refused is closed here.
            d->acceptor.ReturnDelivered(r->objRef);
            break;
        case kErrorEvent: CallHandler(d->handlers[kOnError], o, r->a); break;
        case kBoundEvent: CallHandler(d->handlers[kOnBound], o); break;
        default: break;
    }
}

void ListenerConstructor(HostObject o) {
    auto* d = new (Data(o)) TCPListenerData(o);
    for (size_t i = 0; i < kListenerEventCount; ++i) d->handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    if (!StartSocketLibrary()) {
        PostError(d, kTideTransportUnavailable);
        return;
    }
    TCPAcceptor::Requests made;
    for (EventObject& request : made) request = NewInstanceLocked("ConnectionRequestZPX");
    d->acceptor.AdoptRequests(made);
    d->acceptor.OpenEventObject();
    CallHandler(d->handlers[kOnOpen], o);
}

void ListenerDestructor(HostObject o) {
    TCPListenerData* d = Data(o);
    if (!d) return;
    d->acceptor.MarkDying();
    CallHandler(d->handlers[kOnClose], o);
    d->acceptor.CloseForDestruction();
    // Purged before the requests go, so no queued event names a dead request.
    PurgeEvents(o);
    for (EventObject request : d->acceptor.TakeRequests())
        if (request) bridge::REALUnlockObject(static_cast<HostObject>(request));
    d->~TCPListenerData();  // the event object and the held string go with it
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

MethodDefinition gRequestMethods[] = {
    {Fn(&Refuse), nullptr, "Refuse", 0},
    {Fn(&RequestAddress), nullptr, "Address() as String", 0},
    {Fn(&RequestDDPAddress), nullptr, "DDPAddress() as DDPAddressZPX", 0},
};

ClassDefinition gRequestClass = bridge::MakeClassDefinition({
    .name = "ConnectionRequestZPX",
    .dataSize = sizeof(ConnectionRequestData),
    .constructor = &RequestConstructor,
    .destructor = &RequestDestructor,
    .methods = gRequestMethods,
});

PropertyDefinition gListenerProperties[] = {
    Property("Port as Integer", Std(), Std(), offsetof(TCPListenerData, port)),
    Property("LocalAddress as String", Fn(&GetLocalAddress), Fn(&SetLocalAddress)),
    Property("Listening as Boolean", Fn(&GetListening), Fn(&SetListening), 1),
    Property("UseLocalAddress as Boolean", Std(), Std(), offsetof(TCPListenerData, useLocalAddress)),
    Property("LastErrorCode as Integer", Std(), Std(), offsetof(TCPListenerData, lastErrorCode)),
};

MethodDefinition gListenerMethods[] = {
    {Fn(&Listen), nullptr, "Listen as Boolean", 0},
    {Fn(&ListenOn), nullptr, "Listen(port as Integer) as Boolean", 0},
    {Fn(&Stop), nullptr, "Stop", 0},
};

ClassDefinition gListenerClass = bridge::MakeClassDefinition({
    .name = "TCPListenerZPX",
    .dataSize = sizeof(TCPListenerData),
    .constructor = &ListenerConstructor,
    .destructor = &ListenerDestructor,
    .properties = gListenerProperties,
    .methods = gListenerMethods,
    .events = gEvents,
});

}  // namespace

net::Socket RequestSocket(HostObject request) {
    ConnectionRequestData* r = Request(static_cast<HostObject>(request));
    return r ? r->socket : net::kNoSocket;
}

net::Socket TakeRequestSocket(HostObject request) {
    ConnectionRequestData* r = Request(static_cast<HostObject>(request));
    if (!r) return net::kNoSocket;
    const net::Socket s = r->socket;
    r->socket = net::kNoSocket;
    return s;
}

void DispatchTCPListenerEvent(TideEvent* record) { Dispatch(record); }

void RegisterConnectionRequestClass() { bridge::RegisterClassRecord(&gRequestClass); }
void RegisterTCPListenerClass() { bridge::RegisterClassRecord(&gListenerClass); }

}  // namespace tidewire
