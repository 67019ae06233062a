#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/EventPool.h"

using tidewire::EventPool;
using tidewire::TideEvent;

namespace {

tidewire::EventObject Obj(uintptr_t n) { return reinterpret_cast<tidewire::EventObject>(n * 16); }

TideEvent* Post(EventPool& pool, tidewire::EventObject target, int code) {
    TideEvent* r = pool.Alloc();
    if (!r) return nullptr;
    r->target = target;
    r->code = code;
    pool.Post(r);
    return r;
}

}  // namespace

TEST(EventPool, FirstInFirstOut) {
    EventPool pool;
    for (int i = 0; i < 3; ++i) Post(pool, Obj(1), i);
    for (int i = 0; i < 3; ++i) {
        TideEvent* r = pool.TakeHead();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->code, i);
        EXPECT_TRUE(r->inUse);
        pool.Free(r);
    }
    EXPECT_EQ(pool.TakeHead(), nullptr);
    EXPECT_EQ(pool.InUse(), 0u);
}

TEST(EventPool, RecordsComeBackZeroed) {
    EventPool pool(4, 1);
    TideEvent* r = pool.Alloc();
    r->a = 7;
    r->objRef = Obj(3);
    r->keep = 1;
    pool.Free(r);
    TideEvent* again = pool.Alloc();
    EXPECT_EQ(again->a, 0);
    EXPECT_EQ(again->objRef, nullptr);
    EXPECT_EQ(again->keep, 0);
    EXPECT_EQ(again->inUse, 1);
}

TEST(EventPool, UnlinkTargetKeepsTheOthersInOrder) {
    EventPool pool;
    const int targets[] = {1, 2, 1, 3, 1, 2};
    for (int i = 0; i < 6; ++i) Post(pool, Obj(targets[i]), i);
    TideEvent* taken = pool.UnlinkTarget(Obj(1));
    int count = 0;
    for (TideEvent* r = taken; r;) {
        TideEvent* next = r->next;
        EXPECT_EQ(r->target, Obj(1));
        pool.Free(r);
        r = next;
        ++count;
    }
    EXPECT_EQ(count, 3);
    std::vector<int> left;
    while (TideEvent* r = pool.TakeHead()) {
        left.push_back(r->code);
        pool.Free(r);
    }
    EXPECT_EQ(left, (std::vector<int>{1, 3, 5}));
    Post(pool, Obj(4), 9);  // the tail is right after unlinking the last record
    EXPECT_EQ(pool.TakeHead()->code, 9);
}

TEST(EventPool, ExhaustionGrowsByBlocksThenGivesNull) {
    EventPool pool(8, 2);
    std::vector<TideEvent*> held;
    for (int i = 0; i < 16; ++i) {
        TideEvent* r = Post(pool, Obj(1), i);
        ASSERT_NE(r, nullptr) << i;
        held.push_back(r);
    }
    EXPECT_EQ(pool.Capacity(), 16u);
    EXPECT_EQ(pool.Alloc(), nullptr);  // at the cap: the poster drops its event
    TideEvent* r = pool.TakeHead();
    pool.Free(r);
    EXPECT_NE(pool.Alloc(), nullptr);  // a freed record is taken again
}

TEST(EventPool, ManyPostersOneTaker) {
    EventPool pool(64, 4);
    constexpr int kThreads = 8, kEach = 5000;
    std::atomic<int> dropped{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                if (!Post(pool, Obj(t + 1), i)) dropped.fetch_add(1);
        });
    std::vector<int> last(kThreads + 1, -1);
    int taken = 0;
    bool ordered = true;
    while (taken + dropped.load() < kThreads * kEach) {
        TideEvent* r = pool.TakeHead();
        if (!r) {
            std::this_thread::yield();
            continue;
        }
        const auto t = reinterpret_cast<uintptr_t>(r->target) / 16;
        ordered = ordered && r->code > last[t];
        last[t] = r->code;
        pool.Free(r);
        ++taken;
    }
    for (auto& p : posters) p.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(pool.InUse(), 0u);
    EXPECT_LE(pool.Capacity(), 256u);
}
