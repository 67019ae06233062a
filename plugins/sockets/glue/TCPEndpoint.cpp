// TCPEndpointZPX, the host side: the instance record, the methods and
// properties over its TCPConnection, the dispatcher of event kind 0, and the
// class tables.
#include "glue/TCPEndpoint.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/CStream.h"
#include "core/LocalBinding.h"
#include "core/TCPEndpoint_Win32.h"
#include "glue/Handlers.h"
#include "glue/HostValues.h"
#include "glue/SuperStream.h"
#include "glue/TCPListener.h"
#include "glue/TidewireEvents.h"

namespace tidewire {
namespace {

namespace net = platform::net;
using Side = TCPConnection::Side;

// Host code's events, in registration order; the handler slots follow it.
enum EndpointEvent : size_t {
    kOnOpen,
    kOnClose,
    kOnConnected,
    kOnDataAvailable,
    kOnSendComplete,
    kOnError,
    kOnDisconnected,
    kEndpointEventCount,
};

EventDefinition gEvents[] = {
    {"Open", 0},          {"Close", 0}, {"Connected", 0}, {"DataAvailable", 0}, {"SendComplete", 0},
    {"Error(errCode as Integer)", 0}, {"Disconnected", 0},
};
static_assert(std::size(gEvents) == kEndpointEventCount);

bool PostEndpointEvent(void* context, TCPEvent event, int32_t a);
void PurgeEndpointEvents(void* context);

// The instance data. The fields up to useLocalAddress are the properties'
// (four with standard accessors); the connection owns the socket side.
struct TCPEndpointData {
    explicit TCPEndpointData(HostObject o)
        : self(o), connection(TCPEventSink{this, &PostEndpointEvent, &PurgeEndpointEvents}) {}

    HostObject self;  // not referenced
    bridge::StringRef address;
    bridge::StringRef remoteAddress;  // the peer's dotted address after Accept
    int32_t port = 0;
    bridge::StringRef localAddress;
    int32_t localPort = 0;
    int32_t lastErrorCode = 0;
    bool useOrderlyRelease = false;  // stored only
    bool useLocalAddress = false;    // stored only
    TCPConnection connection;
    void* handlers[kEndpointEventCount] = {};  // host code's implementations, or null
};

extern ClassDefinition gEndpointClass;

TCPEndpointData* Data(HostObject o) { return bridge::InstanceData<TCPEndpointData>(gEndpointClass, o); }

// Posting (either thread). LastErrorCode is kept at once on the host's
// thread; an error found by the peer thread is kept there when it is
// delivered, so that host code never reads the field while another thread
// writes it.
bool PostEndpointEvent(void* context, TCPEvent event, int32_t a) {
    auto* d = static_cast<TCPEndpointData*>(context);
    if (event == kTCPError && !tOnPeerThread) d->lastErrorCode = a;
    TideEvent* r = AllocEventRecord();
    if (!r) return false;
    r->kind = kTCPEndpointEvent;
    r->target = d->self;
    r->code = event;
    r->a = a;
    PostEvent(r);
    return true;
}

void PurgeEndpointEvents(void* context) { PurgeEvents(static_cast<TCPEndpointData*>(context)->self); }

HostString RawString(const uint8_t* bytes, uint32_t n) {
    return bridge::BuildHostString(bytes, static_cast<int32_t>(n), rbsdk::kEncodingRawBytes);
}

// A new SuperStreamZPX holding a copy of the bytes, or nil.
HostObject StreamOfBytes(const uint8_t* bytes, uint32_t n) {
    auto* copy = new (std::nothrow) CStream(bytes, n);
    if (copy && !copy->Made()) {
        copy->Release();
        return nullptr;
    }
    return copy ? NewSuperStream(copy) : nullptr;
}

// Methods.

void Disconnect(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    // Called once the endpoint is idle, so a handler may connect again.
    if (d->connection.Disconnect()) CallHandler(d->handlers[kOnDisconnected], o);
}

// Checks shared by Connect and Accept, then a fresh start of the peer
// thread; false when the operation cannot go on (the error posted).
bool Prepare(HostObject o, TCPEndpointData* d) {
    if (!d->connection.HasEventObject()) {  // the socket library did not start
        d->connection.PostError(kTideTransportUnavailable);
        return false;
    }
    if (d->connection.Busy()) Disconnect(o);
    return d->connection.StartPeer();
}

bool Connect(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d || d->connection.Dying()) return false;
    if (!d->address || d->port == 0) {
        d->connection.PostError(kTideNoAddress);
        return false;
    }
    // Checked before anything changes: a port that would wrap or a local
    // address that does not parse is refused, not bound.
    const std::string local = Text(d->localAddress.get());
    const std::optional<uint32_t> localBinding = LocalBindAddress(&local);
    if (!ValidPort(d->port) || !localBinding || (!local.empty() && !ValidPort(d->localPort))) {
        d->connection.PostError(kInvalidArgumentCode);
        return false;
    }
    if (!Prepare(o, d)) return false;
    return d->connection.Connect(Text(d->address.get()), d->port, local.empty() ? nullptr : &*localBinding,
                                 d->localPort);
}

bool Accept(HostObject o, HostObject request) {
    TCPEndpointData* d = Data(o);
    if (!d || d->connection.Dying()) return false;
    if (!request || RequestSocket(request) == net::kNoSocket) {
        d->connection.PostError(kTideBadConnectionRequest);
        return false;
    }
    if (!Prepare(o, d)) return false;
    if (const auto dotted = d->connection.Accept(TakeRequestSocket(request))) {
        bridge::StringRef text(bridge::BuildHostString(*dotted, rbsdk::kEncodingASCII));
        ReplaceString(d->remoteAddress, text.get());
    }
    return true;
}

void Write(HostObject o, HostString data) {
    if (TCPEndpointData* d = Data(o)) d->connection.Write(bridge::StringBytes(data));
}

void WriteStream(HostObject o, HostObject stream) {
    TCPEndpointData* d = Data(o);
    CStream* s = StreamOf(stream);
    if (d && s) d->connection.Write(s->View());
}

bool Readable(TCPEndpointData* d, int32_t count) {
    return d && d->connection.HasInput() && d->connection.Connected() && !d->connection.Dying() && count != 0;
}

// A count is taken as unsigned: a negative one reads everything.
HostString Read(HostObject o, int32_t count) {
    TCPEndpointData* d = Data(o);
    return Readable(d, count) ? d->connection.TakeInput(static_cast<uint32_t>(count), &RawString) : nullptr;
}

// Also after the peer has closed: no state is required.
HostString ReadAll(HostObject o) {
    TCPEndpointData* d = Data(o);
    return d ? d->connection.TakeInput(UINT32_MAX, &RawString) : nullptr;
}

HostObject ReadStream(HostObject o, int32_t count) {
    TCPEndpointData* d = Data(o);
    return Readable(d, count) ? d->connection.TakeInput(static_cast<uint32_t>(count), &StreamOfBytes) : nullptr;
}

HostObject ReadAllStream(HostObject o) {
    TCPEndpointData* d = Data(o);
    return Readable(d, -1) ? d->connection.TakeInput(UINT32_MAX, &StreamOfBytes) : nullptr;
}

// Properties.

enum StringParam : intptr_t { kAddressParam = 0, kLocalAddressParam = 1, kRemoteAddressParam = 2, kLookaheadParam = 3 };

HostString GetString(HostObject o, intptr_t param) {
    TCPEndpointData* d = Data(o);
    if (!d) return nullptr;
    switch (param) {
        case kAddressParam: return NewReference(d->address.get());
        case kLocalAddressParam: return NewReference(d->localAddress.get());
        case kRemoteAddressParam: return NewReference(d->remoteAddress.get());
        case kLookaheadParam: return d->connection.PeekInput(&RawString);
        default: return nullptr;
    }
}

void SetString(HostObject o, intptr_t param, HostString value) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    if (param == kAddressParam) ReplaceString(d->address, value);
    if (param == kLocalAddressParam && !d->connection.Has(TCPConnection::kAccepted))
        ReplaceString(d->localAddress, value);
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
    return d && d->connection.Connected();
}

void SetConnected(HostObject o, intptr_t, bool v) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    const bool connected = d->connection.Connected();
    if (v && !connected) Connect(o);
    if (!v && connected) Disconnect(o);
}

// Params 0..2: input capacity, size, room; 3..5 the same of the output.
int32_t GetBuffer(HostObject o, intptr_t param) {
    TCPEndpointData* d = Data(o);
    if (!d || param < 0 || param > 5) return 0;
    const auto figures = d->connection.Figures(param < 3 ? Side::Input : Side::Output);
    if (!figures) return 0;
    switch (param % 3) {
        case 0: return static_cast<int32_t>(figures->capacity);
        case 1: return static_cast<int32_t>(figures->size);
        default: return static_cast<int32_t>(figures->available);
    }
}

void SetBuffer(HostObject o, intptr_t param, int32_t v) {
    TCPEndpointData* d = Data(o);
    if (!d || (param != 0 && param != 3) || v < 0) return;
    d->connection.SetCapacity(param == 0 ? Side::Input : Side::Output, static_cast<uint32_t>(v));
}

// Dispatcher of kind 0, on the host's thread.
void Dispatch(TideEvent* r) {
    HostObject o = TargetOf(r);
    TCPEndpointData* d = Data(o);
    if (!d || d->connection.Dying()) return;
    switch (r->code) {
        case kTCPConnected: CallHandler(d->handlers[kOnConnected], o); break;
        case kTCPDataAvailable:
            d->connection.DataAvailableDelivered();
            CallHandler(d->handlers[kOnDataAvailable], o);
            break;
        case kTCPSendComplete:
            d->connection.SendCompleteDelivered();
            CallHandler(d->handlers[kOnSendComplete], o);
            break;
        case kTCPDisconnected:
            d->connection.DisconnectedDelivered();
            CallHandler(d->handlers[kOnDisconnected], o);
            ReplaceString(d->remoteAddress, nullptr);
            break;
        case kTCPError:
            d->lastErrorCode = r->a;
            CallHandler(d->handlers[kOnError], o, r->a);
            break;
        default: break;
    }
}

void Constructor(HostObject o) {
    auto* d = new (Data(o)) TCPEndpointData(o);
    for (size_t i = 0; i < kEndpointEventCount; ++i) d->handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    for (Side side : {Side::Input, Side::Output})
        if (!d->connection.MakeBuffer(side)) CallHandler(d->handlers[kOnError], o, int32_t{kTideNotEnoughMemory});
    d->useOrderlyRelease = true;
    if (!StartSocketLibrary())
        d->connection.PostError(kTideTransportUnavailable);
    else
        d->connection.OpenEventObject();
    CallHandler(d->handlers[kOnOpen], o);
}

void Destructor(HostObject o) {
    TCPEndpointData* d = Data(o);
    if (!d) return;
    d->connection.MarkDying();
    CallHandler(d->handlers[kOnClose], o);
    d->connection.CloseForDestruction([&] { CallHandler(d->handlers[kOnDisconnected], o); });
    PurgeEvents(o);
    d->~TCPEndpointData();  // buffers, event object and held strings go with it
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

PropertyDefinition gProperties[] = {
    Property("Address as String", Fn(&GetString), Fn(&SetString), kAddressParam),
    Property("Port as Integer", Fn(&GetPort), Fn(&SetPort)),
    Property("LocalAddress as String", Fn(&GetString), Fn(&SetString), kLocalAddressParam),
    Property("LocalPort as Integer", Std(), Std(), offsetof(TCPEndpointData, localPort)),
    Property("RemoteAddress as String", Fn(&GetString), nullptr, kRemoteAddressParam),
    Property("Lookahead as String", Fn(&GetString), nullptr, kLookaheadParam),
    Property("LastErrorCode as Integer", Std(), nullptr, offsetof(TCPEndpointData, lastErrorCode)),
    Property("Connected as Boolean", Fn(&GetConnected), Fn(&SetConnected)),
    Property("UseOrderlyRelease as Boolean", Std(), Std(), offsetof(TCPEndpointData, useOrderlyRelease)),
    Property("UseLocalAddress as Boolean", Std(), Std(), offsetof(TCPEndpointData, useLocalAddress)),
    Property("InputBufferCapacity as Integer", Fn(&GetBuffer), Fn(&SetBuffer), 0),
    Property("InputBufferSize as Integer", Fn(&GetBuffer), nullptr, 1),
    Property("InputBufferAvailable as Integer", Fn(&GetBuffer), nullptr, 2),
    Property("OutputBufferCapacity as Integer", Fn(&GetBuffer), Fn(&SetBuffer), 3),
    Property("OutputBufferSize as Integer", Fn(&GetBuffer), nullptr, 4),
    Property("OutputBufferAvailable as Integer", Fn(&GetBuffer), nullptr, 5),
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

ClassDefinition gEndpointClass = bridge::MakeClassDefinition({
    .name = "TCPEndpointZPX",
    .dataSize = sizeof(TCPEndpointData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
});

}  // namespace

void DispatchTCPEndpointEvent(TideEvent* record) { Dispatch(record); }

void RegisterTCPEndpointClass() { bridge::RegisterClassRecord(&gEndpointClass); }

}  // namespace tidewire
