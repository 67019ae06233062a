// ICMPPingZPX through the host: 127.0.0.1 answers; unanswered requests are
// made inside a test namespace whose kernel ignores echo requests.
#include <gtest/gtest.h>

#include <cstdio>

#include "rbtest/netns.h"
#include "socket_host.h"

using namespace sockettest;
using rbtest::InNetns;
using rbtest::Netns;

namespace {

Value NewPing(const char* target, int count, int interval, int timeout) {
    Value p = Rt().newObject("LogPing");
    Set(p, "Target", Value::Text(target));
    Set(p, "Count", Value::Integer(count));
    Set(p, "Interval", Value::Integer(interval));
    Set(p, "Timeout", Value::Integer(timeout));
    return p;
}

bool Completed(const Value& p) { return PollUntil([&] { return Count(EventsOf(p), "Complete") == 1; }); }

// Events with the Successful times replaced by "t", after checking each
// time is plausible for a reply through the loopback.
std::vector<std::string> Shape(const std::vector<std::string>& events, int timeout) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        // "Successful(<sequence>,<milliseconds>)"
        int seq = 0, ms = 0;
        char close = 0;
        if (std::sscanf(e.c_str(), "Successful(%d,%d%c", &seq, &ms, &close) == 3 && close == ')') {
            EXPECT_GE(ms, 0) << e;
            EXPECT_LE(ms, timeout) << e;
            out.push_back("Successful(" + std::to_string(seq) + ",t)");
        } else {
            out.push_back(e);
        }
    }
    return out;
}

std::unique_ptr<Netns> SilentNamespace(std::string* why) {
    auto ns = Netns::Make(why);
    if (ns && !ns->Run("echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all")) {
        *why = "cannot make the test namespace ignore echo requests";
        ns.reset();
    }
    return ns;
}

}  // namespace

TEST(ICMPPing, CountedRunToLoopback) {
    Value p = NewPing("127.0.0.1", 3, 100, 2000);
    EXPECT_EQ(EventsOf(p), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(Get(p, "LastErrorCode").asInteger(), 0);
    Call(p, "Start");
    ASSERT_TRUE(Completed(p));
    EXPECT_EQ(Shape(EventsOf(p), 2000),
              (std::vector<std::string>{"Open", "Sent(1)", "Successful(1,t)", "Sent(2)", "Successful(2,t)", "Sent(3)",
                                        "Successful(3,t)", "Complete"}));
    for (int i = 0; i < 20; ++i) Poll();
    EXPECT_EQ(EventsOf(p).size(), 8u);
    HostObject raw = p.object();
    p = Value();
    EXPECT_EQ(Logged().events[raw].back(), "Close");
    Logged().events.erase(raw);
}

TEST(ICMPPing, TargetByNameAndTargetProperty) {
    Value p = NewPing("localhost", 1, 10, 2000);
    EXPECT_EQ(Bytes(Get(p, "Target")), "localhost");
    Call(p, "Start");
    ASSERT_TRUE(Completed(p));
    EXPECT_EQ(Shape(EventsOf(p), 2000), (std::vector<std::string>{"Open", "Sent(1)", "Successful(1,t)", "Complete"}));
    Set(p, "Target", Value());
    EXPECT_TRUE(IsNilString(Get(p, "Target")));
}

TEST(ICMPPing, CountZeroCompletesAtTheNextPollWithoutARequest) {
    for (int count : {0, -7}) {
        Value p = NewPing("127.0.0.1", count, 10, 100);
        Call(p, "Start");
        Poll();
        EXPECT_EQ(EventsOf(p), (std::vector<std::string>{"Open"})) << count;  // queued by this poll
        Poll();
        EXPECT_EQ(EventsOf(p), (std::vector<std::string>{"Open", "Complete"})) << count;
    }
}

TEST(ICMPPing, TwoPingsCountOnlyTheirOwnReplies) {
    Value a = NewPing("127.0.0.1", 2, 100, 2000);
    Value b = NewPing("127.0.0.1", 2, 100, 2000);
    Call(a, "Start");
    Call(b, "Start");
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(a), "Complete") + Count(EventsOf(b), "Complete") == 2; }));
    const std::vector<std::string> want{"Open", "Sent(1)", "Successful(1,t)", "Sent(2)", "Successful(2,t)", "Complete"};
    EXPECT_EQ(Shape(EventsOf(a), 2000), want);
    EXPECT_EQ(Shape(EventsOf(b), 2000), want);
}

TEST(ICMPPing, ContinuousRunUntilStop) {
    Value p = NewPing("127.0.0.1", -1, 20, 2000);
    Call(p, "Start");
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(p), "Sent(1)") >= 4; }));
    Call(p, "Stop");
    const size_t seen = EventsOf(p).size();
    for (int i = 0; i < 10; ++i) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(EventsOf(p).size(), seen);
    auto shape = Shape(EventsOf(p), 2000);
    ASSERT_GE(shape.size(), 8u);
    for (size_t i = 1; i + 1 < shape.size(); i += 2) {
        EXPECT_EQ(shape[i], "Sent(1)");
        EXPECT_EQ(shape[i + 1], "Successful(1,t)");
    }
    EXPECT_EQ(Count(shape, "Complete"), 0);
}

TEST(ICMPPing, StopInTheMiddleDropsTheRunsEvents) {
    Value p = NewPing("127.0.0.1", 50, 10, 2000);
    Call(p, "Start");
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(p), "Sent(2)") == 1; }));
    Call(p, "Stop");
    const auto seen = EventsOf(p);
    for (int i = 0; i < 10; ++i) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(EventsOf(p), seen);
    EXPECT_EQ(Count(seen, "Complete"), 0);
    // A new Start begins a fresh run.
    Set(p, "Count", Value::Integer(1));
    Call(p, "Start");
    ASSERT_TRUE(Completed(p));
    EXPECT_EQ(Count(EventsOf(p), "Sent(1)"), 2);
}

TEST(ICMPPing, UnansweredRequestsFailAfterTheirTimeout) {
    std::string why;
    auto ns = SilentNamespace(&why);
    if (!ns) GTEST_SKIP() << why;
    Value p;
    {
        InNetns in(ns->fd());
        p = NewPing("127.0.0.1", 3, 10, 300);
    }
    ASSERT_EQ(EventsOf(p), (std::vector<std::string>{"Open"}));
    Call(p, "Start");
    ASSERT_TRUE(Completed(p));
    EXPECT_EQ(EventsOf(p), (std::vector<std::string>{"Open", "Sent(1)", "Sent(2)", "Sent(3)", "Failed(1)", "Failed(2)",
                                                     "Failed(3)", "Complete"}));
}

TEST(ICMPPing, ContinuousRunWithoutAnswersFailsEachRequest) {
    std::string why;
    auto ns = SilentNamespace(&why);
    if (!ns) GTEST_SKIP() << why;
    Value p;
    {
        InNetns in(ns->fd());
        p = NewPing("127.0.0.1", -1, 5, 30);
    }
    Call(p, "Start");
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(p), "Failed(1)") >= 3; }));
    Call(p, "Stop");
    const auto& e = EventsOf(p);
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(e[i], i % 2 ? "Sent(1)" : "Failed(1)") << i;
}

TEST(ICMPPing, EventsWithoutHandlersAreSkipped) {
    Value p = Rt().newObject("ICMPPingZPX");  // no host code at all
    Set(p, "Target", Value::Text("127.0.0.1"));
    Set(p, "Count", Value::Integer(1));
    Set(p, "Timeout", Value::Integer(1000));
    EXPECT_EQ(Get(p, "Count").asInteger(), 1);
    EXPECT_EQ(Get(p, "Timeout").asInteger(), 1000);
    EXPECT_EQ(Get(p, "Interval").asInteger(), 0);
    Call(p, "Start");
    for (int i = 0; i < 50; ++i) Poll();
    Call(p, "Stop");
}
