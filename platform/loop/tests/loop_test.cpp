// The host's message loop with real descriptors (pipes, eventfd) and threads
// that post. Nothing here asserts on durations, only on order and counts.
#include "platform/loop/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/loop/ring.h"
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform::loop {
namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    void closeWrite() {
        ::close(write);
        write = -1;
    }
};

// Turns until `done` holds; a broken loop hangs here and ctest reports it.
template <typename Pred>
void TurnUntil(Loop& loop, Pred done) {
    while (!done()) loop.runOnce(-1);
}

TEST(Loop, PostsFromManyThreadsRunOnTheLoopThreadInPostingOrder) {
    Loop loop;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    int total = 0;
    const auto loopThread = std::this_thread::get_id();
    bool elsewhere = false;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(loop.post([&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                    elsewhere = elsewhere || std::this_thread::get_id() != loopThread;
                }));
        });
    TurnUntil(loop, [&] { return total == kThreads * kEach; });
    for (auto& p : posters) p.join();
    EXPECT_FALSE(elsewhere);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(s[i], i);
    }
}

TEST(Loop, APostWakesATurnThatWaitsWithoutLimit) {
    Loop loop;
    bool ran = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.post([&] { ran = true; });
    });
    EXPECT_EQ(loop.runOnce(-1), 1u);  // returns only once the post arrived
    EXPECT_TRUE(ran);
    poster.join();
}

// Wake-ups are written once until the loop drains them: a post that comes
// while the loop sleeps must still wake it, every time. A lost wake-up hangs
// here (ctest's time-out reports it).
TEST(Loop, EachPostFromAnotherThreadWakesASleepingTurn) {
    Loop loop;
    constexpr int kRounds = 2000;
    std::atomic<int> ran{0};
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_TRUE(loop.post([&] { ran.fetch_add(1); }));
            while (ran.load() <= i) std::this_thread::yield();  // the loop goes back to sleep
        }
    });
    while (ran.load() < kRounds) loop.runOnce(-1);
    poster.join();
    EXPECT_EQ(ran.load(), kRounds);
}

TEST(Loop, PostsMadeByCallbacksWaitForTheNextTurnAndStillWakeIt) {
    Loop loop;
    std::vector<int> turns;
    int turn = 0;
    loop.post([&] {
        turns.push_back(turn);
        loop.post([&] { turns.push_back(turn); });
    });
    ++turn;
    EXPECT_EQ(loop.runOnce(-1), 1u);
    ++turn;
    EXPECT_EQ(loop.runOnce(-1), 1u);  // does not wait: the second post is there
    EXPECT_EQ(turns, (std::vector<int>{1, 2}));
}

// The loop's own thread posts without the lock; what another thread posted
// before still runs first, whichever side posted first.
TEST(Loop, PostsOfTheLoopThreadAndOfOtherThreadsKeepTheirOrder) {
    Loop loop;
    loop.runOnce(0);  // this thread is the loop's now
    std::string order;
    auto elsewhere = [&](const char* what) {
        std::thread([&, what] { loop.post([&, what] { order += what; }); }).join();
    };
    loop.post([&] { order += "a"; });
    elsewhere("b");
    loop.post([&] { order += "c"; });
    elsewhere("d");
    elsewhere("e");
    loop.post([&] {
        order += "f";
        elsewhere("h");
        loop.post([&] { order += "i"; });
    });
    loop.post([&] { order += "g"; });
    EXPECT_EQ(loop.runOnce(0), 7u);
    EXPECT_EQ(order, "abcdefg");
    EXPECT_EQ(loop.runOnce(0), 2u);
    EXPECT_EQ(order, "abcdefghi");
    loop.close();
    EXPECT_FALSE(loop.post([] {}));
}

TEST(Ring, KeepsOrderAcrossGrowthWrapAndAppend) {
    Ring<std::unique_ptr<int>> ring, other;
    int next = 0, expect = 0;
    // Wrap around a 16-slot ring many times, then grow it with a wrapped head.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 11; ++i) ring.push_back(std::make_unique<int>(next++));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(*ring.pop_front(), expect++);
    }
    EXPECT_EQ(ring.size(), static_cast<size_t>(next - expect));
    for (int i = 0; i < 5; ++i) other.push_back(std::make_unique<int>(next++));
    ring.append(other);
    EXPECT_TRUE(other.empty());
    Ring<std::unique_ptr<int>> empty;
    empty.append(ring);  // into an empty ring: everything moves over, in order
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(*empty.front(), expect);
    while (!empty.empty()) EXPECT_EQ(*empty.pop_front(), expect++);
    EXPECT_EQ(expect, next);
}

TEST(Loop, ATurnWithNothingToDoRunsNothing) {
    Loop loop;
    EXPECT_EQ(loop.runOnce(0), 0u);
    EXPECT_EQ(loop.runOnce(5), 0u);
    EXPECT_FALSE(loop.alive());
}

TEST(Loop, TimersRunInOrderOfDueTime) {
    Loop loop;
    std::string order;
    loop.addTimer(30, 0, [&] { order += "c"; });
    loop.addTimer(10, 0, [&] { order += "a"; });
    loop.addTimer(20, 0, [&] { order += "b"; });
    loop.addTimer(20, 0, [&] { order += "B"; });  // same due time: arming order
    TurnUntil(loop, [&] { return order.size() == 4; });
    EXPECT_EQ(order, "abBc");
    EXPECT_FALSE(loop.alive());  // one-shot timers are gone once they ran
}

TEST(Loop, ARepeatingTimerRunsUntilItRemovesItself) {
    Loop loop;
    int fired = 0;
    HandleId id = 0;
    id = loop.addTimer(1, 1, [&] {
        if (++fired == 5) {
            EXPECT_TRUE(loop.remove(id));
        }
    });
    EXPECT_TRUE(loop.contains(id));
    TurnUntil(loop, [&] { return !loop.alive(); });
    EXPECT_EQ(fired, 5);
    EXPECT_FALSE(loop.remove(id));
}

TEST(Loop, ARemovedTimerDueInTheSameTurnDoesNotRun) {
    Loop loop;
    std::string order;
    HandleId second = 0;
    loop.addTimer(0, 0, [&] {
        order += "1";
        EXPECT_TRUE(loop.remove(second));
    });
    second = loop.addTimer(0, 0, [&] { order += "2"; });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // both due in one turn
    loop.runOnce(0);
    EXPECT_EQ(order, "1");
    EXPECT_FALSE(loop.alive());
}

TEST(Loop, ATimerArmedDuringATurnWaitsForTheNextTurn) {
    Loop loop;
    std::string order;
    loop.addTimer(0, 0, [&] {
        order += "a";
        loop.addTimer(0, 0, [&] { order += "b"; });
    });
    TurnUntil(loop, [&] { return !order.empty(); });
    EXPECT_EQ(order, "a");
    TurnUntil(loop, [&] { return order.size() == 2; });
    EXPECT_EQ(order, "ab");
}

TEST(Loop, IdleWorkRunsEveryTurnAndKeepsTurnsFromWaiting) {
    Loop loop;
    int turns = 0;
    HandleId idle = loop.addIdle([&] { ++turns; });
    loop.addTimer(60000, 0, [] {});  // far away: a waiting turn would block on it
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loop.runOnce(-1), 1u);
    EXPECT_EQ(turns, 3);
    EXPECT_TRUE(loop.remove(idle));
    EXPECT_EQ(loop.runOnce(0), 0u);
}

TEST(Loop, WatchersSeeReadableWritableAndHangupOfAPipe) {
    Loop loop;
    Pipe p;
    ASSERT_GE(p.read, 0);
    std::vector<uint32_t> reads;
    uint32_t writable = 0;
    HandleId w = loop.addWatch(p.write, kWritable, [&](uint32_t r) { writable = r; });
    loop.addWatch(p.read, kReadable, [&](uint32_t r) {
        reads.push_back(r);
        char c;
        if (r & kReadable) {
            EXPECT_GE(::read(p.read, &c, 1), 0);
        }
    });
    loop.runOnce(0);
    EXPECT_EQ(writable, static_cast<uint32_t>(kWritable));
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(loop.remove(w));

    ASSERT_EQ(::write(p.write, "x", 1), 1);
    TurnUntil(loop, [&] { return !reads.empty(); });
    EXPECT_EQ(reads.back(), static_cast<uint32_t>(kReadable));

    p.closeWrite();
    TurnUntil(loop, [&] { return reads.size() == 2; });
    EXPECT_TRUE(reads.back() & kHangup);
}

TEST(Loop, AReadyEventfdWakesAWatcherThatRemovesItself) {
    Loop loop;
    int efd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(efd, 0);
    int calls = 0;
    HandleId id = 0;
    id = loop.addWatch(efd, kReadable, [&](uint32_t) {
        ++calls;
        EXPECT_TRUE(loop.remove(id));
    });
    std::thread signaller([&] {
        uint64_t one = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(::write(efd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    EXPECT_EQ(loop.runOnce(-1), 1u);
    signaller.join();
    loop.runOnce(0);  // still readable: a removed watcher is not called again
    EXPECT_EQ(calls, 1);
    ::close(efd);
}

TEST(Loop, ANestedTurnDoesNotReenterARunningCallback) {
    Loop loop;
    int outer = 0, other = 0;
    loop.addIdle([&] {
        ++outer;
        loop.runOnce(0);  // runs the other idle handle, not this one
    });
    loop.addIdle([&] { ++other; });
    loop.runOnce(0);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(other, 2);
}

TEST(Loop, NestedTurnsKeepThePostingOrder) {
    Loop loop;
    std::string order;
    loop.post([&] {
        order += "1";
        loop.runOnce(0);
    });
    loop.post([&] { order += "2"; });
    loop.post([&] { order += "3"; });
    loop.runOnce(0);
    EXPECT_EQ(order, "123");
}

TEST(Loop, AThrowingCallbackLeavesTheLoopUsable) {
    Loop loop;
    int later = 0;
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([&] { ++later; });
    EXPECT_THROW(loop.runOnce(0), std::runtime_error);
    EXPECT_EQ(later, 0);
    loop.runOnce(0);
    EXPECT_EQ(later, 1);

    HandleId idle = loop.addIdle([] { throw std::runtime_error("again"); });
    EXPECT_THROW(loop.runOnce(0), std::runtime_error);
    EXPECT_THROW(loop.runOnce(0), std::runtime_error);  // not left marked as running
    EXPECT_TRUE(loop.remove(idle));
}

TEST(Loop, StopFromAnotherThreadEndsRun) {
    Loop loop;
    int ticks = 0;
    loop.addTimer(1, 1, [&] { ++ticks; });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.stop();
    });
    loop.run();  // would run forever without stop()
    stopper.join();
    EXPECT_TRUE(loop.alive());
}

TEST(Loop, CloseDropsHandlesAndRefusesLaterWork) {
    Loop loop;
    auto token = std::make_shared<int>(0);
    loop.addTimer(0, 1, [token] {});
    loop.addIdle([token] {});
    loop.post([token] {});
    EXPECT_EQ(token.use_count(), 4);
    loop.close();
    EXPECT_EQ(token.use_count(), 1);  // every callback destroyed
    EXPECT_FALSE(loop.alive());
    EXPECT_FALSE(loop.post([] {}));
    EXPECT_EQ(loop.addIdle([] {}), 0u);
    EXPECT_EQ(loop.runOnce(-1), 0u);  // returns at once
    loop.close();
}

TEST(Loop, HandlesAreNeverZeroOrReused) {
    Loop loop;
    HandleId a = loop.addIdle([] {});
    ASSERT_TRUE(loop.remove(a));
    HandleId b = loop.addIdle([] {});
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(loop.addWatch(-1, kReadable, [](uint32_t) {}), 0u);
    EXPECT_EQ(loop.addTimer(1, 0, nullptr), 0u);
}

}  // namespace
}  // namespace platform::loop
