// The UDP endpoint's socket work without a host: binding, sending to
// itself over 127.0.0.1, draining into a sink that may run out of room, and
// the codes its failures report.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/TideErrorCodes.h"
#include "core/UDPEndpoint_Win32.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

using namespace std::chrono_literals;
namespace net = platform::net;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

struct Received {
    std::string bytes;
    uint32_t address;
    uint16_t port;
};

// A sink with places for `room` datagrams, refusing any past them, as an
// event queue without records does.
struct Collector {
    size_t room = 64;
    std::vector<Received> got;

    UDPReceiveSink Sink() { return {this, &Room, &Deliver}; }
    static size_t Room(void* c) {
        auto* self = static_cast<Collector*>(c);
        return self->room - std::min(self->room, self->got.size());
    }
    static bool Deliver(void* c, const uint8_t* bytes, size_t n, uint32_t address, uint16_t port) {
        auto* self = static_cast<Collector*>(c);
        if (self->got.size() >= self->room) return false;
        self->got.push_back({std::string(reinterpret_cast<const char*>(bytes), n), address, port});
        return true;
    }
};

uint16_t BoundPort(const UDPEndpointSocket& s) {
    net::IPv4Endpoint local{};
    EXPECT_EQ(net::LocalName(s.Handle(), &local), 0);
    return ntohs(local.port);
}

// Drains until `want` datagrams have come (loopback delivers at once; the
// wait only guards a slow machine).
bool DrainUntil(UDPEndpointSocket& s, Collector& c, size_t want) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        EXPECT_EQ(s.Receive(c.Sink()), 0);
        if (c.got.size() >= want) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class UDPSocket : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(net::StartNetworking(), 0); }
    void TearDown() override {
        a.Release();
        b.Release();
    }
    UDPEndpointSocket a{};
    UDPEndpointSocket b{};
};

TEST_F(UDPSocket, ZeroedIsClosedAndOpenBinds) {
    EXPECT_FALSE(a.Has(kUDPOpen));
    EXPECT_EQ(a.Handle(), net::kNoSocket);
    EXPECT_EQ(a.MulticastTTL(), 0);
    ASSERT_EQ(a.Open(kLoopback, 0), 0);
    EXPECT_TRUE(a.Has(kUDPOpen | kUDPBound));
    EXPECT_NE(BoundPort(a), 0);
    a.Close();
    EXPECT_FALSE(a.Has(kUDPOpen));
    EXPECT_EQ(a.Handle(), net::kNoSocket);
}

TEST_F(UDPSocket, DatagramsArriveInOrderWithTheirSender) {
    ASSERT_EQ(a.Open(kLoopback, 0), 0);
    ASSERT_EQ(b.Open(kLoopback, 0), 0);
    const uint16_t to = BoundPort(b);
    const std::vector<std::string> sent = {"one", "", std::string(8192, 'x'), "four"};
    for (const std::string& s : sent)
        ASSERT_EQ(a.Send(reinterpret_cast<const uint8_t*>(s.data()), s.size(), kLoopback, to), 0);
    Collector c;
    ASSERT_TRUE(DrainUntil(b, c, sent.size()));
    ASSERT_EQ(c.got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(c.got[i].bytes, sent[i]) << i;
        EXPECT_EQ(c.got[i].address, kLoopback);
        EXPECT_EQ(c.got[i].port, BoundPort(a));
    }
}

TEST_F(UDPSocket, NoMoreAreTakenThanTheSinkHasRoomFor) {
    ASSERT_EQ(a.Open(kLoopback, 0), 0);
    ASSERT_EQ(b.Open(kLoopback, 0), 0);
    for (char ch : std::string("abcd"))
        ASSERT_EQ(a.Send(reinterpret_cast<const uint8_t*>(&ch), 1, kLoopback, BoundPort(b)), 0);
    // Room for two: the third is taken and dropped, as a packet nothing can
    // carry; the fourth waits in the socket for the next drain.
    Collector first;
    first.room = 2;
    ASSERT_TRUE(DrainUntil(b, first, 2));
    ASSERT_EQ(first.got.size(), 2u);
    EXPECT_EQ(first.got[0].bytes + first.got[1].bytes, "ab");
    Collector second;
    ASSERT_TRUE(DrainUntil(b, second, 1));
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_EQ(second.got[0].bytes, "d");
}

TEST_F(UDPSocket, FailuresGiveTheirCodes) {
    ASSERT_EQ(a.Open(kLoopback, 0), 0);
    EXPECT_EQ(b.Open(kLoopback, BoundPort(a)), kTideInternalError);  // the port is taken
    EXPECT_TRUE(b.Has(kUDPOpen));
    EXPECT_FALSE(b.Has(kUDPBound));
    const std::string big(70000, 'b');  // more than a datagram holds
    EXPECT_EQ(a.Send(reinterpret_cast<const uint8_t*>(big.data()), big.size(), kLoopback, BoundPort(a)), kTideMessageTooLong);
}

TEST(UDPDestination, DottedAndBroadcastAreReadWithoutALookup) {
    struct Case {
        const char* text;
        uint32_t address;
    } cases[] = {{"127.0.0.1", htonl(INADDR_LOOPBACK)}, {"255.255.255.255", 0xFFFFFFFFu}, {"10.1.2.3", htonl(0x0A010203)}};
    for (const Case& k : cases) {
        uint32_t address = 0;
        bool dotted = false;
        EXPECT_TRUE(DestinationAddress(k.text, &address, &dotted)) << k.text;
        EXPECT_TRUE(dotted) << k.text;
        EXPECT_EQ(address, k.address) << k.text;
    }
}

}  // namespace
}  // namespace tidewire
