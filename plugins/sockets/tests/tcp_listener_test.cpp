// TCPListenerZPX and ConnectionRequestZPX with plain loopback clients.
#include <gtest/gtest.h>

#include "platform/net/sockets.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

struct Listening {
    Value li = NewListener();
    int32_t port = 0;
    Listening() {
        EXPECT_TRUE(Call(li, "Listen", {Value::Integer(0)}).asBoolean());
        port = Get(li, "Port").asInteger();
    }
    std::vector<std::string>& log() { return EventsOf(li); }
};

}  // namespace

TEST(TCPListener, ListenOnPortZeroBindsAndCallsBoundAtOnce) {
    Value li = NewListener();
    EXPECT_EQ(EventsOf(li), (std::vector<std::string>{"Open"}));
    EXPECT_TRUE(Call(li, "Listen", {Value::Integer(0)}).asBoolean());
    EXPECT_EQ(EventsOf(li), (std::vector<std::string>{"Open", "Bound"}));
    EXPECT_GT(Get(li, "Port").asInteger(), 0);
    EXPECT_TRUE(Get(li, "Listening").asBoolean());
    Call(li, "Stop");
    EXPECT_FALSE(Get(li, "Listening").asBoolean());
    EXPECT_TRUE(Call(li, "Listen").asBoolean());  // the current Port again
}

TEST(TCPListener, PortInUseIsAddressInUse) {
    PlainListener held;
    Value li = NewListener();
    EXPECT_FALSE(Call(li, "Listen", {Value::Integer(held.port)}).asBoolean());
    EXPECT_FALSE(Get(li, "Listening").asBoolean());
    EXPECT_EQ(Get(li, "LastErrorCode").asInteger(), -3247);
    Poll();
    EXPECT_EQ(EventsOf(li).back(), "Error(-3247)");
}

TEST(TCPListener, RequestsCarryTheClientAndEmptyAfterTheHandler) {
    Listening l;
    Value kept;
    std::string address, ddp = "unset";
    OnEvent(l.li, [&](const std::string& what, const Value&, std::vector<Value>& args) {
        if (what != "NewConnection") return;
        kept = args[0];
        address = Call(args[0], "Address").bytes();
        ddp = Call(args[0], "DDPAddress").isNil() ? "nil" : "object";
    });
    const int client = PlainConnect(static_cast<uint16_t>(l.port));
    ASSERT_TRUE(PollUntil([&] { return !address.empty(); }));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(ddp, "nil");
    EXPECT_EQ(Call(kept, "Address").bytes(), "0.0.0.0");  // back in the free list, emptied
    EXPECT_EQ(RecvUpTo(client, 1), "");  // neither accepted nor refused: closed
    ::close(client);
    Logged().hooks.erase(l.li.object());
}

TEST(TCPListener, AcceptedRequestBecomesAConnectedEndpoint) {
    Listening l;
    Value server;
    OnEvent(l.li, [&](const std::string& what, const Value&, std::vector<Value>& args) {
        if (what != "NewConnection") return;
        server = NewEndpoint();
        EXPECT_TRUE(Call(server, "Accept", {args[0]}).asBoolean());
        EXPECT_FALSE(Call(NewEndpoint(), "Accept", {args[0]}).asBoolean());  // already taken
    });
    const int client = PlainConnect(static_cast<uint16_t>(l.port));
    ASSERT_TRUE(PollUntil([&] { return !server.isNil() && Count(EventsOf(server), "Connected") == 1; }));
    EXPECT_EQ(Get(server, "RemoteAddress").bytes(), "127.0.0.1");
    EXPECT_TRUE(Get(server, "Connected").asBoolean());
    SendAll(client, "ping");
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(server), "DataAvailable") == 1; }));
    EXPECT_EQ(Call(server, "ReadAll").bytes(), "ping");
    Call(server, "Write", {Value::Bytes("pong")});
    EXPECT_EQ(RecvUpTo(client, 4), "pong");
    ::close(client);
    ASSERT_TRUE(PollUntil([&] { return Count(EventsOf(server), "Disconnected") == 1; }));
    EXPECT_TRUE(Get(server, "RemoteAddress").asStr().isNil());
    Logged().hooks.erase(l.li.object());
}

TEST(TCPListener, RefusedRequestCannotBeAccepted) {
    Listening l;
    Value ep = NewEndpoint();
    bool done = false;
    OnEvent(l.li, [&](const std::string& what, const Value&, std::vector<Value>& args) {
        if (what != "NewConnection") return;
        Call(args[0], "Refuse");
        EXPECT_FALSE(Call(ep, "Accept", {args[0]}).asBoolean());
        done = true;
    });
    const int client = PlainConnect(static_cast<uint16_t>(l.port));
    ASSERT_TRUE(PollUntil([&] { return done && EventsOf(ep).size() == 2; }));
    EXPECT_EQ(EventsOf(ep).back(), "Error(-4)");
    EXPECT_EQ(RecvUpTo(client, 1), "");
    ::close(client);
    Logged().hooks.erase(l.li.object());
}

TEST(TCPListener, TwentyClientsAgainstSixteenRequests) {
    Listening l;
    std::vector<int> clients;
    for (int i = 0; i < 20; ++i) clients.push_back(PlainConnect(static_cast<uint16_t>(l.port)));
    // Without polls at most sixteen connections are taken; each delivered
    // NewConnection lets one more in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> addresses;
    OnEvent(l.li, [&](const std::string& what, const Value&, std::vector<Value>& args) {
        if (what == "NewConnection") addresses.push_back(std::string(Call(args[0], "Address").bytes()));
    });
    ASSERT_TRUE(PollUntil([&] { return addresses.size() == 20; }));
    for (const auto& a : addresses) EXPECT_EQ(a, "127.0.0.1");
    for (int c : clients) ::close(c);
    Logged().hooks.erase(l.li.object());
}

TEST(TCPListener, StopKeepsQueuedConnections) {
    Listening l;
    const size_t before = platform::net::OpenSocketCount();
    const int client = PlainConnect(static_cast<uint16_t>(l.port));
    // The peer thread's accept shows as one more socket of the layer.
    ASSERT_TRUE(WaitUntil([&] { return platform::net::OpenSocketCount() == before + 1; }));
    Call(l.li, "Stop");
    ASSERT_TRUE(PollUntil([&] { return Count(l.log(), "NewConnection") == 1; }));
    ::close(client);
}

TEST(TCPListener, DestructionClosesConnectionsStillQueued) {
    const size_t before = platform::net::OpenSocketCount();
    std::vector<int> clients;
    {
        Listening l;
        for (int i = 0; i < 3; ++i) clients.push_back(PlainConnect(static_cast<uint16_t>(l.port)));
        ASSERT_TRUE(WaitUntil([&] { return platform::net::OpenSocketCount() == before + 4; }));
    }
    EXPECT_EQ(platform::net::OpenSocketCount(), before);
    for (int c : clients) {
        EXPECT_EQ(RecvUpTo(c, 1), "");
        ::close(c);
    }
}
