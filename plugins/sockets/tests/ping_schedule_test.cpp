// The timing of ping runs, on a clock the test turns by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ICMPPingSchedule.h"

using tidewire::PingSchedule;

namespace {

struct Recorder final : PingSchedule::Sink {
    std::vector<std::string> events;
    std::vector<uint16_t> sequences;  // carried by each request
    bool failSends = false;
    bool SendRequest(uint16_t sequence) override {
        if (failSends) {
            events.push_back("Error");
            return false;
        }
        sequences.push_back(sequence);
        return true;
    }
    void Sent(int32_t id) override { events.push_back("Sent(" + std::to_string(id) + ")"); }
    void Successful(int32_t id, int32_t ms) override {
        events.push_back("Successful(" + std::to_string(id) + "," + std::to_string(ms) + ")");
    }
    void Failed(int32_t id) override { events.push_back("Failed(" + std::to_string(id) + ")"); }
    void Complete() override { events.push_back("Complete"); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(PingSchedule, CountedRunWithReplies) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(3));
    uint32_t t = 5000;
    s.Advance(t, 1000, 2000, r);  // the first request goes at once
    s.Reply(1, t + 7, r);
    s.Advance(t + 500, 1000, 2000, r);  // not yet due
    s.Advance(t + 1001, 1000, 2000, r);
    s.Reply(2, t + 1004, r);
    s.Advance(t + 2001, 1000, 2000, r);
    s.Reply(3, t + 2002, r);
    EXPECT_TRUE(s.Running());
    s.Advance(t + 2100, 1000, 2000, r);
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Successful(1,7)", "Sent(2)", "Successful(2,3)", "Sent(3)",
                                "Successful(3,1)", "Complete"}));
    EXPECT_EQ(r.sequences, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(PingSchedule, CountedRunWithoutReplies) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(3));
    for (uint32_t t = 10000; t <= 10000 + 4400; t += 100) s.Advance(t, 1000, 2000, r);
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Sent(2)", "Sent(3)", "Failed(1)", "Failed(2)", "Failed(3)", "Complete"}));
    PingSchedule again;
    Recorder q;
    ASSERT_TRUE(again.Start(3));
    const uint32_t polls[] = {10000, 11001, 12002, 12100, 13100, 14100, 14200};
    std::vector<Events> seen;
    for (uint32_t t : polls) {
        again.Advance(t, 1000, 2000, q);
        seen.push_back(q.events);
    }
    // Failed(3) at 14100 (2098 ms after its request); Complete at the poll after.
    EXPECT_EQ(seen[5].back(), "Failed(3)");
    EXPECT_EQ(seen[6].back(), "Complete");
}

TEST(PingSchedule, ScheduleKeepsItsAnchorWhenAPollIsLate) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(4));
    s.Advance(1000, 100, 10000, r);
    s.Advance(1350, 100, 10000, r);  // late: one request only
    s.Advance(1360, 100, 10000, r);  // still behind the schedule (1200): the next one
    s.Advance(1370, 100, 10000, r);  // 1300 passed as well
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Sent(2)", "Sent(3)", "Sent(4)"}));
}

TEST(PingSchedule, CountZeroAndBelowCompleteAtTheNextAdvance) {
    for (int32_t count : {0, -2, -100}) {
        PingSchedule s;
        Recorder r;
        ASSERT_TRUE(s.Start(count));
        s.Advance(777, 10, 10, r);
        EXPECT_EQ(r.events, (Events{"Complete"})) << count;
        EXPECT_TRUE(r.sequences.empty());
    }
}

TEST(PingSchedule, ReplyOnlyForARequestStillWaiting) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(2));
    s.Reply(1, 100, r);  // nothing sent yet
    s.Advance(1000, 50, 100, r);
    s.Reply(2, 1001, r);  // not sent yet
    s.Reply(1, 1002, r);
    s.Reply(1, 1003, r);  // a duplicate
    s.Advance(1051, 50, 100, r);
    s.Advance(1200, 50, 100, r);
    s.Reply(2, 1201, r);  // after its time-out
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Successful(1,2)", "Sent(2)", "Failed(2)"}));
}

TEST(PingSchedule, CompleteWaitsForEveryOutcome) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(2));
    s.Advance(1000, 10, 500, r);
    s.Advance(1011, 10, 500, r);
    s.Reply(2, 1012, r);  // the last answered first
    s.Advance(1020, 10, 500, r);
    EXPECT_TRUE(s.Running());
    s.Advance(1501, 10, 500, r);
    s.Advance(1502, 10, 500, r);
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Sent(2)", "Successful(2,1)", "Failed(1)", "Complete"}));
}

TEST(PingSchedule, ContinuousRunReportsIdOneAndCarriesItsCounter) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(PingSchedule::kContinuous));
    EXPECT_TRUE(s.Continuous());
    s.Advance(1000, 100, 300, r);
    s.Reply(1, 1004, r);              // answered: the slot is free again
    s.Advance(1050, 100, 300, r);     // not due yet
    s.Advance(1101, 100, 300, r);     // second request
    s.Advance(1402, 100, 300, r);     // its time-out
    s.Reply(2, 1403, r);              // too late for it
    s.Advance(1403, 100, 300, r);     // third request, on the schedule
    s.Reply(2, 1404, r);              // an old reply never answers a newer request
    s.Reply(3, 1405, r);
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Successful(1,4)", "Sent(1)", "Failed(1)", "Sent(1)", "Successful(1,2)"}));
    EXPECT_EQ(r.sequences, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_TRUE(s.Running());
}

TEST(PingSchedule, FailedSendEndsTheRunWithComplete) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(3));
    r.failSends = true;
    s.Advance(1000, 10, 10, r);
    EXPECT_FALSE(s.Running());
    s.Advance(2000, 10, 10, r);
    EXPECT_EQ(r.events, (Events{"Error", "Complete"}));
}

TEST(PingSchedule, ClockWrapsAround) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(2));
    const uint32_t t = 0xFFFFFFF0u;
    s.Advance(t, 20, 100, r);
    s.Advance(t + 21, 20, 100, r);  // past zero
    s.Reply(1, t + 30, r);
    s.Reply(2, t + 31, r);
    s.Advance(t + 40, 20, 100, r);
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Sent(2)", "Successful(1,30)", "Successful(2,10)", "Complete"}));
}

TEST(PingSchedule, StartDuringARunBeginsANewOne) {
    PingSchedule s;
    Recorder r;
    ASSERT_TRUE(s.Start(2));
    s.Advance(1000, 10, 1000, r);
    ASSERT_TRUE(s.Start(1));
    s.Reply(1, 1001, r);  // the old run's request
    s.Advance(1002, 10, 1000, r);
    s.Reply(1, 1003, r);
    s.Advance(1004, 10, 1000, r);
    EXPECT_EQ(r.events, (Events{"Sent(1)", "Sent(1)", "Successful(1,1)", "Complete"}));
    s.Stop();
    EXPECT_FALSE(s.Running());
}
