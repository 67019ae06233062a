#include "platform/icmp/echo_socket.h"

#include <arpa/inet.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/icmp/echo_packet.h"
#include "rbtest/netns.h"

using namespace platform::icmp;
using rbtest::InFreshNetns;
using rbtest::WriteNetSysctl;

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
constexpr uint16_t kRequestedId = 0x4242;

struct Reply {
    uint16_t sequence;
    std::vector<uint8_t> message;
};

// Reads until a reply to `id` from `from` arrives or `wait` passes; other
// messages (our own request looping back on a raw socket) are passed over.
std::optional<Reply> AwaitReply(EchoSocket& s, uint32_t from, uint16_t id, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        for (Received r = s.Receive(); r.outcome == Received::Outcome::Message; r = s.Receive()) {
            if (r.from != from) continue;
            if (auto seq = MatchEchoReply(r.message(), id))
                return Reply{*seq, {r.message().begin(), r.message().end()}};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{s.descriptor(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

TEST(IcmpEchoSocket, PingsLoopback) {
    int32_t error = -1;
    EchoSocket s = EchoSocket::Open(&error);
    if (!s.isOpen()) GTEST_SKIP() << "no ICMP socket may be opened here (error " << error << ")";
    EXPECT_EQ(error, 0);
    const uint16_t id = s.replyIdentifier(kRequestedId);
    if (s.kind() == SocketKind::Raw) {
        EXPECT_EQ(id, kRequestedId);
    }

    std::set<uint16_t> answered;
    for (uint16_t seq = 1; seq <= 3; ++seq) {
        ASSERT_EQ(s.Send(BuildEchoRequest(kRequestedId, seq), kLoopback), 0);
        auto reply = AwaitReply(s, kLoopback, id, std::chrono::seconds(5));
        ASSERT_TRUE(reply) << "no reply to request " << seq;
        answered.insert(reply->sequence);
    }
    EXPECT_EQ(answered, (std::set<uint16_t>{1, 2, 3}));
    EXPECT_EQ(s.Receive().outcome, Received::Outcome::WouldBlock);
}

// The kernel's datagram socket rewrites the identifier: replies carry its own.
TEST(IcmpEchoSocket, DatagramSocketRepliesCarryKernelIdentifier) {
    EchoSocket s;
    int32_t error = -1;
    bool allowed = false;
    const std::string why = InFreshNetns([&] {
        const std::string gid = std::to_string(::getgid());
        allowed = WriteNetSysctl("ipv4/ping_group_range", gid + " " + gid);
        if (allowed) s = EchoSocket::Open(&error, OpenChoice::DatagramOnly);
    });
    if (!why.empty()) GTEST_SKIP() << why;
    if (!allowed) GTEST_SKIP() << "cannot allow datagram ICMP sockets in the test namespace";
    ASSERT_TRUE(s.isOpen()) << "datagram ICMP socket not opened (error " << error << ")";
    EXPECT_EQ(s.kind(), SocketKind::Datagram);

    const uint16_t id = s.replyIdentifier(kRequestedId);
    ASSERT_EQ(s.Send(BuildEchoRequest(kRequestedId, 9), kLoopback), 0);
    auto reply = AwaitReply(s, kLoopback, id, std::chrono::seconds(5));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sequence, 9);
    EXPECT_EQ(reply->message.size(), kEchoSize);
    EXPECT_EQ(reply->message[4] << 8 | reply->message[5], id);
}

// Inside a namespace whose stack ignores echo requests the request goes out
// and nothing answers it.
TEST(IcmpEchoSocket, NoReplyWhereEchoIsIgnored) {
    EchoSocket s;
    int32_t error = -1;
    bool ignoring = false;
    const std::string why = InFreshNetns([&] {
        ignoring = WriteNetSysctl("ipv4/icmp_echo_ignore_all", "1");
        const std::string gid = std::to_string(::getgid());
        WriteNetSysctl("ipv4/ping_group_range", gid + " " + gid);
        s = EchoSocket::Open(&error);
    });
    if (!why.empty()) GTEST_SKIP() << why;
    if (!ignoring) GTEST_SKIP() << "cannot make the test namespace ignore echo requests";
    ASSERT_TRUE(s.isOpen()) << "error " << error;

    const uint16_t id = s.replyIdentifier(kRequestedId);
    ASSERT_EQ(s.Send(BuildEchoRequest(kRequestedId, 1), kLoopback), 0);
    EXPECT_FALSE(AwaitReply(s, kLoopback, id, std::chrono::milliseconds(500)));
}

// Clears CAP_NET_RAW for the calling thread only.
bool DropNetRawForThisThread() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const uint32_t bit = 1u << (CAP_NET_RAW % 32);
    auto& word = data[CAP_NET_RAW / 32];
    word.effective &= ~bit;
    word.permitted &= ~bit;
    word.inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A fresh namespace lets no group open datagram ICMP sockets; without
// CAP_NET_RAW raw ones are refused too.
TEST(IcmpEchoSocket, OpenReportsAccessDeniedWhenNeitherKindOpens) {
    struct Attempt { OpenChoice choice; bool open; int32_t error; };
    std::vector<Attempt> attempts;
    bool dropped = false;
    const std::string why = InFreshNetns([&] {
        dropped = DropNetRawForThisThread();
        if (!dropped) return;
        for (OpenChoice c : {OpenChoice::RawThenDatagram, OpenChoice::RawOnly, OpenChoice::DatagramOnly}) {
            int32_t error = -1;
            EchoSocket s = EchoSocket::Open(&error, c);
            attempts.push_back({c, s.isOpen(), error});
        }
    });
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(dropped);
    ASSERT_EQ(attempts.size(), 3u);
    for (const auto& a : attempts) {
        EXPECT_FALSE(a.open) << static_cast<int>(a.choice);
        EXPECT_EQ(a.error, 10013) << static_cast<int>(a.choice);
    }
}

TEST(IcmpEchoSocket, ClosedSocketReportsNotASocket) {
    EchoSocket s;
    EXPECT_EQ(s.Send(BuildEchoRequest(1, 1), kLoopback), 10038);
    const Received r = s.Receive();
    EXPECT_EQ(r.outcome, Received::Outcome::Failed);
    EXPECT_EQ(r.error, 10038);
}

}  // namespace
