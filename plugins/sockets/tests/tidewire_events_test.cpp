// Event queue and delivery through the host: one event per poll, in order,
// purged with their target, nothing delivered from inside a handler.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/MapSocketError.h"
#include "rbtest/rbhost_command.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

// Three host-thread errors, queued in this order.
void QueueThreeErrors(const Value& ep) {
    Set(ep, "Port", Value::Integer(0));
    Call(ep, "Connect");                 // Error(-3154)
    Call(ep, "Accept", {Value()});       // Error(-4)
    Call(ep, "Open");                    // Error(-3154)
}

}  // namespace

TEST(TidewireEvents, OnlyDirectEventsRunWithoutPolling) {
    Value ep = NewEndpoint();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open"}));
    QueueThreeErrors(ep);
    EXPECT_EQ(EventsOf(ep).size(), 1u);
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -3154);
}

TEST(TidewireEvents, OneEventPerPollInPostedOrder) {
    Value ep = NewEndpoint();
    QueueThreeErrors(ep);
    const std::vector<std::string> want[] = {
        {"Open", "Error(-3154)"}, {"Open", "Error(-3154)", "Error(-4)"},
        {"Open", "Error(-3154)", "Error(-4)", "Error(-3154)"}};
    for (const auto& w : want) {
        Poll();
        EXPECT_EQ(EventsOf(ep), w);
    }
    Poll();
    EXPECT_EQ(EventsOf(ep).size(), 4u);
}

TEST(TidewireEvents, DestroyedTargetNeverSeesItsEvents) {
    Value a = NewEndpoint(), b = NewEndpoint();
    HostObject gone = a.object();
    QueueThreeErrors(a);
    QueueThreeErrors(b);
    a = Value();  // destruction purges a's three records
    EXPECT_EQ(Logged().events[gone], (std::vector<std::string>{"Open", "Close"}));
    for (int i = 0; i < 3; ++i) Poll();
    EXPECT_EQ(EventsOf(b).size(), 4u);
    EXPECT_EQ(Logged().events[gone].size(), 2u);
    Logged().events.erase(gone);
}

TEST(TidewireEvents, PollingFromAHandlerDoesNothing) {
    Value ep = NewEndpoint();
    QueueThreeErrors(ep);
    size_t seenInside = 0;
    OnEvent(ep, [&](const std::string&, const Value& self, std::vector<Value>&) {
        Poll();
        seenInside = EventsOf(self).size();
    });
    Poll();
    EXPECT_EQ(seenInside, 2u);  // Open and the one error: the inner poll delivered nothing
    EXPECT_EQ(EventsOf(ep).size(), 2u);
    Logged().hooks.erase(ep.object());
}

TEST(TidewireEvents, HandlerMayDropTheLastReference) {
    Value ep = NewEndpoint();
    HostObject raw = ep.object();
    QueueThreeErrors(ep);
    Value* holder = &ep;
    OnEvent(ep, [&](const std::string& what, const Value&, std::vector<Value>&) {
        if (what == "Error(-3154)") *holder = Value();  // the poll's own reference keeps it alive
    });
    Poll();
    EXPECT_TRUE(ep.isNil());
    EXPECT_EQ(Logged().events[raw], (std::vector<std::string>{"Open", "Error(-3154)", "Close"}));
    Poll();
    Poll();
    EXPECT_EQ(Logged().events[raw].size(), 3u);
    Logged().hooks.erase(raw);
    Logged().events.erase(raw);
}

TEST(TidewireEvents, MapSocketErrorTable) {
    struct Case { int error; int32_t code; } cases[] = {
        {12, -3211},    {10048, -3247}, {10049, -3213}, {10050, -3249}, {10051, -3250},
        {10052, -3251}, {10053, -3252}, {10054, -3253}, {10055, -3211}, {10060, -3259},
        {10061, -3260}, {10064, -3261}, {10065, -3262}, {11001, -7},    {11004, -7},
        {10014, -3151}, {10040, -3239}, {10035, -1},    {0, -1},        {11002, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(tidewire::MapSocketError(c.error), c.code) << c.error;
}

TEST(TidewireErrors, Messages) {
    struct Case { int code; const char* text; } cases[] = {
        {-3260, "Connection refused."}, {-3201, "Not found."}, {0, "No Error"},
        {-3262, "Host is unreachable - No route to host."}, {-7, "Couldn't resolve target address"},
        {10061, "Unknown error."}, {12, "Unknown error."},
    };
    for (const Case& c : cases) {
        Value s = Rt().callGlobal("TideErrorToStringZPX", {Value::Integer(c.code)});
        EXPECT_EQ(s.bytes(), c.text) << c.code;
        EXPECT_EQ(s.asStr().encoding(), 0x0600u);
    }
    Value first = Rt().callGlobal("TideErrorToStringZPX", {Value::Integer(-3253)});
    Value second = Rt().callGlobal("TideErrorToStringZPX", {Value::Integer(-3253)});
    EXPECT_EQ(first.asStr().get(), second.asStr().get());
}

TEST(TidewireRegistration, InspectShowsTheEntrySequence) {
    const std::vector<std::string> top = rbtest::InspectedRegistrations("ZPXTidewirePlugin");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "global TideErrorToStringZPX(errCode as Integer) as String");
    // This deliverable's other modules register between these, in their places.
    std::vector<std::string> ours;
    for (const auto& t : top)
        for (const char* name : {"TideErrorToStringZPX(", "ConnectionRequestZPX", "SuperStreamZPX", "TCPEndpointZPX",
                                 "TCPListenerZPX", "TidePollZPX"})
            if (t.find(name) != std::string::npos && t.find("inherits") == std::string::npos) ours.push_back(t);
    EXPECT_EQ(ours, (std::vector<std::string>{
                       "global TideErrorToStringZPX(errCode as Integer) as String", "class ConnectionRequestZPX",
                       "class SuperStreamZPX", "class TCPEndpointZPX", "class TCPListenerZPX",
                       "global TidePollZPX"}));
}
