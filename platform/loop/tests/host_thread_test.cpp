// Work handed to the host thread: it runs there, through a loop turn or an
// alertable wait, and work nobody takes in time is dropped, never run late.
#include "platform/loop/host_thread.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

namespace platform::loop {
namespace {

class HostThread : public ::testing::Test {
protected:
    void SetUp() override { SetHostLoop(&loop_); }
    void TearDown() override { SetHostLoop(nullptr); }
    Loop loop_;
};

TEST_F(HostThread, WorkFromAnotherThreadRunsInALoopTurnOnTheHostThread) {
    const auto host = std::this_thread::get_id();
    std::atomic<bool> done{false};
    bool ranOnHost = false;
    std::thread other([&] {
        EXPECT_FALSE(OnHostThread());
        EXPECT_TRUE(RunOnHostThread([&] { ranOnHost = std::this_thread::get_id() == host; }, 60000));
        done = true;
    });
    while (!done) loop_.runOnce(10);
    other.join();
    EXPECT_TRUE(ranOnHost);
    EXPECT_TRUE(RunOnHostThread([&] { ranOnHost = false; }, 0));  // on the host thread: at once
    EXPECT_FALSE(ranOnHost);
}

TEST_F(HostThread, AnAlertableWaitRunsWorkWithoutTheLoop) {
    std::atomic<int> value{0};
    std::thread other([&] { EXPECT_TRUE(RunOnHostThread([&] { value = 7; }, 60000)); });
    pollfd p{UrgentWorkFd(), POLLIN, 0};
    while (value == 0) {
        ASSERT_EQ(::poll(&p, 1, -1), 1);
        RunUrgentWork();
    }
    other.join();
    EXPECT_EQ(value, 7);
}

TEST_F(HostThread, WorkNotTakenInTimeIsDroppedAndNeverRuns) {
    bool ran = false;
    std::thread other([&] { EXPECT_FALSE(RunOnHostThread([&] { ran = true; }, 20)); });
    other.join();
    loop_.runOnce(0);
    EXPECT_EQ(RunUrgentWork(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace platform::loop
