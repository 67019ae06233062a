// Big and small blocks: zero-filled when asked even when a freed block is
// reused, aligned, and RepeatRow's copies at every alignment and size.
#include "platform/memory/pixel_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory/global_memory.h"

namespace {

using namespace platform::memory;

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(PixelBlocks, ZeroFilledWhenAskedAfterAFreedBlockOfAboutTheSize) {
    // small (heap), big, and big asked a little smaller than the freed one
    struct Case {
        size_t first, second;
    } cases[] = {{100, 100}, {3u << 20, 3u << 20}, {5u << 20, (5u << 20) - 1000}, {6u << 20, 5u << 20}};
    for (const Case& c : cases) {
        Block a = Block::Make(c.first, false);
        ASSERT_TRUE(a);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
        std::memset(a.data(), 0xA5, c.first);
        const uint8_t* was = a.data();
        a = Block();  // freed, and kept when big
        Block b = Block::Make(c.second, true);
        ASSERT_TRUE(b);
        EXPECT_EQ(b.size(), c.second);
        EXPECT_TRUE(AllZero(b.data(), c.second)) << c.first << " then " << c.second;
        if (c.first >= (1u << 20)) {
            EXPECT_EQ(b.data(), was) << "a freed big block serves the next request";
        }
    }
}

TEST(PixelBlocks, EmptyBlockAndMovedBlock) {
    Block none = Block::Make(0, true);
    EXPECT_FALSE(none);
    Block a = Block::Make(2u << 20, true);
    uint8_t* p = a.data();
    Block b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b.data(), p);
    p[(2u << 20) - 1] = 1;  // the whole size is writable
}

TEST(PixelBlocks, RepeatRowCopiesEveryRowAtAnyAlignment) {
    // strides on and off 16 bytes, destinations off their alignment, small
    // runs and runs big enough to be streamed
    struct Case {
        size_t stride, rows, offset;
    } cases[] = {{12, 5, 0}, {1000, 7, 3}, {16000, 300, 0}, {4003, 400, 5}, {7, 200000, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> row(c.stride);
        for (size_t i = 0; i < c.stride; ++i) row[i] = uint8_t(i * 7 + 1);
        std::vector<uint8_t> out(c.stride * c.rows + c.offset + 1, 0xEE);
        RepeatRow(out.data() + c.offset, row.data(), c.stride, c.rows);
        for (size_t i = 0; i < c.offset; ++i) ASSERT_EQ(out[i], 0xEE);
        for (size_t y = 0; y < c.rows; ++y)
            ASSERT_EQ(std::memcmp(out.data() + c.offset + y * c.stride, row.data(), c.stride), 0)
                << c.stride << " row " << y;
        EXPECT_EQ(out.back(), 0xEE) << "nothing past the last row";
    }
}

TEST(PixelBlocks, GlobalBlocksZeroFilledAfterADirtyOneIsFreed) {
    const size_t size = 3u << 20;
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memset(GlobalLock(dirty), 0x5A, size);
    GlobalUnlock(dirty);
    GlobalFree(dirty);
    HGLOBAL clean = GlobalAlloc(GHND, size);
    auto* p = static_cast<uint8_t*>(GlobalLock(clean));
    EXPECT_TRUE(AllZero(p, size));
    GlobalUnlock(clean);
    GlobalFree(clean);
}

}  // namespace
