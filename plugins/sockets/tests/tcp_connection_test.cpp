// The core's TCPConnection without a host, against a plain loopback peer:
// what it posts to its sink (coalesced DataAvailable and SendComplete, the
// peer's close behind the events queued before it), and the bytes it moves
// both ways.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/TCPEndpoint_Win32.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

using namespace std::chrono_literals;

// The sink: every posted event and purge, in order, from either thread.
class Recorder {
public:
    TCPEventSink Sink() { return {this, &Post, &Purge}; }

    int Count(TCPEvent event) {
        std::lock_guard guard(lock_);
        int n = 0;
        for (TCPEvent e : events_) n += e == event;
        return n;
    }
    std::vector<TCPEvent> Events() {
        std::lock_guard guard(lock_);
        return events_;
    }
    int Purges() {
        std::lock_guard guard(lock_);
        return purges_;
    }

private:
    static bool Post(void* context, TCPEvent event, int32_t) {
        auto* r = static_cast<Recorder*>(context);
        std::lock_guard guard(r->lock_);
        r->events_.push_back(event);
        return true;
    }
    static void Purge(void* context) {
        auto* r = static_cast<Recorder*>(context);
        std::lock_guard guard(r->lock_);
        ++r->purges_;
    }

    std::mutex lock_;
    std::vector<TCPEvent> events_;
    int purges_ = 0;
};

template <typename Done>
bool WaitUntil(Done done) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

std::string AsText(const uint8_t* bytes, uint32_t n) { return std::string(reinterpret_cast<const char*>(bytes), n); }

// Takes up to n buffered bytes as text; "" when none.
std::string Take(TCPConnection& c, uint32_t n) {
    std::string taken;
    c.TakeInput(n, [&](const uint8_t* bytes, uint32_t m) -> std::string* {
        taken = AsText(bytes, m);
        return &taken;
    });
    return taken;
}

// A connection to a plain listening socket on 127.0.0.1, accepted.
class TCPConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::net::StartNetworking(), 0);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_EQ(::listen(listener_, 1), 0);
        socklen_t length = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);

        ASSERT_TRUE(connection_.MakeBuffer(TCPConnection::Side::Input));
        ASSERT_TRUE(connection_.MakeBuffer(TCPConnection::Side::Output));
        connection_.OpenEventObject();
        ASSERT_TRUE(connection_.StartPeer());
        ASSERT_TRUE(connection_.Connect("127.0.0.1", ntohs(at.sin_port), nullptr, 0));
        peer_ = ::accept(listener_, nullptr, nullptr);
        ASSERT_GE(peer_, 0);
        // The flag is set just before Connected is posted: wait for both.
        ASSERT_TRUE(WaitUntil([&] { return connection_.Connected() && recorder_.Count(kTCPConnected) > 0; }));
    }

    void TearDown() override {
        connection_.Disconnect();
        if (peer_ >= 0) ::close(peer_);
        if (listener_ >= 0) ::close(listener_);
    }

    void PeerSends(const std::string& bytes) { ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }

    uint32_t Buffered() { return connection_.Figures(TCPConnection::Side::Input)->size; }

    Recorder recorder_;
    TCPConnection connection_{recorder_.Sink()};
    int listener_ = -1;
    int peer_ = -1;
};

TEST_F(TCPConnectionTest, DataAvailableIsPostedOnceUntilDelivered) {
    EXPECT_EQ(recorder_.Count(kTCPConnected), 1);
    PeerSends("abc");
    ASSERT_TRUE(WaitUntil([&] { return Buffered() == 3; }));
    PeerSends("def");
    ASSERT_TRUE(WaitUntil([&] { return Buffered() == 6; }));
    EXPECT_EQ(recorder_.Count(kTCPDataAvailable), 1);

    EXPECT_EQ(Take(connection_, 2), "ab");
    EXPECT_EQ(Take(connection_, UINT32_MAX), "cdef");
    EXPECT_EQ(Take(connection_, UINT32_MAX), "");

    connection_.DataAvailableDelivered();
    PeerSends("g");
    EXPECT_TRUE(WaitUntil([&] { return recorder_.Count(kTCPDataAvailable) == 2; }));
}

TEST_F(TCPConnectionTest, WrittenBytesReachThePeerAndCompleteOnce) {
    std::string sent(100000, '\0');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
    connection_.Write(sent);
    std::string received;
    char chunk[8192];
    while (received.size() < sent.size()) {
        const ssize_t n = ::recv(peer_, chunk, sizeof chunk, 0);
        ASSERT_GT(n, 0);
        received.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(WaitUntil([&] { return connection_.Figures(TCPConnection::Side::Output)->size == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return recorder_.Count(kTCPSendComplete) == 1; }));
    connection_.Write("more");  // taken by the socket at once: nothing is queued again
    EXPECT_EQ(recorder_.Count(kTCPSendComplete), 1);  // not delivered yet: coalesced
}

TEST_F(TCPConnectionTest, PeerCloseQueuesDisconnectedBehindItsBytes) {
    PeerSends("xyz");
    ::close(peer_);
    peer_ = -1;
    ASSERT_TRUE(WaitUntil([&] { return recorder_.Count(kTCPDisconnected) == 1; }));
    EXPECT_EQ(recorder_.Events(), (std::vector<TCPEvent>{kTCPConnected, kTCPDataAvailable, kTCPDisconnected}));
    EXPECT_EQ(recorder_.Purges(), 0);
    // Until Disconnected is delivered the bytes read as on an open connection.
    EXPECT_TRUE(connection_.Connected());
    EXPECT_EQ(Take(connection_, 2), "xy");
    connection_.DataAvailableDelivered();
    connection_.DisconnectedDelivered();
    EXPECT_FALSE(connection_.Connected());
    EXPECT_FALSE(connection_.Has(TCPConnection::kOpen));  // the socket is closed
    EXPECT_EQ(Take(connection_, UINT32_MAX), "z");
    EXPECT_FALSE(connection_.Disconnect());  // nothing left to close: no Disconnected from host code
    EXPECT_EQ(recorder_.Count(kTCPDisconnected), 1);
}

}  // namespace
}  // namespace tidewire
