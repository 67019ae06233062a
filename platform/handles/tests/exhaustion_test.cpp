// When the handle values run out, issuing fails cleanly and never wraps.
#include <gtest/gtest.h>

#include <memory>

#include "platform/handles/handles.h"

namespace {

using namespace platform::handles;

TEST(HandlesExhaustion, IssuingStopsAtTheLastValue) {
    const Handle early = Issue(Kind::Window, std::make_shared<int>(1));
    ASSERT_NE(early, kNoHandle);

    SkipToHandleForTesting(kLastHandle - 1);
    SkipToHandleForTesting(kFirstHandle);  // never moves back
    EXPECT_EQ(Issue(Kind::Window, std::make_shared<int>(2)), kLastHandle - 1);
    EXPECT_EQ(Issue(Kind::Icon, std::make_shared<int>(3)), kLastHandle);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Issue(Kind::Window, std::make_shared<int>(4)), kNoHandle);

    // Handles issued before go on working.
    auto found = Find<int>(early, Kind::Window);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, 1);
    EXPECT_TRUE(Close<int>(kLastHandle, Kind::Icon));
    EXPECT_TRUE(Close<int>(early, Kind::Window));
    EXPECT_EQ(Issue(Kind::Window, std::make_shared<int>(5)), kNoHandle);  // closing frees no value
}

}  // namespace
