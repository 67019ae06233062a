// Broadcast, multicast, don't-route and resends on would-block, only inside
// network namespaces made here (two joined by a veth pair), never on the
// machine's own interfaces.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "rbtest/netns.h"
#include "socket_host.h"

using namespace sockettest;
using rbtest::InNetns;
using rbtest::Netns;
using rbtest::NetnsPair;

namespace {

std::string SkipReason(const std::string& why) {
    return why + "; broadcast, multicast and blocked links are tested only inside test namespaces";
}

// An endpoint made and opened inside a namespace, so its socket lives there.
Value OpenIn(const Netns& ns, uint16_t port) {
    InNetns in(ns.fd());
    EXPECT_TRUE(in.ok());
    Value ep = NewUDP();
    EXPECT_TRUE(Call(ep, "Open", {Value::Integer(port)}).asBoolean());
    return ep;
}

std::vector<std::string> DataOf(const Value& ep) {
    std::vector<std::string> out;
    for (const Value& d : DatagramsOf(ep)) out.push_back(Bytes(Get(d, "Data")));
    return out;
}

bool Got(const Value& ep, size_t n) {
    return PollUntil([&] { return DatagramsOf(ep).size() >= n; });
}

constexpr uint16_t kPort = 5353 + 1000;

}  // namespace

TEST(UDPNetns, BroadcastWithoutAnyFurtherSetting) {
    std::string why;
    auto pair = NetnsPair::Make(&why);
    if (!pair) GTEST_SKIP() << SkipReason(why);
    Value sender = OpenIn(*pair->a, 0);
    Value receiver = OpenIn(*pair->b, kPort);
    Call(sender, "Write", {NewDatagram("to all", "255.255.255.255", kPort)});
    Call(sender, "Write", {NewDatagram("to the subnet", NetnsPair::kSubnetBroadcast, kPort)});
    ASSERT_TRUE(Got(receiver, 2));
    EXPECT_EQ(DataOf(receiver), (std::vector<std::string>{"to all", "to the subnet"}));
    EXPECT_EQ(Bytes(Get(DatagramsOf(receiver)[0], "Address")), NetnsPair::kAddressA);
    EXPECT_EQ(Count(EventsOf(sender), "Error(-1)"), 0);
}

TEST(UDPNetns, MulticastJoinLeaveAndTTL) {
    std::string why;
    auto pair = NetnsPair::Make(&why);
    if (!pair) GTEST_SKIP() << SkipReason(why);
    Value sender = OpenIn(*pair->a, 0);
    Value receiver = OpenIn(*pair->b, kPort);
    EXPECT_TRUE(Call(receiver, "JoinMulticastGroup", {Value::Text("239.1.2.3")}).asBoolean());
    Set(sender, "MulticastTTL", Value::Integer(4));
    EXPECT_EQ(Get(sender, "MulticastTTL").asInteger(), 4);
    Call(sender, "Write", {NewDatagram("group one", "239.1.2.3", kPort)});
    ASSERT_TRUE(Got(receiver, 1));
    Call(receiver, "LeaveMulticastGroup", {Value::Text("239.1.2.3")});
    Call(sender, "Write", {NewDatagram("group two", "239.1.2.3", kPort)});
    Call(sender, "Write", {NewDatagram("direct", NetnsPair::kAddressB, kPort)});
    ASSERT_TRUE(Got(receiver, 2));
    EXPECT_EQ(DataOf(receiver), (std::vector<std::string>{"group one", "direct"}));
    // Leaving a group it is not in is refused by the system and reported.
    Call(receiver, "LeaveMulticastGroup", {Value::Text("239.1.2.3")});
    EXPECT_NE(Get(receiver, "LastErrorCode").asInteger(), 0);
}

TEST(UDPNetns, MulticastLoopbackDecidesWhetherTheSenderHearsItself) {
    std::string why;
    auto pair = NetnsPair::Make(&why);
    if (!pair) GTEST_SKIP() << SkipReason(why);
    Value ep = OpenIn(*pair->a, kPort);
    Value peer = OpenIn(*pair->b, 0);
    ASSERT_TRUE(Call(ep, "JoinMulticastGroup", {Value::Text("239.4.5.6")}).asBoolean());
    EXPECT_TRUE(Get(ep, "MulticastLoopback").asBoolean());
    Call(ep, "Write", {NewDatagram("heard", "239.4.5.6", kPort)});
    ASSERT_TRUE(Got(ep, 1));
    Set(ep, "MulticastLoopback", Value::Boolean(false));
    EXPECT_FALSE(Get(ep, "MulticastLoopback").asBoolean());
    Call(ep, "Write", {NewDatagram("not heard", "239.4.5.6", kPort)});
    Call(peer, "Write", {NewDatagram("marker", NetnsPair::kAddressA, kPort)});
    ASSERT_TRUE(Got(ep, 2));
    EXPECT_EQ(DataOf(ep), (std::vector<std::string>{"heard", "marker"}));
}

TEST(UDPNetns, DontRouteKeepsDatagramsOffGateways) {
    std::string why;
    auto pair = NetnsPair::Make(&why);
    if (!pair) GTEST_SKIP() << SkipReason(why);
    ASSERT_TRUE(pair->a->Run("ip route del default && ip route add 10.88.0.0/24 via 10.77.0.2"));
    Value ep = OpenIn(*pair->a, 0);
    Call(ep, "Write", {NewDatagram("routed", "10.88.0.5", kPort)});
    Set(ep, "DontRoute", Value::Boolean(true));
    Call(ep, "Write", {NewDatagram("not routed", "10.88.0.5", kPort)});
    Call(ep, "Write", {NewDatagram("on the link", NetnsPair::kAddressB, kPort)});
    Poll();
    Poll();
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound", "Error(-3250)"}));
    // A later Open makes a new socket without the option.
    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    EXPECT_TRUE(Get(ep, "DontRoute").asBoolean());
    Call(ep, "Write", {NewDatagram("routed again", "10.88.0.5", kPort)});
    Poll();
    Poll();
    EXPECT_EQ(Count(EventsOf(ep), "Error(-3250)"), 1);
}

// A token-bucket queue on the sender's link that lets almost nothing through
// fills the socket's send buffer, so sends would block; the endpoint keeps
// those datagrams and sends them again at later polls once the link is fast.
TEST(UDPNetns, DatagramsThatWouldBlockAreSentAgain) {
    std::string why;
    auto pair = NetnsPair::Make(&why);
    if (!pair) GTEST_SKIP() << SkipReason(why);
    if (!pair->a->Run("tc qdisc add dev va root tbf rate 8kbit burst 1600 limit 100000000"))
        GTEST_SKIP() << "tc cannot slow the test link here; the would-block case needs it";
    Value ep = OpenIn(*pair->a, 0);
    int fd = -1;
    {
        InNetns in(pair->b->fd());
        PlainUDP probe(htonl(INADDR_ANY), kPort);
        fd = ::dup(probe.fd);
    }
    const int big = 16 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
    std::atomic<bool> stop{false};
    std::set<std::string> arrived;
    std::mutex arrivedLock;
    std::thread reader([&] {
        char buf[2048];
        while (!stop) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                std::lock_guard g(arrivedLock);
                arrived.emplace(buf, static_cast<size_t>(n));
            }
        }
    });
    constexpr int kDatagrams = 400;
    const std::string pad(1300, '.');
    for (int i = 0; i < kDatagrams; ++i)
        Call(ep, "Write", {NewDatagram(std::to_string(i) + pad, NetnsPair::kAddressB, kPort)});
    EXPECT_TRUE(Get(ep, "PendingData").asBoolean());
    for (int i = 0; i < 20; ++i) Poll();  // still blocked: the datagrams wait in the queue
    EXPECT_TRUE(Get(ep, "PendingData").asBoolean());
    ASSERT_TRUE(pair->a->Run("tc qdisc change dev va root tbf rate 10gbit burst 10mb limit 100000000"));
    EXPECT_TRUE(PollUntil([&] { return !Get(ep, "PendingData").asBoolean(); }, 60));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            std::lock_guard g(arrivedLock);
            if (arrived.size() == kDatagrams || std::chrono::steady_clock::now() > limit) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    EXPECT_EQ(arrived.size(), static_cast<size_t>(kDatagrams));
    EXPECT_EQ(Count(EventsOf(ep), "Error(-1)"), 0);
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound"}));
}
