// The handle table's contract: never 0, never reused, typed, owning, and safe
// to use from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/handles/handles.h"

namespace {

using namespace platform::handles;

constexpr Kind kKinds[] = {Kind::Socket, Kind::RegistryKey, Kind::Bitmap, Kind::DeviceContext,
                           Kind::Window, Kind::Icon, Kind::GlobalMemory, Kind::File,
                           Kind::Mutex, Kind::Movie, Kind::Track, Kind::Media, Kind::Component};

TEST(Handles, NeverZeroNeverReusedAcrossIssueAndClose) {
    std::set<Handle> seen;
    for (int round = 0; round < 200; ++round) {
        for (Kind kind : kKinds) {
            const Handle h = Issue(kind, std::make_shared<int>(round));
            ASSERT_NE(h, kNoHandle);
            EXPECT_GT(h, 0x10000u);
            EXPECT_LE(h, 0x7FFFFFFFu);
            EXPECT_TRUE(seen.insert(h).second) << "reused " << h;
            ASSERT_TRUE(Close<int>(h, kind));
            EXPECT_FALSE(Find<int>(h, kind)) << "found after close";
        }
    }
}

TEST(Handles, AHandleIsOnlyItsOwnKind) {
    for (Kind kind : kKinds) {
        const Handle h = Issue(kind, std::make_shared<int>(7));
        for (Kind other : kKinds) {
            if (other == kind) continue;
            EXPECT_FALSE(Find<int>(h, other));
            EXPECT_FALSE(Close<int>(h, other));  // and does not close it either
        }
        const auto found = Find<int>(h, kind);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, 7);
        EXPECT_TRUE(Close<int>(h, kind));
    }
}

TEST(Handles, UnknownNullAndDoubleClosedHandlesFail) {
    EXPECT_FALSE(Find<int>(kNoHandle, Kind::File));
    EXPECT_FALSE(Close<int>(kNoHandle, Kind::File));
    EXPECT_FALSE(Find<int>(0xFFFF, Kind::File));
    EXPECT_EQ(Issue(Kind::File, std::shared_ptr<int>()), kNoHandle);

    const Handle h = Issue(Kind::File, std::make_shared<int>(1));
    EXPECT_TRUE(Close<int>(h, Kind::File));
    EXPECT_FALSE(Close<int>(h, Kind::File));
}

TEST(Handles, TheTableOwnsTheObjectAndALookupKeepsItAlive) {
    auto object = std::make_shared<int>(42);
    std::weak_ptr<int> watch = object;
    const Handle h = Issue(Kind::Bitmap, std::move(object));
    ASSERT_FALSE(watch.expired());  // the table holds it

    auto inUse = Find<int>(h, Kind::Bitmap);
    Close<int>(h, Kind::Bitmap);
    EXPECT_FALSE(watch.expired());  // a lookup made before the close still uses it
    EXPECT_EQ(*inUse, 42);
    inUse.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(Handles, OpenCountIsPerKind) {
    const size_t icons = OpenCount(Kind::Icon), windows = OpenCount(Kind::Window);
    const Handle a = Issue(Kind::Icon, std::make_shared<int>(0));
    const Handle b = Issue(Kind::Icon, std::make_shared<int>(0));
    EXPECT_EQ(OpenCount(Kind::Icon), icons + 2);
    EXPECT_EQ(OpenCount(Kind::Window), windows);
    Close<int>(a, Kind::Icon);
    Close<int>(b, Kind::Icon);
    EXPECT_EQ(OpenCount(Kind::Icon), icons);
}

// Issuers publish handles that readers look up and closers close, all at
// once; every lookup sees the object it was issued with, or nothing.
TEST(Handles, ConcurrentIssueLookupAndClose) {
    constexpr int kSlots = 64, kRounds = 2000;
    std::atomic<Handle> slots[kSlots] = {};
    std::atomic<bool> stop{false};
    std::atomic<long> hits{0};
    std::atomic<int> readersStarted{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            while (readersStarted.load() < 3) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                const int slot = (i * 2 + t) % kSlots;
                auto value = std::make_shared<uint64_t>(0);
                const Handle h = Issue(Kind::Mutex, value);
                *value = h;  // written before any reader can see h in a slot
                const Handle old = slots[slot].exchange(h);
                if (old) Close<uint64_t>(old, Kind::Mutex);
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            readersStarted.fetch_add(1);
            while (!stop.load()) {
                for (auto& s : slots) {
                    const Handle h = s.load();
                    if (!h) continue;
                    if (auto v = Find<uint64_t>(h, Kind::Mutex)) {
                        EXPECT_EQ(*v, h);
                        hits.fetch_add(1);
                    }
                    EXPECT_FALSE(Find<uint64_t>(h, Kind::Movie));
                }
            }
        });
    // The closer joins in once the readers have found live handles, so a
    // loaded machine cannot let it empty every slot before any lookup.
    threads.emplace_back([&] {
        while (!stop.load() && hits.load() == 0) std::this_thread::yield();
        while (!stop.load()) {
            for (auto& s : slots)
                if (const Handle h = s.exchange(kNoHandle)) Close<uint64_t>(h, Kind::Mutex);
        }
    });
    threads[0].join();
    threads[1].join();
    stop.store(true);
    for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
    for (auto& s : slots) {
        if (const Handle h = s.exchange(kNoHandle)) {
            EXPECT_TRUE(Close<uint64_t>(h, Kind::Mutex));
        }
    }
    EXPECT_EQ(OpenCount(Kind::Mutex), 0u);
    EXPECT_GT(hits.load(), 0);
}

}  // namespace
