// ConvertTimeScale through the C API: truncation toward zero on both sides
// of zero, 64-bit values, and bad scales left untouched with paramErr.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "movietoolbox/time_conversion.h"

using namespace mtb;

namespace {

struct Case {
    int64_t value;
    TimeScale from, to;
    int64_t expected;
};

TEST(TimeConversion, ConvertsAndTruncates) {
    const Case cases[] = {
        {600, 600, 2997, 2997},           {1200, 600, 2997, 5994},
        {1, 600, 2997, 4},                {-1, 600, 2997, -4},
        {2997, 2997, 600, 600},           {7, 3, 2, 4},
        {-7, 3, 2, -4},                   {0, 1, 1000, 0},
        {int64_t(1) << 50, 1, 1000, (int64_t(1) << 50) * 1000},
    };
    for (const Case& c : cases) {
        TimeRecord t{c.value, c.from, 0};
        ConvertTimeScale(&t, c.to);
        EXPECT_EQ(GetMoviesError(), noErr);
        EXPECT_EQ(t.value, c.expected) << c.value << " from " << c.from << " to " << c.to;
        EXPECT_EQ(t.scale, c.to);
    }
}

TEST(TimeConversion, BadScalesLeaveTheTime) {
    for (const auto& [from, to] : {std::pair{0, 600}, std::pair{600, 0}, std::pair{-1, 600}, std::pair{600, -5}}) {
        TimeRecord t{42, from, 0};
        ConvertTimeScale(&t, to);
        EXPECT_EQ(GetMoviesError(), paramErr);
        EXPECT_EQ(t.value, 42);
        EXPECT_EQ(t.scale, from);
    }
    ConvertTimeScale(nullptr, 600);
    EXPECT_EQ(GetMoviesError(), paramErr);
}

TEST(TimeConversion, FixRatio) {
    EXPECT_EQ(FixRatio(20, 1), 20 << 16);
    EXPECT_EQ(FixRatio(1, 2), 0x8000);
    EXPECT_EQ(FixRatio(-3, 4), -0xC000);
    EXPECT_EQ(FixRatio(0, 0), 0);
}

}  // namespace
