#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/TideBuffer.h"

using tidewire::TideBuffer;

namespace {

void Fill(TideBuffer& b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) b.End()[i] = static_cast<uint8_t>(i);
    b.SetSize(b.Size() + n);
}

}  // namespace

TEST(TideBuffer, CapacityChangesKeepTheFrontBytes) {
    TideBuffer b(16384);
    Fill(b, 100);
    ASSERT_TRUE(b.SetCapacity(50));
    EXPECT_EQ(b.Size(), 50u);
    EXPECT_EQ(b.Capacity(), 50u);
    ASSERT_TRUE(b.SetCapacity(16384));
    EXPECT_EQ(b.Size(), 50u);
    EXPECT_EQ(b.Available(), 16384u - 50u);
    for (uint32_t i = 0; i < 50; ++i) ASSERT_EQ(b.Data()[i], i);
}

TEST(TideBuffer, ConsumeFrontBackAndTooMuch) {
    struct Case {
        int mode;
        uint32_t n;
        bool ok;
        uint32_t size;
        uint8_t first;
    } cases[] = {{1, 30, true, 70, 30}, {2, 30, true, 70, 0}, {1, 200, true, 0, 0},
                 {2, 200, true, 0, 0},  {3, 10, false, 100, 0}, {1, 0, true, 100, 0}};
    for (const Case& c : cases) {
        TideBuffer b(16384);
        Fill(b, 100);
        EXPECT_EQ(b.Consume(c.mode, c.n), c.ok) << c.mode << "/" << c.n;
        EXPECT_EQ(b.Size(), c.size) << c.mode << "/" << c.n;
        if (c.size) {
            EXPECT_EQ(b.Data()[0], c.first);
        }
        if (c.mode == 1 && c.size == 70) {
            EXPECT_EQ(b.Data()[69], 99);
        }
    }
}

TEST(TideBuffer, SizeIsClampedAndZeroCapacityHasNoRoom) {
    TideBuffer b(16);
    b.SetSize(1000);
    EXPECT_EQ(b.Size(), 16u);
    ASSERT_TRUE(b.SetCapacity(0));
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Available(), 0u);
    EXPECT_TRUE(b.Made());
}
