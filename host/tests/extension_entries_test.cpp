// The entries the host offers beyond the plug-in interface's list: found by
// name through the plug-ins' resolver, and what they make.
#include <gtest/gtest.h>

#include "internal.h"
#include "rbhost/runtime.h"

namespace {

using NewStringToFillFn = HostString (*)(int32_t length);

TEST(ExtensionEntries, StringToFillHasItsLengthRawBytesAndAnEnd) {
    rbhost::Runtime rt;
    auto toFill = reinterpret_cast<NewStringToFillFn>(rbhost::ResolveHostEntry("rbhostNewStringToFill"));
    ASSERT_NE(toFill, nullptr);
    for (int32_t n : {0, 1, 255, 256, 1 << 20}) {
        HostString s = toFill(n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->length, n);
        EXPECT_EQ(s->encoding, rbsdk::kEncodingRawBytes);
        EXPECT_EQ(s->buffer[0], n > 255 ? 255 : n);
        EXPECT_EQ(s->buffer[n + 1], 0);
        EXPECT_EQ(s->refCount, 1);
        rbhost::ReleaseString(s);
    }
    EXPECT_EQ(toFill(-1), nullptr);
    EXPECT_EQ(rbhost::ResolveHostEntry("rbhostNoSuchEntry"), nullptr);
}

}  // namespace
