// A host that is not in a runtime, and a socket library that does not start:
// classes report -2, and TidePollZPX delivers nothing.
#include <gtest/gtest.h>

#include "platform/net/socket_errors.h"
#include "platform/net/sockets.h"
#include "socket_host.h"

using namespace sockettest;

TEST(TidewireInert, NoStartNoRuntimeNoDelivery) {
    platform::net::FailNetworkingStartForTesting(platform::net::kErrSystemNotReady);
    HostOptions().inRuntime = false;

    Value ep = NewEndpoint();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -2);
    Set(ep, "Address", Value::Text("127.0.0.1"));
    Set(ep, "Port", Value::Integer(9));
    EXPECT_FALSE(Call(ep, "Connect").asBoolean());  // no network work without the library

    Value li = NewListener();
    EXPECT_TRUE(EventsOf(li).empty());  // no Open when the library did not start
    EXPECT_EQ(Get(li, "LastErrorCode").asInteger(), -2);
    EXPECT_FALSE(Call(li, "Listen", {Value::Integer(0)}).asBoolean());

    platform::net::FailNetworkingStartForTesting(0);  // the first outcome is kept
    Value later = NewEndpoint();
    EXPECT_EQ(Get(later, "LastErrorCode").asInteger(), -2);

    for (int i = 0; i < 10; ++i) Poll();
    EXPECT_EQ(EventsOf(ep).size(), 1u);
    EXPECT_TRUE(EventsOf(li).empty());
}
