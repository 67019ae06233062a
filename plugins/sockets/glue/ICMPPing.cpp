// ICMPPingZPX: the instance record, the run driven inside TidePollZPX, the
// dispatcher of event kind 3 and the class tables.
#include "glue/ICMPPing.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "glue/Handlers.h"
#include "core/ICMPPingSchedule.h"
#include "core/MapSocketError.h"
#include "glue/TidewireEvents.h"
#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"
#include "platform/icmp/echo_packet.h"
#include "platform/icmp/echo_socket.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

namespace icmp = platform::icmp;
namespace net = platform::net;

enum PingEventCode : int32_t { kSentEvent = 0, kSuccessfulEvent = 1, kFailedEvent = 2, kErrorEvent = 3, kCompleteEvent = 4 };

struct PingData {
    int32_t timeout;
    int32_t interval;
    int32_t count;
    HostObject self;
    int32_t identifier;
    int32_t lastErrorCode;
    bool socketOpen;
    icmp::EchoMessage request;
    HostString target;
    PingSchedule schedule;
    void* onOpen;
    void* onClose;
    void* onSent;
    void* onSuccessful;
    void* onFailed;
    void* onError;
    void* onComplete;
    icmp::EchoSocket socket;
    uint32_t targetAddress;
};

extern ClassDefinition gPingClass;

EventDefinition gEvents[] = {
    {"Open", 0},
    {"Close", 0},
    {"Sent(id as Integer)", 0},
    {"Successful(id as Integer, time as Integer)", 0},
    {"Failed(id as Integer)", 0},
    {"Error(errCode as Integer)", 0},
    {"Complete", 0},
};

// Pings whose socket opened, in creation order; lives for the process.
std::vector<PingData*>& PingerList() {
    static auto& list = *new std::vector<PingData*>();
    return list;
}

int32_t gPingersOpened = 0;  // each such ping takes the next number as its identifier

PingData* Data(HostObject o) { return bridge::InstanceData<PingData>(gPingClass, o); }

// The system's millisecond clock, as 32 bits that wrap; never 0 or the
// failure mark, which the schedule gives meanings of their own.
uint32_t NowMs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    uint32_t now = static_cast<uint32_t>(ms.count());
    if (now == 0) now = 1;
    if (now == PingSchedule::kFailedMark) now -= 1;
    return now;
}

void Post(PingData* d, int32_t code, int32_t b = 0, int32_t c = 0) {
    TideEvent* r = AllocEventRecord();
    if (!r) return;
    r->kind = kPingEvent;
    r->target = d->self;
    r->code = code;
    r->b = b;
    r->c = c;
    PostEvent(r);
}

void PostError(PingData* d, int32_t code) {
    d->lastErrorCode = code;
    Post(d, kErrorEvent, code);
}

// Turns the schedule's steps into requests and events of one ping.
class PingSink final : public PingSchedule::Sink {
public:
    explicit PingSink(PingData* d) : d_(d) {}
    bool SendRequest(uint16_t sequence) override {
        d_->request = icmp::BuildEchoRequest(static_cast<uint16_t>(d_->identifier), sequence);
        const int32_t err = d_->socket.Send(d_->request, d_->targetAddress);
        if (err == 0) return true;
        PostError(d_, MapSocketError(err));
        return false;
    }
    void Sent(int32_t id) override { Post(d_, kSentEvent, id); }
    void Successful(int32_t id, int32_t ms) override { Post(d_, kSuccessfulEvent, id, ms); }
    void Failed(int32_t id) override { Post(d_, kFailedEvent, id); }
    void Complete() override { Post(d_, kCompleteEvent); }

private:
    PingData* d_;
};

void ReceiveReplies(PingData* d) {
    PingSink sink(d);
    const uint16_t wanted = d->socket.replyIdentifier(static_cast<uint16_t>(d->identifier));
    while (d->socketOpen && d->schedule.Running()) {
        const icmp::Received r = d->socket.Receive();
        if (r.outcome == icmp::Received::Outcome::WouldBlock) return;
        if (r.outcome == icmp::Received::Outcome::Failed) {
            PostError(d, r.error);  // reported unmapped
            d->schedule.Abort(sink);
            return;
        }
        if (r.from != d->targetAddress) continue;
        if (auto sequence = icmp::MatchEchoReply(r.message(), wanted)) d->schedule.Reply(*sequence, NowMs(), sink);
    }
}

// Replies left over from an earlier run must not answer this one's requests.
void DrainReplies(PingData* d) {
    for (int i = 0; i < 4096; ++i)
        if (d->socket.Receive().outcome != icmp::Received::Outcome::Message) return;
}

void Start(HostObject o) {
    PingData* d = Data(o);
    if (!d || !d->socketOpen) return;
    const std::string text(bridge::StringBytes(d->target));
    uint32_t address = net::ParseIPv4(text.c_str());
    if (address == net::kNoAddress && net::ResolveIPv4(text.c_str(), &address) != 0) {
        PostError(d, kTideBadAddress);
        return;
    }
    d->targetAddress = address;
    DrainReplies(d);
    if (!d->schedule.Start(d->count)) PostError(d, kTideNotEnoughMemory);
}

void Stop(HostObject o) {
    PingData* d = Data(o);
    if (!d) return;
    d->schedule.Stop();
    PurgeEvents(o);
}

HostString GetTarget(HostObject o, intptr_t) {
    PingData* d = Data(o);
    return d ? NewReference(d->target) : nullptr;
}

void SetTarget(HostObject o, intptr_t, HostString value) {
    PingData* d = Data(o);
    if (d) ReplaceString(d->target, value);
}

void Dispatch(TideEvent* r) {
    HostObject o = TargetOf(r);
    PingData* d = Data(o);
    if (!d) return;
    switch (r->code) {
        case kSentEvent: CallHandler(d->onSent, o, r->b); break;
        case kSuccessfulEvent: CallHandler(d->onSuccessful, o, r->b, r->c); break;
        case kFailedEvent: CallHandler(d->onFailed, o, r->b); break;
        case kErrorEvent: CallHandler(d->onError, o, r->b); break;
        case kCompleteEvent: CallHandler(d->onComplete, o); break;
        default: break;
    }
}

void Constructor(HostObject o) {
    auto* d = new (Data(o)) PingData();
    d->self = o;
    void** handlers[] = {&d->onOpen, &d->onClose, &d->onSent, &d->onSuccessful,
                         &d->onFailed, &d->onError, &d->onComplete};
    for (size_t i = 0; i < std::size(handlers); ++i) *handlers[i] = bridge::GetEventInstance(o, &gEvents[i]);
    if (StartSocketLibrary()) {
        int32_t err = 0;
        d->socket = icmp::EchoSocket::Open(&err);
        if (d->socket.isOpen()) {
            d->socketOpen = true;
            PingerList().push_back(d);
            d->identifier = ++gPingersOpened;
        } else {
            PostError(d, MapSocketError(err));
        }
    }
    CallHandler(d->onOpen, o);
}

void Destructor(HostObject o) {
    PingData* d = Data(o);
    if (!d) return;
    CallHandler(d->onClose, o);
    if (d->socketOpen) {
        auto& list = PingerList();
        list.erase(std::remove(list.begin(), list.end(), d), list.end());
        d->socket.Close();
        d->socketOpen = false;
    }
    d->schedule.Stop();
    ReplaceString(d->target, nullptr);
    PurgeEvents(o);
    d->~PingData();
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

PropertyDefinition gProperties[] = {
    Property("Timeout as Integer", Std(), Std(), offsetof(PingData, timeout)),
    Property("Count as Integer", Std(), Std(), offsetof(PingData, count)),
    Property("Interval as Integer", Std(), Std(), offsetof(PingData, interval)),
    Property("Target as String", Fn(&GetTarget), Fn(&SetTarget)),
    Property("LastErrorCode as Integer", Std(), Std(), offsetof(PingData, lastErrorCode)),
};

MethodDefinition gMethods[] = {
    {Fn(&Start), nullptr, "Start()", 0},
    {Fn(&Stop), nullptr, "Stop()", 0},
};

ClassDefinition gPingClass = bridge::MakeClassDefinition({
    .name = "ICMPPingZPX",
    .dataSize = sizeof(PingData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
});

}  // namespace

void DispatchPingEvent(TideEvent* record) { Dispatch(record); }

void AdvancePings() {
    uint32_t now = 0;  // read once, and only when a ping runs: every poll comes here
    for (PingData* d : PingerList()) {
        if (!d->schedule.Running()) continue;
        if (now == 0) now = NowMs();
        PingSink sink(d);
        d->schedule.Advance(now, d->interval, d->timeout, sink);
        ReceiveReplies(d);
    }
}

void RegisterICMPPingClass() { bridge::RegisterClassRecord(&gPingClass); }

}  // namespace tidewire
