// TCPEndpointZPX against plain loopback peers.
#include <gtest/gtest.h>

#include "socket_host.h"

using namespace sockettest;

namespace {

// An endpoint connected to a plain peer socket (the peer's end is `peer`).
struct Connected {
    PlainListener listener;
    Value ep = NewEndpoint();
    int peer = -1;
    uint16_t peerSidePort = 0;
    explicit Connected(const char* address = "127.0.0.1") {
        Set(ep, "Address", Value::Text(address));
        Set(ep, "Port", Value::Integer(listener.port));
        EXPECT_TRUE(Call(ep, "Connect").asBoolean());
        peer = listener.AcceptOne(&peerSidePort);
        EXPECT_TRUE(PollUntil([&] { return Count(EventsOf(ep), "Connected") == 1; }));
    }
    ~Connected() {
        if (peer >= 0) ::close(peer);
    }
    std::vector<std::string>& log() { return EventsOf(ep); }
};

int32_t Prop(const Value& ep, const char* name) { return Get(ep, name).asInteger(); }

}  // namespace

TEST(TCPEndpoint, ConnectWithoutPortOrAddressQueuesMissingAddress) {
    Value ep = NewEndpoint();
    Set(ep, "Address", Value::Text("127.0.0.1"));
    EXPECT_FALSE(Call(ep, "Connect").asBoolean());
    Value noAddress = NewEndpoint();
    Set(noAddress, "Port", Value::Integer(80));
    EXPECT_FALSE(Call(noAddress, "Connect").asBoolean());
    Poll();
    Poll();
    EXPECT_EQ(EventsOf(ep).back(), "Error(-3154)");
    EXPECT_EQ(EventsOf(noAddress).back(), "Error(-3154)");
}

TEST(TCPEndpoint, RefusedConnectionIsAnErrorAndStaysConnecting) {
    Value ep = NewEndpoint();
    Set(ep, "Address", Value::Text("127.0.0.1"));
    Set(ep, "Port", Value::Integer(UnusedPort()));
    EXPECT_TRUE(Call(ep, "Connect").asBoolean());
    ASSERT_TRUE(PollUntil([&] { return EventsOf(ep).size() >= 2; }));
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Error(-3260)"}));
    EXPECT_EQ(Prop(ep, "LastErrorCode"), -3260);
    EXPECT_FALSE(Get(ep, "Connected").asBoolean());
    for (int i = 0; i < 20; ++i) Poll();
    EXPECT_EQ(EventsOf(ep).size(), 2u);  // no Connected, no Disconnected
    Call(ep, "Disconnect");
    EXPECT_EQ(EventsOf(ep).size(), 2u);  // it never was connected
}

TEST(TCPEndpoint, NamesFromTheHostsFileResolve) {
    Connected c("localhost");
    EXPECT_TRUE(Get(c.ep, "Connected").asBoolean());
}

TEST(TCPEndpoint, InputBufferLimitsReadAheadAndReadsLetMoreIn) {
    Connected c;
    const std::string sent = Pattern(40000);
    SendAll(c.peer, sent);
    ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "InputBufferSize") == 16384; }));
    EXPECT_EQ(Prop(c.ep, "InputBufferAvailable"), 0);
    for (int i = 0; i < 30; ++i) Poll();
    EXPECT_EQ(Count(c.log(), "DataAvailable"), 1);
    std::string got(Call(c.ep, "Read", {Value::Integer(1000)}).bytes());
    EXPECT_EQ(Prop(c.ep, "InputBufferSize"), 16384);  // the room a read frees is refilled at once
    while (got.size() < sent.size()) {
        Value part = Call(c.ep, "Read", {Value::Integer(1000)});
        got += part.bytes();
        if (part.asStr().isNil()) {
            ASSERT_TRUE(PollUntil([&] { return Prop(c.ep, "InputBufferSize") > 0; }));
        }
    }
    EXPECT_EQ(got, sent);
}

TEST(TCPEndpoint, ReadCounts) {
    Connected c;
    struct Case { int32_t count; const char* want; bool nil; } cases[] = {
        {10, "abcd", false}, {-1, "abcd", false}, {0, "", true}, {2, "ab", false}};
    for (const Case& k : cases) {
        SendAll(c.peer, "abcd");
        ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "InputBufferSize") == 4; }));
        Value got = Call(c.ep, "Read", {Value::Integer(k.count)});
        EXPECT_EQ(got.asStr().isNil(), k.nil) << k.count;
        EXPECT_EQ(got.bytes(), k.want) << k.count;
        EXPECT_EQ(got.asStr().encoding(), 0xFFFFu);
        Call(c.ep, "ReadAll");
    }
    EXPECT_TRUE(Call(c.ep, "Read", {Value::Integer(5)}).asStr().isNil());  // nothing buffered
}

TEST(TCPEndpoint, LargeWriteGrowsTheOutputBufferAndCompletesOnce) {
    Connected c;
    const std::string data = Pattern(100000, 7);
    std::string received;
    std::thread reader([&] { received = RecvUpTo(c.peer, 200000); });
    Call(c.ep, "Write", {Value::Bytes(data)});
    EXPECT_GE(Prop(c.ep, "OutputBufferCapacity"), 100000);
    Call(c.ep, "Write", {Value::Bytes(data)});
    reader.join();
    ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "OutputBufferSize") == 0; }));
    for (int i = 0; i < 30; ++i) Poll();
    EXPECT_EQ(received, data + data);
    EXPECT_EQ(Count(c.log(), "SendComplete"), 1);
    Call(c.ep, "Write", {Value::Bytes("more")});
    EXPECT_EQ(RecvUpTo(c.peer, 4), "more");
    ASSERT_TRUE(PollUntil([&] { return Count(c.log(), "SendComplete") == 2; }));
}

TEST(TCPEndpoint, PeerCloseAnnouncesBufferedBytesAndKeepsThemForReadAll) {
    Connected c;
    SendAll(c.peer, std::string(100, 'q'));
    ::close(c.peer);
    c.peer = -1;
    // No poll yet: the peer thread takes the bytes, then the close.
    ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "InputBufferSize") == 100; }));
    ASSERT_TRUE(PollUntil([&] { return c.log().back() == "Disconnected"; }));
    for (int i = 0; i < 10; ++i) Poll();
    EXPECT_EQ(c.log(), (std::vector<std::string>{"Open", "Connected", "DataAvailable", "Disconnected"}));
    EXPECT_FALSE(Get(c.ep, "Connected").asBoolean());
    EXPECT_TRUE(Call(c.ep, "Read", {Value::Integer(10)}).asStr().isNil());
    EXPECT_EQ(Call(c.ep, "ReadAll").bytes(), std::string(100, 'q'));
    EXPECT_TRUE(Call(c.ep, "ReadAll").asStr().isNil());
}

TEST(TCPEndpoint, DisconnectCallsDisconnectedAtOnceAndLeavesNothingQueued) {
    Connected c;
    SendAll(c.peer, "pending");
    ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "InputBufferSize") == 7; }));
    const size_t before = c.log().size();
    Call(c.ep, "Disconnect");
    ASSERT_EQ(c.log().size(), before + 1);
    EXPECT_EQ(c.log().back(), "Disconnected");
    for (int i = 0; i < 10; ++i) Poll();
    EXPECT_EQ(c.log().size(), before + 1);
    EXPECT_FALSE(Get(c.ep, "Connected").asBoolean());
    EXPECT_EQ(RecvUpTo(c.peer, 1), "");  // the peer sees the close
}

TEST(TCPEndpoint, ConnectedPropertyOnlyActsOnAChange) {
    Connected c;
    Set(c.ep, "Connected", Value::Boolean(true));
    for (int i = 0; i < 10; ++i) Poll();
    EXPECT_EQ(Count(c.log(), "Connected"), 1);
    Call(c.ep, "Write", {Value::Bytes("still")});
    EXPECT_EQ(RecvUpTo(c.peer, 5), "still");
    Set(c.ep, "Connected", Value::Boolean(false));
    EXPECT_EQ(c.log().back(), "Disconnected");
}

TEST(TCPEndpoint, LocalAddressAndPortAreBoundBeforeConnecting) {
    PlainListener l;
    Value ep = NewEndpoint();
    const uint16_t local = UnusedPort();
    Set(ep, "LocalAddress", Value::Text("127.0.0.1"));
    Set(ep, "LocalPort", Value::Integer(local));
    Set(ep, "Address", Value::Text("127.0.0.1"));
    Set(ep, "Port", Value::Integer(l.port));
    ASSERT_TRUE(Call(ep, "Connect").asBoolean());
    uint16_t seen = 0;
    const int peer = l.AcceptOne(&seen);
    EXPECT_EQ(seen, local);
    EXPECT_EQ(Get(ep, "LocalAddress").bytes(), "127.0.0.1");
    ::close(peer);
}

TEST(TCPEndpoint, StreamsAndLookahead) {
    Connected c;
    Value out = Rt().newObject("SuperStreamZPX");
    Call(out, "WriteLong", {Value::Integer(0x01020304)});
    Call(out, "WriteCString", {Value::Bytes("hi")});
    Call(c.ep, "WriteStream", {out});
    EXPECT_EQ(RecvUpTo(c.peer, 7), std::string("\x01\x02\x03\x04hi\0", 7));

    SendAll(c.peer, std::string("\x00\x00\x00\x2A" "rest", 8));
    ASSERT_TRUE(WaitUntil([&] { return Prop(c.ep, "InputBufferSize") == 8; }));
    EXPECT_EQ(Get(c.ep, "Lookahead").bytes().size(), 8u);
    Value head = Call(c.ep, "ReadStream", {Value::Integer(4)});
    EXPECT_EQ(Call(head, "ReadLong").asInteger(), 42);
    EXPECT_EQ(Get(head, "Position").asInteger(), 4);
    Value rest = Call(c.ep, "ReadAllStream");
    EXPECT_EQ(Get(rest, "Size").asInteger(), 4);
    EXPECT_EQ(Get(rest, "Position").asInteger(), 0);
    EXPECT_TRUE(Call(c.ep, "ReadAllStream").isNil());
    EXPECT_TRUE(Get(c.ep, "Lookahead").asStr().isNil());
}

TEST(TCPEndpoint, BufferPropertiesByParam) {
    Value ep = NewEndpoint();
    struct Case { const char* name; int32_t want; } cases[] = {
        {"InputBufferCapacity", 16384}, {"InputBufferSize", 0}, {"InputBufferAvailable", 16384},
        {"OutputBufferCapacity", 16384}, {"OutputBufferSize", 0}, {"OutputBufferAvailable", 16384}};
    for (const Case& k : cases) EXPECT_EQ(Prop(ep, k.name), k.want) << k.name;
    Set(ep, "InputBufferCapacity", Value::Integer(1 << 20));
    Set(ep, "OutputBufferCapacity", Value::Integer(100));
    EXPECT_EQ(Prop(ep, "InputBufferAvailable"), 1 << 20);
    EXPECT_EQ(Prop(ep, "OutputBufferCapacity"), 100);
    EXPECT_TRUE(Get(ep, "UseOrderlyRelease").asBoolean());
    EXPECT_FALSE(Get(ep, "UseLocalAddress").asBoolean());
}
