// Global memory: allocation, zero-fill, the lock count and freeing.
#include "platform/memory/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/handles/handles.h"

namespace {

using namespace platform::memory;

TEST(GlobalMemory, ZeroFilledBlockWithHandleAndSize) {
    HGLOBAL h = GlobalAlloc(GHND, 1000);
    ASSERT_GT(h, 1000u);
    EXPECT_EQ(GlobalSize(h), 1000u);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST(GlobalMemory, LockCountsUpAndDown) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    void* a = GlobalLock(h);
    void* b = GlobalLock(h);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GlobalLockCount(h), 2u);
    EXPECT_TRUE(GlobalUnlock(h));   // one lock left
    EXPECT_FALSE(GlobalUnlock(h));  // the last one
    EXPECT_FALSE(GlobalUnlock(h));  // not locked: nothing changes
    EXPECT_EQ(GlobalLockCount(h), 0u);
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST(GlobalMemory, BytesSurviveUnlockAndRelock) {
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    std::memcpy(GlobalLock(h), "abcdefgh", 8);
    GlobalUnlock(h);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "abcdefgh", 8), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemory, FreedAndUnknownHandlesFail) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    EXPECT_EQ(GlobalFree(h), 0u);
    for (HGLOBAL bad : {h, HGLOBAL{0}, HGLOBAL{12345}}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFree(bad), bad);
    }
}

TEST(GlobalMemory, EmptyAndHugeRequests) {
    HGLOBAL empty = GlobalAlloc(GHND, 0);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalFree(empty), 0u);
    EXPECT_EQ(GlobalAlloc(GHND, kMaxGlobalBlock + 1), 0u);
}

TEST(GlobalMemory, AnotherKindsHandleIsNotABlock) {
    auto other = platform::handles::Issue(platform::handles::Kind::Bitmap, std::make_shared<int>(1));
    EXPECT_EQ(GlobalLock(other), nullptr);
    EXPECT_EQ(GlobalFree(other), other);
    platform::handles::Close<int>(other, platform::handles::Kind::Bitmap);
}

TEST(GlobalMemory, LocksFromManyThreadsBalance) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([h] {
            for (int i = 0; i < 1000; ++i) {
                ASSERT_NE(GlobalLock(h), nullptr);
                GlobalUnlock(h);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(GlobalLockCount(h), 0u);
    GlobalFree(h);
}

}  // namespace
