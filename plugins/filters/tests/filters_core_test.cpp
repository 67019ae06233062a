// The filters' core without a host: the clamp, the mask's weighting and the
// trim box, with edges of any size.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/picture_filters.h"

namespace {

using namespace filters;

TEST(FiltersCore, ClampAndMaskByHand) {
    std::vector<uint8_t> src = {0, 128, 255, 7, 200, 200, 250, 9}, dst(8, 0xEE), mask(8, 0);
    Rows s{src.data(), 8, 2, 1, 4}, d{dst.data(), 8, 2, 1, 4};
    NtscClamp(s, d, nullptr);
    EXPECT_EQ(dst, (std::vector<uint8_t>{16, 128, 235, 0xEE, 200, 200, 235, 0xEE}));
    mask = {255, 255, 255, 0, 1, 1, 1, 0};
    Rows m{mask.data(), 8, 2, 1, 4};
    NtscClampMasked(s, m, d, nullptr);
    EXPECT_EQ(dst[4], 200 * 255 >> 8);  // 199
    EXPECT_EQ(dst[6], (254 * 235 + 250) >> 8);  // 234
}

// Every byte value in every lane, rows long enough for the four-pixel steps
// and their leftovers, the destination's top bytes kept.
TEST(FiltersCore, ClampOfEveryByteKeepsTopBytes) {
    for (int32_t width : {1, 4, 7, 70}) {
        std::vector<uint8_t> src(size_t(width) * 4 * 2), dst(src.size());
        for (size_t k = 0; k < src.size(); ++k) src[k] = uint8_t(k * 37 + 11), dst[k] = uint8_t(k * 91 + 5);
        const std::vector<uint8_t> before = dst;
        Rows s{src.data(), uint32_t(width) * 4, width, 2, 4}, d{dst.data(), uint32_t(width) * 4, width, 2, 4};
        NtscClamp(s, d, nullptr);
        for (size_t k = 0; k < src.size(); ++k)
            ASSERT_EQ(dst[k], k % 4 == 3 ? before[k] : Clamp(src[k])) << width << " wide, byte " << k;
    }
}

TEST(FiltersCore, TrimBoxWithAnyEdge) {
    std::vector<uint8_t> px(10 * 10 * 3, 0xFF);
    px[(4 * 10 + 3) * 3] = 0;  // stored row 4, column 3
    Rows s{px.data(), 30, 10, 10, 3};
    Box box{};
    ASSERT_TRUE(TrimBox(s, 0xFFFFFF, 1, box, nullptr));
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_FALSE(TrimBox(s, 0xFFFFFF, 0, box, nullptr));
    ASSERT_TRUE(TrimBox(s, 0xFFFFFF, INT_MAX, box, nullptr));
    EXPECT_EQ(box.right - box.left + 1, 10);
    EXPECT_FALSE(TrimBox(s, 0xFFFFFF, INT_MIN, box, nullptr));
}

}  // namespace
