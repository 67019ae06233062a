// UDPEndpointZPX and its datagrams on 127.0.0.1, through the host.
#include <gtest/gtest.h>

#include "socket_host.h"

using namespace sockettest;

namespace {

// An endpoint bound to a free port; its Bound event is delivered.
Value OpenEndpoint(uint16_t* port) {
    Value ep = NewUDP();
    *port = FreeUDPPort();
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(*port)}).asBoolean());
    EXPECT_TRUE(PollUntil([&] { return Count(EventsOf(ep), "Bound") == 1; }));
    return ep;
}

int Received(const Value& ep) { return Count(EventsOf(ep), "DatagramReceived"); }

}  // namespace

TEST(UDPEndpoint, OpenRaisesOpenDirectlyAndBoundAtAPoll) {
    Value ep = NewUDP();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open"}));
    EXPECT_FALSE(Get(ep, "Bound").asBoolean());
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(FreeUDPPort())}).asBoolean());
    EXPECT_TRUE(Get(ep, "Bound").asBoolean());
    EXPECT_EQ(EventsOf(ep).size(), 1u);
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound"}));
    HostObject raw = ep.object();
    ep = Value();
    EXPECT_EQ(Logged().events[raw].back(), "Close");
    Logged().events.erase(raw);
}

TEST(UDPEndpoint, DatagramsBothWays) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo(std::string("hello\0world", 11), port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 1; }));
    Value d = DatagramsOf(ep).at(0);
    EXPECT_EQ(Rt().className(d), "UDPDatagramZPX");
    EXPECT_EQ(Get(d, "Length").asInteger(), 11);
    EXPECT_EQ(Bytes(Get(d, "Data")), std::string("hello\0world", 11));
    EXPECT_EQ(Get(d, "Data").asStr().encoding(), 0xFFFFu);
    EXPECT_EQ(Bytes(Get(d, "Address")), "127.0.0.1");
    EXPECT_EQ(Get(d, "Address").asStr().encoding(), 0x0600u);
    EXPECT_EQ(Get(d, "Port").asInteger(), peer.port);

    Call(ep, "Write", {NewDatagram("back to you", "127.0.0.1", peer.port)});
    uint16_t from = 0;
    EXPECT_EQ(peer.Receive(&from), "back to you");
    EXPECT_EQ(from, port);
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound", "DatagramReceived"}));
}

TEST(UDPEndpoint, ThreeDatagramsBetweenTwoPollsAreThreeEvents) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(peer.SendTo(text, port));
    Poll();  // nothing was queued; this poll receives all three
    EXPECT_EQ(Received(ep), 0);
    for (int i = 1; i <= 3; ++i) {
        Poll();
        EXPECT_EQ(Received(ep), i);
    }
    Poll();
    EXPECT_EQ(Received(ep), 3);
    std::vector<std::string> texts;
    for (const Value& d : DatagramsOf(ep)) texts.push_back(Bytes(Get(d, "Data")));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(UDPEndpoint, ReplyToTheSenderThroughTheReceivedDatagram) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    OnEvent(ep, [&](const std::string& what, const Value& self, std::vector<Value>& args) {
        if (what != "DatagramReceived") return;
        Get(args[0], "Address");  // a received datagram has an address once it is read
        Call(self, "Write", {args[0]});
    });
    ASSERT_TRUE(peer.SendTo("echo me", port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 1; }));
    uint16_t from = 0;
    EXPECT_EQ(peer.Receive(&from), "echo me");
    EXPECT_EQ(from, port);
    Forget(ep);
}

TEST(UDPEndpoint, ReceivedDatagramWhoseAddressWasNeverReadIsNotSent) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("first", port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 1; }));
    Value d = DatagramsOf(ep).at(0);
    Call(ep, "Write", {d});                                   // no Address yet: nothing goes out
    Call(ep, "Write", {NewDatagram("only data", "", peer.port)});  // Data without Address: the same
    Call(ep, "Write", {NewDatagram("marker", "127.0.0.1", peer.port)});
    EXPECT_EQ(peer.Receive(), "marker");
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound", "DatagramReceived"}));
}

TEST(UDPEndpoint, OpenWithPortZeroBindsASystemPortAndLocalPortStaysZero) {
    Value ep = NewUDP();
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    EXPECT_EQ(Get(ep, "LocalPort").asInteger(), 0);
    PlainUDP peer;
    Call(ep, "Write", {NewDatagram("who am I", "127.0.0.1", peer.port)});
    uint16_t from = 0;
    ASSERT_EQ(peer.Receive(&from), "who am I");
    EXPECT_NE(from, 0);
    ASSERT_TRUE(peer.SendTo("you are here", from));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 1; }));
    EXPECT_EQ(Bytes(Get(DatagramsOf(ep).at(0), "Data")), "you are here");
    EXPECT_EQ(Get(ep, "LocalPort").asInteger(), 0);
}

TEST(UDPEndpoint, OpenOnAPortInUseReportsMinusOne) {
    PlainUDP holder(htonl(INADDR_ANY));
    Value ep = NewUDP();
    Set(ep, "LocalPort", Value::Integer(holder.port));
    EXPECT_FALSE(Call(ep, "Open").asBoolean());
    EXPECT_FALSE(Get(ep, "Bound").asBoolean());
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -1);
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Error(-1)"}));
}

TEST(UDPEndpoint, BoundPropertyOpensAndCloses) {
    Value ep = NewUDP();
    const uint16_t port = FreeUDPPort();
    Set(ep, "LocalPort", Value::Integer(port));
    Set(ep, "Bound", Value::Boolean(true));
    EXPECT_TRUE(Get(ep, "Bound").asBoolean());
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("while bound", port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 1; }));
    Set(ep, "Bound", Value::Boolean(false));
    EXPECT_FALSE(Get(ep, "Bound").asBoolean());
    // Closed: the port is free again and writing sends nothing.
    PlainUDP again(htonl(INADDR_ANY), port);
    EXPECT_EQ(again.port, port);
    Call(ep, "Write", {NewDatagram("closed", "127.0.0.1", peer.port)});
    Call(ep, "Close");  // closing twice does nothing
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    Call(ep, "Write", {NewDatagram("reopened", "127.0.0.1", peer.port)});
    EXPECT_EQ(peer.Receive(), "reopened");
}

TEST(UDPEndpoint, LocalAddressIsStoredAndKeptWhileBound) {
    Value ep = NewUDP();
    EXPECT_TRUE(IsNilString(Get(ep, "LocalAddress")));
    Set(ep, "LocalAddress", Value::Text("127.0.0.1"));
    EXPECT_EQ(Bytes(Get(ep, "LocalAddress")), "127.0.0.1");
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    Set(ep, "LocalAddress", Value::Text("10.0.0.1"));
    EXPECT_EQ(Bytes(Get(ep, "LocalAddress")), "127.0.0.1");
    Set(ep, "UseLocalAddress", Value::Boolean(true));
    EXPECT_TRUE(Get(ep, "UseLocalAddress").asBoolean());
    Call(ep, "Close");
    Set(ep, "LocalAddress", Value::Text("10.0.0.1"));
    EXPECT_EQ(Bytes(Get(ep, "LocalAddress")), "10.0.0.1");
}

TEST(UDPEndpoint, SocketOptionsOnClosedAndOpenEndpoints) {
    Value ep = NewUDP();
    EXPECT_EQ(Get(ep, "MulticastTTL").asInteger(), 0);
    EXPECT_FALSE(Get(ep, "MulticastLoopback").asBoolean());
    Set(ep, "MulticastTTL", Value::Integer(9));  // no socket: nothing kept
    EXPECT_EQ(Get(ep, "MulticastTTL").asInteger(), 0);
    EXPECT_FALSE(Get(ep, "PendingData").asBoolean());

    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    EXPECT_EQ(Get(ep, "MulticastTTL").asInteger(), 1);
    Set(ep, "MulticastTTL", Value::Integer(7));
    EXPECT_EQ(Get(ep, "MulticastTTL").asInteger(), 7);
    Set(ep, "MulticastTTL", Value::Integer(256 + 5));  // one byte is written
    EXPECT_EQ(Get(ep, "MulticastTTL").asInteger(), 5);
    EXPECT_TRUE(Get(ep, "MulticastLoopback").asBoolean());
    Set(ep, "MulticastLoopback", Value::Boolean(false));
    EXPECT_FALSE(Get(ep, "MulticastLoopback").asBoolean());
    Set(ep, "DontRoute", Value::Boolean(true));
    EXPECT_TRUE(Get(ep, "DontRoute").asBoolean());
    while (Count(EventsOf(ep), "Bound") == 0) Poll();
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound"}));
}

TEST(UDPEndpoint, DontRouteWithoutASocketIsReportedUnmapped) {
    Value ep = NewUDP();
    Set(ep, "DontRoute", Value::Boolean(true));
    EXPECT_TRUE(Get(ep, "DontRoute").asBoolean());
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), 10038);  // not a socket
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Error(10038)"}));
}

TEST(UDPEndpoint, MulticastMembershipNeedsAnOpenEndpointAndAGroup) {
    Value ep = NewUDP();
    EXPECT_FALSE(Call(ep, "JoinMulticastGroup", {Value::Text("239.1.2.3")}).asBoolean());
    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    EXPECT_FALSE(Call(ep, "JoinMulticastGroup", {Value::Text("")}).asBoolean());
    EXPECT_FALSE(Call(ep, "JoinMulticastGroup", {Value()}).asBoolean());
    Call(ep, "LeaveMulticastGroup", {Value()});
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), 0);
    // Not a group address: the system refuses it (invalid argument maps to -1).
    EXPECT_FALSE(Call(ep, "JoinMulticastGroup", {Value::Text("not a group")}).asBoolean());
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -1);
}

TEST(UDPEndpoint, DestroyedEndpointNeverSeesItsQueuedEvents) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    Value other = NewUDP();
    HostObject raw = ep.object();
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("a", port));
    ASSERT_TRUE(peer.SendTo("b", port));
    Poll();  // both received and queued
    Set(other, "DontRoute", Value::Boolean(true));  // one event for the other endpoint
    ep = Value();
    EXPECT_EQ(Logged().events[raw], (std::vector<std::string>{"Open", "Bound", "Close"}));
    Poll();
    Poll();
    EXPECT_EQ(Logged().events[raw].size(), 3u);
    EXPECT_EQ(EventsOf(other), (std::vector<std::string>{"Open", "Error(10038)"}));
    Logged().events.erase(raw);
}

TEST(UDPEndpoint, NoPollNoReceive) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("waiting", port));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Received(ep), 0);
}

TEST(Datagram, DataLengthAddressAndPort) {
    Value d = Rt().newObject("UDPDatagramZPX");
    EXPECT_TRUE(Rt().isA(d, "DatagramZPX"));
    EXPECT_EQ(Get(d, "Length").asInteger(), 0);
    EXPECT_TRUE(IsNilString(Get(d, "Data")));
    EXPECT_EQ(Bytes(Get(d, "Address")), "0.0.0.0");  // made from the zero address once read
    EXPECT_EQ(Get(d, "Port").asInteger(), 0);
    Set(d, "Data", Value::Bytes(std::string("\x00\x01\xff", 3)));
    EXPECT_EQ(Get(d, "Length").asInteger(), 3);
    EXPECT_EQ(Bytes(Get(d, "Data")), std::string("\x00\x01\xff", 3));
    Set(d, "Data", Value());
    EXPECT_EQ(Get(d, "Length").asInteger(), 0);
    EXPECT_TRUE(IsNilString(Get(d, "Data")));
    Set(d, "Address", Value::Text("example"));
    EXPECT_EQ(Bytes(Get(d, "Address")), "example");
    Set(d, "Port", Value::Integer(65536 + 80));  // 16 bits are kept
    EXPECT_EQ(Get(d, "Port").asInteger(), 80);
    Value plain = Rt().newObject("DatagramZPX");
    EXPECT_EQ(Get(plain, "Length").asInteger(), 0);
}

TEST(Datagram, WriteIgnoresNilAndPlainDatagrams) {
    Value ep = NewUDP();
    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    Call(ep, "Write", {Value()});
    Value plain = Rt().newObject("DatagramZPX");
    Set(plain, "Data", Value::Text("x"));
    Call(ep, "Write", {plain});
    Value ddp = Rt().newObject("DDPDatagramZPX");
    Set(ddp, "Data", Value::Text("x"));
    Call(ep, "Write", {ddp});
    PlainUDP peer;
    Call(ep, "Write", {NewDatagram("marker", "127.0.0.1", peer.port)});
    EXPECT_EQ(peer.Receive(), "marker");
}

TEST(DatagramPools, SizesAndCount) {
    EXPECT_EQ(Global("GetDatagramCountZPX").asInteger(), 0);
    const char* pools[][2] = {{"GetUDPDatagramPoolSizeZPX", "SetUDPDatagramPoolSizeZPX"},
                              {"GetDDPDatagramPoolSizeZPX", "SetDDPDatagramPoolSizeZPX"}};
    for (auto& [get, set] : pools) {
        SCOPED_TRACE(get);
        EXPECT_EQ(Global(get).asInteger(), 0);
        const int32_t steps[][2] = {{8, 8}, {3, 3}, {2000, 1024}, {1024, 1024}, {-5, -5}, {12, 12}, {0, 0}};
        for (auto [in, out] : steps) {
            Global(set, {Value::Integer(in)});
            EXPECT_EQ(Global(get).asInteger(), out) << "set " << in;
        }
    }
    EXPECT_EQ(Global("GetDatagramCountZPX").asInteger(), 0);
}

TEST(DatagramPools, ReceivingPastThePoolMakesNewDatagrams) {
    Global("SetUDPDatagramPoolSizeZPX", {Value::Integer(2)});
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(peer.SendTo("n" + std::to_string(i), port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 5; }));
    std::vector<HostObject> distinct;
    for (int i = 0; i < 5; ++i) {
        const Value& d = DatagramsOf(ep).at(i);
        EXPECT_EQ(Bytes(Get(d, "Data")), "n" + std::to_string(i));
        distinct.push_back(d.object());
    }
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    Global("SetUDPDatagramPoolSizeZPX", {Value::Integer(0)});
}

TEST(UDPEndpoint, ADatagramTooLargeForUDPIsMessageTooLong) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    Call(ep, "Write", {NewDatagram(std::string(70000, 'x'), "127.0.0.1", peer.port)});
    ASSERT_TRUE(PollUntil([&] { return EventsOf(ep).size() == 3; }));
    EXPECT_EQ(EventsOf(ep).back(), "Error(-3239)");
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -3239);
}

TEST(UDPEndpoint, AnEmptyDatagramIsDeliveredAsOne) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("", port));
    ASSERT_TRUE(peer.SendTo("after", port));
    ASSERT_TRUE(PollUntil([&] { return Received(ep) == 2; }));
    Value empty = DatagramsOf(ep).at(0);
    EXPECT_EQ(Get(empty, "Length").asInteger(), 0);
    EXPECT_EQ(Bytes(Get(empty, "Data")), "");
    EXPECT_EQ(Bytes(Get(empty, "Address")), "127.0.0.1");
    EXPECT_EQ(Get(empty, "Port").asInteger(), peer.port);
    EXPECT_EQ(Bytes(Get(DatagramsOf(ep).at(1), "Data")), "after");
}

// More datagrams than one receive call takes, of sizes up to the largest, and
// two endpoints, one reopened on a new port: each arrives whole and in
// order, from its own sender's port.
TEST(UDPEndpoint, ManyDatagramsBetweenTwoPollsArriveWholeAndInOrder) {
    Global("SetUDPDatagramPoolSizeZPX", {Value::Integer(8)});
    uint16_t port = 0, otherPort = 0;
    Value ep = OpenEndpoint(&port);
    Value other = OpenEndpoint(&otherPort);
    Call(other, "Close");
    otherPort = FreeUDPPort();
    ASSERT_TRUE(Call(other, "Open", {Value::Integer(otherPort)}).asBoolean());
    PlainUDP peer, second;
    std::vector<std::string> sent;
    for (int i = 0; i < 41; ++i) {
        const size_t size = i == 7 ? 65500 : static_cast<size_t>(i * 37);
        sent.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
        ASSERT_TRUE(peer.SendTo(sent.back(), port));
        ASSERT_TRUE(second.SendTo(sent.back(), otherPort));
    }
    const int before = Received(ep);
    ASSERT_TRUE(PollUntil([&] { return Received(ep) - before == 41 && Received(other) == 41; }));
    const auto& got = DatagramsOf(ep);
    const auto& gotOther = DatagramsOf(other);
    for (int i = 0; i < 41; ++i) {
        EXPECT_EQ(Bytes(Get(got.at(got.size() - 41 + i), "Data")), sent[i]) << i;
        EXPECT_EQ(Get(got.at(got.size() - 41 + i), "Port").asInteger(), peer.port);
        EXPECT_EQ(Bytes(Get(gotOther.at(i), "Data")), sent[i]) << i;
        EXPECT_EQ(Get(gotOther.at(i), "Port").asInteger(), second.port);
    }
    Global("SetUDPDatagramPoolSizeZPX", {Value::Integer(0)});
}

// A datagram sent again after its Address changed goes to the new address.
TEST(UDPEndpoint, ADatagramFollowsItsChangedAddress) {
    uint16_t port = 0;
    Value ep = OpenEndpoint(&port);
    PlainUDP first, second(htonl(0x7F000002));
    Value d = NewDatagram("twice", "127.0.0.1", first.port);
    Call(ep, "Write", {d});
    EXPECT_EQ(first.Receive(), "twice");
    Set(d, "Address", Value::Text("127.0.0.2"));
    Set(d, "Port", Value::Integer(second.port));
    Call(ep, "Write", {d});
    EXPECT_EQ(second.Receive(), "twice");
}
