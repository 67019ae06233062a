#include "glue/TCPListener_Win32.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <string>

#include "glue/Handlers.h"
#include "core/PeerThread.h"
#include "glue/TidewireEvents.h"
#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "platform/net/network_events.h"
#include "platform/net/socket_errors.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

namespace net = platform::net;

constexpr int kRequestSlots = 16;
constexpr int kBacklog = 10;

enum ListenerFlags : uint32_t { kOpen = 0x1, kListening = 0x2, kDying = 0x4 };
enum ListenerCodes : int32_t { kNewConnection = 0, kErrorEvent = 1, kBoundEvent = 2 };

struct ConnectionRequestData {
    HostObject owner;
    int32_t kind;
    net::Socket socket;
    uint32_t remote;
    uint32_t spare;
};

struct TCPListenerData {
    HostObject self;
    std::atomic<uint32_t> flags;
    int32_t lastErrorCode;
    int32_t port;
    HostString localAddress;
    bool useLocalAddress;
    void* onOpen;
    void* onClose;
    void* onNewConnection;
    void* onError;
    void* onBound;
    HostObject slots[kRequestSlots];
    int32_t pendingAccepts;
    std::atomic<net::Socket> socket;
    PeerThread peer;
    net::EventHandle socketEvent;
    net::NetworkEvents netEvents;
    std::mutex slotLock;
    // Every request this listener made, free or out, so destruction can give
    // back the ones carried by queued events too.
    HostObject requests[kRequestSlots];
};

extern ClassDefinition gRequestClass;
extern ClassDefinition gListenerClass;
EventDefinition gEvents[] = {
    {"Open", 0}, {"Close", 0}, {"NewConnection(req as ConnectionRequestZPX)", 0},
    {"Error(errCode as Integer)", 0}, {"Bound", 0},
};

ConnectionRequestData* Request(HostObject o) { return bridge::InstanceData<ConnectionRequestData>(gRequestClass, o); }
TCPListenerData* Data(HostObject o) { return bridge::InstanceData<TCPListenerData>(gListenerClass, o); }

bool Has(TCPListenerData* d, uint32_t bit) { return d->flags.load() & bit; }
void ResetFlags(TCPListenerData* d) { d->flags.fetch_and(kDying); }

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

bool PostNewConnection(TCPListenerData* d, HostObject request) {
    TideEvent* r = AllocEventRecord();
    if (!r) return false;
    r->kind = kTCPListenerEvent;
    r->target = d->self;
    r->code = kNewConnection;
    r->objRef = request;
    r->keep = 1;  // the listener owns its requests
    PostEvent(r);
    return true;
}

// Under slotLock: empties the request and puts it into the first free slot.
void ReturnRequestLocked(TCPListenerData* d, HostObject request) {
    ConnectionRequestData* r = Request(request);
    CloseRequestSocket(r);
    *r = ConnectionRequestData{};
    for (HostObject& slot : d->slots)
        if (!slot) {
            slot = request;
            return;
        }
}

void ReturnRequest(TCPListenerData* d, HostObject request) {
    std::lock_guard guard(d->slotLock);
    ReturnRequestLocked(d, request);
}

// One accept into the first free request (either thread).
void AcceptStep(TCPListenerData* d) {
    HostObject request = nullptr;
    {
        std::lock_guard guard(d->slotLock);
        for (HostObject& slot : d->slots)
            if (slot) {
                request = slot;
                slot = nullptr;
                break;
            }
        if (!request) return;  // the connection waits in the backlog, still counted
        --d->pendingAccepts;
        net::IPv4Endpoint peer;
        const net::Socket s = net::Accept(d->socket.load(), &peer);
        if (s == net::kInvalidSocket) {
            ReturnRequestLocked(d, request);
            return;
        }
        ConnectionRequestData* r = Request(request);
        r->owner = d->self;
        r->kind = 0;
        r->socket = s;
        r->remote = peer.address;
    }
    // A dropped event closes the connection rather than lose the request.
    if (Has(d, kDying) || !PostNewConnection(d, request)) ReturnRequest(d, request);
}

void PeerLoop(TCPListenerData* d) {
    while (!d->peer.StopRequested()) {
        if (net::WaitForEvents(d->socketEvent, kPeerWaitMs) != net::WaitResult::Signalled) continue;
        if (net::TakeNetworkEvents(d->socket.load(), d->socketEvent, &d->netEvents) != 0) continue;
        if (!(d->netEvents.events & net::kEventAccept)) continue;
        {
            std::lock_guard guard(d->slotLock);
            ++d->pendingAccepts;
        }
        AcceptStep(d);
    }
}

void Stop(HostObject o) {
    TCPListenerData* d = Data(o);
    if (!d) return;
    d->peer.Stop();
    if (Has(d, kOpen)) {
        const net::Socket s = d->socket.exchange(net::kNoSocket);
        if (s != net::kNoSocket) net::CloseSocket(s);
        ResetFlags(d);
    }
}

bool ListenFailed(TCPListenerData* d) {
    PostError(d, MapSocketError(net::LastSocketError()));
    d->peer.Stop();
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    ResetFlags(d);
    return false;
}

bool ListenOn(HostObject o, int32_t port) {
    TCPListenerData* d = Data(o);
    if (!d || Has(d, kDying)) return false;
    if (!d->socketEvent) {  // the socket library did not start
        PostError(d, kTideTransportUnavailable);
        return false;
    }
    if (Has(d, kListening)) Stop(o);
    const net::Socket s = net::OpenStreamSocket();
    if (s == net::kInvalidSocket) {
        PostError(d, MapSocketError(net::LastSocketError()));
        return false;
    }
    d->socket.store(s);
    if (!d->peer.Start([d] { PeerLoop(d); })) {
        net::SetLastSocketError(net::kErrNoBufferSpace);
        return ListenFailed(d);
    }
    d->flags.fetch_or(kOpen);
    if (net::Bind(s, {htonl(INADDR_ANY), htons(static_cast<uint16_t>(port))}) != 0) return ListenFailed(d);
    d->flags.fetch_or(kListening);
    net::IPv4Endpoint bound;
    if (net::LocalName(s, &bound) != 0) return ListenFailed(d);
    d->port = ntohs(bound.port);
    if (net::SetNonBlocking(s, true) != 0) return ListenFailed(d);
    if (net::Listen(s, kBacklog) != 0) return ListenFailed(d);
    net::SelectEvents(s, d->socketEvent, net::kEventAccept);
    CallHandler(d->onBound, o);
    return true;
}

bool Listen(HostObject o) {
    TCPListenerData* d = Data(o);
    return d && ListenOn(o, d->port);
}

HostString GetLocalAddress(HostObject o, intptr_t) {
    TCPListenerData* d = Data(o);
    if (!d || !d->localAddress) return nullptr;
    bridge::REALLockString(d->localAddress);
    return d->localAddress;
}

void SetLocalAddress(HostObject o, intptr_t, HostString v) {
    TCPListenerData* d = Data(o);
    if (!d || Has(d, kListening)) return;
    if (v) bridge::REALLockString(v);
    if (d->localAddress) bridge::REALUnlockString(d->localAddress);
    d->localAddress = v;
}

bool GetListening(HostObject o, intptr_t param) {
    TCPListenerData* d = Data(o);
    return d && param == 1 && Has(d, kListening);
}

void SetListening(HostObject o, intptr_t param, bool v) {
    TCPListenerData* d = Data(o);
    if (!d || param != 1) return;
    const bool listening = Has(d, kListening);
    if (v && !listening) Listen(o);
    if (!v && listening) Stop(o);
}

// Dispatcher of kind 1, on the host's thread.
void Dispatch(TideEvent* r) {
    HostObject o = r->target;
    TCPListenerData* d = Data(o);
    if (!d) return;
    switch (r->code) {
        case kNewConnection: {
            CallHandler(d->onNewConnection, o, r->objRef);
            // Back to the free list: a connection the handler neither accepted
            // nor refused is closed here.
            ReturnRequest(d, r->objRef);
            bool more;
            {
                std::lock_guard guard(d->slotLock);
                more = d->pendingAccepts > 0;
            }
            if (more) AcceptStep(d);
            break;
        }
        case kErrorEvent: CallHandler(d->onError, o, r->a); break;
        case kBoundEvent: CallHandler(d->onBound, o); break;
        default: break;
    }
}

void ListenerConstructor(HostObject o) {
    auto* d = new (Data(o)) TCPListenerData();
    d->self = o;
    void** handlers[] = {&d->onOpen, &d->onClose, &d->onNewConnection, &d->onError, &d->onBound};
    for (size_t i = 0; i < std::size(handlers); ++i) *handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    if (!StartSocketLibrary()) {
        PostError(d, kTideTransportUnavailable);
        return;
    }
    for (int i = 0; i < kRequestSlots; ++i) d->slots[i] = d->requests[i] = NewInstanceLocked("ConnectionRequestZPX");
    d->pendingAccepts = 0;
    d->socketEvent = net::CreateEventObject();
    CallHandler(d->onOpen, o);
}

void ListenerDestructor(HostObject o) {
    TCPListenerData* d = Data(o);
    if (!d) return;
    d->flags.fetch_or(kDying);
    CallHandler(d->onClose, o);
    d->peer.Stop();
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    if (d->socketEvent) net::CloseEventObject(d->socketEvent);
    // Purged before the requests go, so no queued event names a dead request.
    PurgeEvents(o);
    for (HostObject& req : d->requests) {
        if (req) bridge::REALUnlockObject(req);
        req = nullptr;
    }
    if (d->localAddress) bridge::REALUnlockString(d->localAddress);
    d->~TCPListenerData();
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
    ConnectionRequestData* r = Request(request);
    return r ? r->socket : net::kNoSocket;
}

net::Socket TakeRequestSocket(HostObject request) {
    ConnectionRequestData* r = Request(request);
    if (!r) return net::kNoSocket;
    const net::Socket s = r->socket;
    r->socket = net::kNoSocket;
    return s;
}

void DispatchTCPListenerEvent(TideEvent* record) { Dispatch(record); }

void RegisterConnectionRequestClass() { bridge::RegisterClassRecord(&gRequestClass); }
void RegisterTCPListenerClass() { bridge::RegisterClassRecord(&gListenerClass); }

}  // namespace tidewire
