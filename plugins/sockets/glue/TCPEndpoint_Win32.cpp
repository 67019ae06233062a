#include "glue/TCPEndpoint_Win32.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "glue/Handlers.h"
#include "core/PeerThread.h"
#include "glue/SuperStream.h"
#include "glue/TCPListener_Win32.h"
#include "core/TideBuffer.h"
#include "glue/TidewireEvents.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "platform/net/network_events.h"
#include "platform/net/socket_errors.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

namespace net = platform::net;

enum Flags : uint32_t {
    kOpen = 0x001,
    kAccepted = 0x002,
    kConnected = 0x004,
    kDying = 0x040,
    kDataPending = 0x080,
    kSendPending = 0x100,
};

enum Codes : int32_t { kConnectedEvent = 0, kDataAvailable = 1, kSendComplete = 2, kDisconnectedEvent = 3, kErrorEvent = 4 };

constexpr uint32_t kDefaultBufferCapacity = 16384;

struct TCPEndpointData {
    HostObject self;
    HostString address;
    HostString remoteAddress;
    int32_t port;
    HostString localAddress;
    int32_t localPort;
    int32_t lastErrorCode;
    bool useOrderlyRelease;
    bool useLocalAddress;
    std::atomic<uint32_t> flags;  // changed by both threads, one read-modify-write at a time
    TideBuffer* input;
    TideBuffer* output;
    void* onOpen;
    void* onClose;
    void* onConnected;
    void* onDataAvailable;
    void* onSendComplete;
    void* onDisconnected;
    void* onError;
    std::atomic<net::Socket> socket;
    net::IPv4Endpoint remote;
    PeerThread peer;
    net::EventHandle socketEvent;
    net::NetworkEvents netEvents;
    std::mutex inputLock;
    std::mutex outputLock;
};

extern ClassDefinition gEndpointClass;
EventDefinition gEvents[] = {
    {"Open", 0},          {"Close", 0}, {"Connected", 0}, {"DataAvailable", 0}, {"SendComplete", 0},
    {"Error(errCode as Integer)", 0}, {"Disconnected", 0},
};

TCPEndpointData* Data(HostObject o) { return bridge::InstanceData<TCPEndpointData>(gEndpointClass, o); }

bool Has(TCPEndpointData* d, uint32_t bits) { return (d->flags.load() & bits) == bits; }
bool Dying(TCPEndpointData* d) { return d->flags.load() & kDying; }
// "flags = 0", except that destruction, once begun, stays marked.
void ResetFlags(TCPEndpointData* d) { d->flags.fetch_and(kDying); }

std::string Text(HostString s) { return std::string(bridge::StringBytes(s)); }

void ReplaceString(HostString& field, HostString value) {
    if (value) bridge::REALLockString(value);
    if (field) bridge::REALUnlockString(field);
    field = value;
}

// Posting. A record that cannot be had drops the event; the coalescing flags
// are given back so that the next receive or send posts again.
bool Post(TCPEndpointData* d, int32_t code, int32_t a = 0) {
    if (Dying(d)) return false;
    TideEvent* r = AllocEventRecord();
    if (!r) return false;
    r->kind = kTCPEndpointEvent;
    r->target = d->self;
    r->code = code;
    r->a = a;
    PostEvent(r);
    return true;
}

void PostConnected(TCPEndpointData* d) { Post(d, kConnectedEvent); }
void PostDisconnected(TCPEndpointData* d) { Post(d, kDisconnectedEvent); }

void PostCoalesced(TCPEndpointData* d, uint32_t pendingBit, int32_t code) {
    if (Dying(d)) return;
    if (d->flags.fetch_or(pendingBit) & pendingBit) return;
    if (!Post(d, code)) d->flags.fetch_and(~pendingBit);
}

void PostDataAvailable(TCPEndpointData* d) { PostCoalesced(d, kDataPending, kDataAvailable); }
void PostSendComplete(TCPEndpointData* d) { PostCoalesced(d, kSendPending, kSendComplete); }

// The code is kept in LastErrorCode at once on the host's thread; an error
// found by the peer thread is kept there when it is delivered, so that host
// code never reads the field while another thread writes it.
void PostError(TCPEndpointData* d, int32_t code) {
    if (Dying(d)) return;
    if (!tOnPeerThread) d->lastErrorCode = code;
    Post(d, kErrorEvent, code);
}

bool ConnectionGone(int error) {
    return (error >= net::kErrNetworkDown && error <= net::kErrConnectionReset) ||
           error == net::kErrHostDown || error == net::kErrHostUnreachable || error == net::kErrDisconnected;
}

// Loss of the connection, found by a receive or a send on either thread:
// whoever takes the socket out closes it and reports Disconnected.
void LoseConnection(TCPEndpointData* d) {
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return;
    d->flags.fetch_and(~kConnected);
    net::ShutdownSocket(s, net::Shutdown::Both);
    PostDisconnected(d);
    d->flags.fetch_and(~kOpen);
    net::CloseSocket(s);
}

void ReceiveStep(TCPEndpointData* d) {
    std::lock_guard guard(d->inputLock);
    if (!Has(d, kOpen | kConnected) || !d->input || d->input->Available() == 0) return;
    TideBuffer& in = *d->input;
    // On the host's thread the next read receives again; the peer thread
    // need not wake for bytes that the full buffer cannot take.
    const long n = net::Receive(d->socket.load(), in.End(), in.Available(),
                                tOnPeerThread ? net::ReadEvent::Reenable : net::ReadEvent::LeaveWhileBytesWait);
    if (n > 0) {
        in.SetSize(in.Size() + static_cast<uint32_t>(n));
        PostDataAvailable(d);
        return;
    }
    if (n == 0) return;  // the peer's close arrives as FD_CLOSE
    const int err = net::LastSocketError();
    if (err == net::kErrWouldBlock) return;
    if (ConnectionGone(err)) {
        LoseConnection(d);
    } else if (Has(d, kOpen | kConnected)) {  // not a socket closed meanwhile
        PostError(d, MapSocketError(err));
    }
}

// Sends from `bytes` until the socket stops taking them; returns the count
// taken. The caller holds outputLock.
uint32_t SendLocked(TCPEndpointData* d, const uint8_t* bytes, uint32_t size) {
    uint32_t sent = 0;
    while (sent < size) {
        if (!Has(d, kOpen | kConnected) || Dying(d)) break;
        const long n = net::Send(d->socket.load(), bytes + sent, size - sent);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        if (n == 0) break;
        const int err = net::LastSocketError();
        if (err == net::kErrWouldBlock) break;  // the rest goes with the next FD_WRITE
        if (ConnectionGone(err))
            LoseConnection(d);
        else if (Has(d, kOpen | kConnected))
            PostError(d, MapSocketError(err));
        break;
    }
    return sent;
}

void SendStep(TCPEndpointData* d) {
    std::lock_guard guard(d->outputLock);
    if (!d->output || d->output->Size() == 0) return;
    TideBuffer& out = *d->output;
    // What the socket took leaves the buffer in one move, not one per send.
    const uint32_t sent = SendLocked(d, out.Data(), out.Size());
    if (sent == 0) return;
    out.Consume(TideBuffer::kFront, sent);
    if (out.Size() == 0) PostSendComplete(d);
}

// FD_CLOSE: the peer has closed and every byte it sent has been received.
void PeerClosed(TCPEndpointData* d) {
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return;
    net::CloseSocket(s);
    ResetFlags(d);
    PurgeEvents(d->self);
    PostDisconnected(d);
}

void PeerLoop(TCPEndpointData* d) {
    bool waitFailing = false;
    while (!d->peer.StopRequested()) {
        const net::WaitResult r = net::WaitForEvents(d->socketEvent, kPeerWaitMs);
        if (r == net::WaitResult::Failed) {
            // Reported once per run of failures; the wait is retried after a
            // pause instead of spinning.
            if (!waitFailing) PostError(d, net::LastSocketError());
            waitFailing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPeerWaitMs));
            continue;
        }
        waitFailing = false;
        if (r == net::WaitResult::TimedOut) continue;
        if (net::TakeNetworkEvents(d->socket.load(), d->socketEvent, &d->netEvents) != 0) continue;
        const uint32_t events = d->netEvents.events;
        if (events & net::kEventConnect) {
            const int err = d->netEvents.errors[net::kConnectIndex];
            if (err != 0) {
                PostError(d, MapSocketError(err));  // the socket stays open
            } else {
                d->flags.fetch_or(kConnected);
                PostConnected(d);
            }
        }
        if (events & net::kEventRead) ReceiveStep(d);
        if (events & net::kEventWrite) SendStep(d);
        if (events & net::kEventClose) PeerClosed(d);
    }
}

bool StartPeer(TCPEndpointData* d) {
    return d->peer.Start([d] { PeerLoop(d); });
}

void Disconnect(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    d->peer.Stop();
    PurgeEvents(d->self);
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return;
    net::SetNonBlocking(s, false);
    net::SelectEvents(s, nullptr, 0);
    const bool wasConnected = Has(d, kConnected);
    if (wasConnected) net::ShutdownSocket(s, net::Shutdown::Both);
    net::CloseSocket(s);
    ResetFlags(d);
    // Called once the endpoint is idle, so a handler may connect again.
    if (wasConnected) CallHandler(d->onDisconnected, o);
}

// Failure clean-up of Connect.
bool ConnectFailed(TCPEndpointData* d) {
    d->peer.Stop();
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    ResetFlags(d);
    return false;
}

bool Connect(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d || Dying(d)) return false;
    if (!d->address || d->port == 0) {
        PostError(d, -3154);
        return false;
    }
    if (!d->socketEvent) {  // the socket library did not start
        PostError(d, -2);
        return false;
    }
    if (d->peer.Running() || d->socket.load() != net::kNoSocket) Disconnect(o);
    if (!StartPeer(d)) {
        PostError(d, -3211);
        return false;
    }
    const net::Socket s = net::OpenStreamSocket();
    if (s == net::kInvalidSocket) {
        PostError(d, MapSocketError(net::LastSocketError()));
        d->peer.Stop();
        return false;
    }
    d->socket.store(s);
    d->flags.fetch_or(kOpen);
    if (d->localAddress) {
        const std::string local = Text(d->localAddress);
        const net::IPv4Endpoint at{net::ParseIPv4(local.c_str()), htons(static_cast<uint16_t>(d->localPort))};
        if (net::Bind(s, at) != 0) {
            PostError(d, net::LastSocketError());  // reported unmapped
            return ConnectFailed(d);
        }
    }
    const std::string target = Text(d->address);
    uint32_t address = net::ParseIPv4(target.c_str());
    if (address == net::kNoAddress && net::ResolveIPv4(target.c_str(), &address) != 0) {
        PostError(d, -3150);
        return ConnectFailed(d);
    }
    d->remote = {address, htons(static_cast<uint16_t>(d->port))};
    if (net::SetNonBlocking(s, true) != 0) return ConnectFailed(d);
    net::SelectEvents(s, d->socketEvent, net::kEventRead | net::kEventWrite | net::kEventConnect | net::kEventClose);
    if (net::Connect(s, d->remote) == 0) {
        d->flags.fetch_or(kConnected);
        PostConnected(d);
        ReceiveStep(d);  // bytes the peer thread saw before the flag was set
        return true;
    }
    const int err = net::LastSocketError();
    if (err == net::kErrWouldBlock) return true;  // the outcome arrives as FD_CONNECT
    PostError(d, err);  // reported unmapped
    return ConnectFailed(d);
}

bool Accept(HostObject o, HostObject request) {
    TCPEndpointData* d = Data(o);
    if (!d || Dying(d)) return false;
    if (!request || RequestSocket(request) == net::kNoSocket) {
        PostError(d, -4);
        return false;
    }
    if (!d->socketEvent) {
        PostError(d, -2);
        return false;
    }
    if (d->peer.Running() || d->socket.load() != net::kNoSocket) Disconnect(o);
    if (!StartPeer(d)) {
        PostError(d, -3211);
        return false;
    }
    const net::Socket s = TakeRequestSocket(request);
    // State first, so the peer thread never sees events of a socket that
    // does not look connected yet.
    d->socket.store(s);
    d->flags.store(kOpen | kAccepted | kConnected);
    net::IPv4Endpoint peer;
    if (net::PeerName(s, &peer) == 0) {
        const std::string dotted = net::FormatIPv4(peer.address);
        bridge::StringRef text(bridge::BuildHostString(dotted, rbsdk::kEncodingASCII));
        ReplaceString(d->remoteAddress, text.get());
    } else {
        PostError(d, MapSocketError(net::LastSocketError()));
    }
    // Connected is queued before the events are selected, so no DataAvailable
    // of the peer thread can come first.
    PostConnected(d);
    net::SelectEvents(s, d->socketEvent, net::kEventRead | net::kEventWrite | net::kEventClose);
    return true;
}

// Appends to the output buffer, growing it to exactly what is needed, then
// sends what the socket takes.
void WriteBytes(TCPEndpointData* d, std::string_view bytes) {
    if (!d || !Has(d, kConnected) || Dying(d) || bytes.empty() || !d->output) return;
    bool room = true;
    {
        std::lock_guard guard(d->outputLock);
        TideBuffer& out = *d->output;
        if (out.Available() < bytes.size()) {
            const uint64_t need = uint64_t{out.Size()} + bytes.size();
            room = need <= UINT32_MAX && out.SetCapacity(static_cast<uint32_t>(need));
        }
        if (room) {
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            const auto size = static_cast<uint32_t>(bytes.size());
            // With nothing queued before them, the bytes go straight to the
            // socket and only what it does not take is kept: the same as
            // appending and sending, less one copy.
            const uint32_t sent = out.Size() == 0 ? SendLocked(d, data, size) : 0;
            std::memcpy(out.End(), data + sent, size - sent);
            out.SetSize(out.Size() + size - sent);
            if (sent > 0 && out.Size() == 0) PostSendComplete(d);
        }
    }
    if (!room) {
        PostError(d, -3211);  // nothing written rather than written past the buffer
        return;
    }
    SendStep(d);
}

void Write(HostObject o, HostString data) { WriteBytes(Data(o), bridge::StringBytes(data)); }

void WriteStream(HostObject o, HostObject stream) {
    if (CStream* s = StreamOf(stream)) WriteBytes(Data(o), s->View());
}

// Takes up to n buffered bytes as a host string; nil when none or when the
// string cannot be made (nothing consumed then).
HostString TakeInput(TCPEndpointData* d, uint32_t n) {
    HostString result = nullptr;
    {
        std::lock_guard guard(d->inputLock);
        TideBuffer& in = *d->input;
        const uint32_t m = n < in.Size() ? n : in.Size();
        if (m > 0) {
            result = bridge::BuildHostString(in.Data(), static_cast<int32_t>(m), rbsdk::kEncodingRawBytes);
            if (result) in.Consume(TideBuffer::kFront, m);
        }
    }
    ReceiveStep(d);  // refill the room just freed
    return result;
}

HostObject TakeInputStream(TCPEndpointData* d, uint32_t n) {
    HostObject result = nullptr;
    {
        std::lock_guard guard(d->inputLock);
        TideBuffer& in = *d->input;
        const uint32_t m = n < in.Size() ? n : in.Size();
        if (m > 0) {
            auto* copy = new (std::nothrow) CStream(in.Data(), m);
            if (copy && !copy->Made()) {
                copy->Release();
                copy = nullptr;
            }
            if (copy) result = NewSuperStream(copy);
            if (result) in.Consume(TideBuffer::kFront, m);
        }
    }
    ReceiveStep(d);
    return result;
}

bool Readable(TCPEndpointData* d, int32_t count) {
    return d && d->input && Has(d, kConnected) && !Dying(d) && count != 0;
}

HostString Read(HostObject o, int32_t count) {
    TCPEndpointData* d = Data(o);
    return Readable(d, count) ? TakeInput(d, static_cast<uint32_t>(count)) : nullptr;
}

HostString ReadAll(HostObject o) {
    TCPEndpointData* d = Data(o);
    return d && d->input ? TakeInput(d, UINT32_MAX) : nullptr;
}

HostObject ReadStream(HostObject o, int32_t count) {
    TCPEndpointData* d = Data(o);
    return Readable(d, count) ? TakeInputStream(d, static_cast<uint32_t>(count)) : nullptr;
}

HostObject ReadAllStream(HostObject o) {
    TCPEndpointData* d = Data(o);
    return Readable(d, -1) ? TakeInputStream(d, UINT32_MAX) : nullptr;
}

// Properties.
enum StringParam : intptr_t { kAddressParam = 0, kLocalAddressParam = 1, kRemoteAddressParam = 2, kLookaheadParam = 3 };

HostString GetString(HostObject o, intptr_t param) {
    TCPEndpointData* d = Data(o);
    if (!d) return nullptr;
    HostString s = nullptr;
    switch (param) {
        case kAddressParam: s = d->address; break;
        case kLocalAddressParam: s = d->localAddress; break;
        case kRemoteAddressParam: s = d->remoteAddress; break;
        case kLookaheadParam: {
            if (!d->input) return nullptr;
            std::lock_guard guard(d->inputLock);
            return bridge::BuildHostString(d->input->Data(), static_cast<int32_t>(d->input->Size()),
                                           rbsdk::kEncodingRawBytes);
        }
        default: return nullptr;
    }
    if (s) bridge::REALLockString(s);
    return s;
}

void SetString(HostObject o, intptr_t param, HostString value) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    if (param == kAddressParam) ReplaceString(d->address, value);
    if (param == kLocalAddressParam && !Has(d, kAccepted)) ReplaceString(d->localAddress, value);
}

int32_t GetPort(HostObject o, intptr_t) {
    TCPEndpointData* d = Data(o);
    return d ? d->port : 0;
}
void SetPort(HostObject o, intptr_t, int32_t v) {
    if (TCPEndpointData* d = Data(o)) d->port = v;
}

bool GetConnected(HostObject o, intptr_t) {
    TCPEndpointData* d = Data(o);
    return d && Has(d, kConnected);
}
void SetConnected(HostObject o, intptr_t, bool v) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    const bool connected = Has(d, kConnected);
    if (v && !connected) Connect(o);
    if (!v && connected) Disconnect(o);
}

int32_t GetBuffer(HostObject o, intptr_t param) {
    TCPEndpointData* d = Data(o);
    if (!d || param < 0 || param > 5) return 0;
    TideBuffer* b = param < 3 ? d->input : d->output;
    if (!b) return 0;
    std::lock_guard guard(param < 3 ? d->inputLock : d->outputLock);
    switch (param % 3) {
        case 0: return static_cast<int32_t>(b->Capacity());
        case 1: return static_cast<int32_t>(b->Size());
        default: return static_cast<int32_t>(b->Available());
    }
}

void SetBuffer(HostObject o, intptr_t param, int32_t v) {
    TCPEndpointData* d = Data(o);
    if (!d || (param != 0 && param != 3) || v < 0) return;
    TideBuffer* b = param == 0 ? d->input : d->output;
    if (!b) return;
    {
        std::lock_guard guard(param == 0 ? d->inputLock : d->outputLock);
        b->SetCapacity(static_cast<uint32_t>(v));
    }
    if (param == 0) ReceiveStep(d);  // new room may take bytes waiting in the system
}

// Dispatcher of kind 0, on the host's thread.
void Dispatch(TideEvent* r) {
    HostObject o = r->target;
    TCPEndpointData* d = Data(o);
    if (!d || Dying(d)) return;
    switch (r->code) {
        case kConnectedEvent: CallHandler(d->onConnected, o); break;
        case kDataAvailable:
            d->flags.fetch_and(~kDataPending);
            CallHandler(d->onDataAvailable, o);
            break;
        case kSendComplete:
            d->flags.fetch_and(~kSendPending);
            CallHandler(d->onSendComplete, o);
            break;
        case kDisconnectedEvent:
            CallHandler(d->onDisconnected, o);
            ReplaceString(d->remoteAddress, nullptr);
            break;
        case kErrorEvent:
            d->lastErrorCode = r->a;
            CallHandler(d->onError, o, r->a);
            break;
        default: break;
    }
}

void Constructor(HostObject o) {
    auto* d = new (Data(o)) TCPEndpointData();
    d->self = o;
    void** handlers[] = {&d->onOpen, &d->onClose, &d->onConnected, &d->onDataAvailable,
                         &d->onSendComplete, &d->onError, &d->onDisconnected};
    for (size_t i = 0; i < std::size(handlers); ++i) *handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    for (TideBuffer** b : {&d->input, &d->output}) {
        auto* made = new (std::nothrow) TideBuffer(kDefaultBufferCapacity);
        if (made && !made->Made()) {
            delete made;
            made = nullptr;
        }
        *b = made;
        if (!made) CallHandler(d->onError, o, int32_t{-3211});
    }
    d->useOrderlyRelease = true;
    d->flags.store(0);
    if (!StartSocketLibrary())
        PostError(d, -2);
    else
        d->socketEvent = net::CreateEventObject();
    CallHandler(d->onOpen, o);
}

void Destructor(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    d->flags.fetch_or(kDying);
    CallHandler(d->onClose, o);
    d->peer.Stop();
    const net::Socket s = d->socket.exchange(net::kNoSocket);
    if (s != net::kNoSocket) {
        net::SelectEvents(s, nullptr, 0);
        if (Has(d, kConnected)) {
            net::ShutdownSocket(s, net::Shutdown::Both);
            CallHandler(d->onDisconnected, o);
        }
        net::CloseSocket(s);
    }
    delete d->input;
    delete d->output;
    d->input = d->output = nullptr;
    if (d->socketEvent) net::CloseEventObject(d->socketEvent);
    PurgeEvents(o);
    for (HostString* s : {&d->address, &d->remoteAddress, &d->localAddress}) ReplaceString(*s, nullptr);
    d->~TCPEndpointData();
}

using bridge::Fn;
using bridge::Std;

PropertyDefinition gProperties[] = {
    {nullptr, "Address", "Address as String", Fn(&GetString), Fn(&SetString), kAddressParam, 0},
    {nullptr, "Port", "Port as Integer", Fn(&GetPort), Fn(&SetPort), 0, 0},
    {nullptr, "LocalAddress", "LocalAddress as String", Fn(&GetString), Fn(&SetString), kLocalAddressParam, 0},
    {nullptr, "LocalPort", "LocalPort as Integer", Std(), Std(), offsetof(TCPEndpointData, localPort), 0},
    {nullptr, "RemoteAddress", "RemoteAddress as String", Fn(&GetString), nullptr, kRemoteAddressParam, 0},
    {nullptr, "Lookahead", "Lookahead as String", Fn(&GetString), nullptr, kLookaheadParam, 0},
    {nullptr, "LastErrorCode", "LastErrorCode as Integer", Std(), nullptr, offsetof(TCPEndpointData, lastErrorCode), 0},
    {nullptr, "Connected", "Connected as Boolean", Fn(&GetConnected), Fn(&SetConnected), 0, 0},
    {nullptr, "UseOrderlyRelease", "UseOrderlyRelease as Boolean", Std(), Std(), offsetof(TCPEndpointData, useOrderlyRelease), 0},
    {nullptr, "UseLocalAddress", "UseLocalAddress as Boolean", Std(), Std(), offsetof(TCPEndpointData, useLocalAddress), 0},
    {nullptr, "InputBufferCapacity", "InputBufferCapacity as Integer", Fn(&GetBuffer), Fn(&SetBuffer), 0, 0},
    {nullptr, "InputBufferSize", "InputBufferSize as Integer", Fn(&GetBuffer), nullptr, 1, 0},
    {nullptr, "InputBufferAvailable", "InputBufferAvailable as Integer", Fn(&GetBuffer), nullptr, 2, 0},
    {nullptr, "OutputBufferCapacity", "OutputBufferCapacity as Integer", Fn(&GetBuffer), Fn(&SetBuffer), 3, 0},
    {nullptr, "OutputBufferSize", "OutputBufferSize as Integer", Fn(&GetBuffer), nullptr, 4, 0},
    {nullptr, "OutputBufferAvailable", "OutputBufferAvailable as Integer", Fn(&GetBuffer), nullptr, 5, 0},
};

MethodDefinition gMethods[] = {
    {Fn(&Connect), nullptr, "Open() as Boolean", 0},
    {Fn(&Connect), nullptr, "Connect() as Boolean", 0},
    {Fn(&Accept), nullptr, "Accept(req as ConnectionRequestZPX) as Boolean", 0},
    {Fn(&Disconnect), nullptr, "Close", 0},
    {Fn(&Disconnect), nullptr, "Disconnect", 0},
    {Fn(&Write), nullptr, "Write(data as String)", 0},
    {Fn(&Read), nullptr, "Read(count as Integer) as String", 0},
    {Fn(&ReadAll), nullptr, "ReadAll() as String", 0},
    {Fn(&WriteStream), nullptr, "WriteStream(stream as SuperStreamZPX)", 0},
    {Fn(&ReadStream), nullptr, "ReadStream(count as Integer) as SuperStreamZPX", 0},
    {Fn(&ReadAllStream), nullptr, "ReadAllStream() as SuperStreamZPX", 0},
};

ClassDefinition gEndpointClass = {
    rbsdk::kClassRecordVersion, "TCPEndpointZPX", nullptr, sizeof(TCPEndpointData), 0,
    &Constructor, &Destructor,
    gProperties, std::size(gProperties),
    gMethods, std::size(gMethods),
    gEvents, std::size(gEvents),
    nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0,
};

}  // namespace

void DispatchTCPEndpointEvent(TideEvent* record) { Dispatch(record); }

void RegisterTCPEndpointClass() { bridge::RegisterClassRecord(&gEndpointClass); }

}  // namespace tidewire
