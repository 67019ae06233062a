// Seconds to time values and back, rates, and the search flags.
#include <gtest/gtest.h>

#include <climits>

#include "core/movie_times.h"

using namespace qtmovies;

TEST(MovieTimes, ToTimeTruncatesTowardZero) {
    struct Case {
        double seconds;
        int32_t scale, expected;
    } cases[] = {{2.9, 1, 2}, {-0.5, 1, 0}, {-2.9, 1, -2}, {1.5, 600, 900}, {0.999, 1, 0},
                 {1e12, 600, INT32_MAX}, {-1e12, 600, INT32_MIN}, {3.0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ToTime(c.seconds, c.scale), c.expected) << c.seconds << "@" << c.scale;
}

TEST(MovieTimes, ToSecondsAndRates) {
    EXPECT_EQ(ToSeconds(1800, 600), 3.0);
    EXPECT_EQ(ToSeconds(2400, 600), 4.0);
    EXPECT_EQ(ToSeconds(5, 0), 0.0);
    EXPECT_EQ(ToFixedRate(1.0), 65536);
    EXPECT_EQ(ToFixedRate(-0.5), -32768);
    EXPECT_EQ(ToFixedRate(1.0 / 65536 * 0.99), 0);
    EXPECT_EQ(NextVideoTimeFlags(0), 0x4010);
    EXPECT_EQ(NextVideoTimeFlags(1), 0x10);
    uint8_t b[4];
    StoreBigEndian(0x71747672, b);
    EXPECT_EQ(b[0], 'q');
    EXPECT_EQ(LoadBigEndian(b), 0x71747672u);
    EXPECT_TRUE(IsVRControllerType(0x5354706E));
    EXPECT_FALSE(IsVRControllerType(0x3F3F3F3F));
}
