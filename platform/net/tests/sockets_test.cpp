#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loopback.h"
#include "platform/handles/handles.h"
#include "platform/net/socket_errors.h"

using namespace nettest;

TEST(NetSockets, HandlesAreNeverZeroOrReused) {
    const Socket a = OpenStreamSocket();
    ASSERT_NE(a, kInvalidSocket);
    EXPECT_NE(a, kNoSocket);
    CloseSocket(a);
    const Socket b = OpenStreamSocket();
    EXPECT_NE(b, a);
    char byte;
    EXPECT_EQ(Receive(a, &byte, 1), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrNotSocket);
    CloseSocket(b);
}

// Socket handles come from the shared table: 32-bit, above the small numbers,
// and only a live socket's own handle names it.
TEST(NetSockets, OnlyASocketsOwnHandleNamesIt) {
    namespace handles = platform::handles;
    const Socket a = OpenStreamSocket();
    ASSERT_NE(a, kInvalidSocket);
    EXPECT_GT(a, 0x10000u);
    EXPECT_LE(a, 0x7FFFFFFFu);
    const handles::Handle other = handles::Issue(handles::Kind::File, std::make_shared<int>(0));
    for (const Socket notASocket : {Socket{other}, a | (Socket{1} << 32), kNoSocket, kInvalidSocket}) {
        EXPECT_EQ(PendingBytes(notASocket), kSocketError) << notASocket;
        EXPECT_EQ(LastSocketError(), kErrNotSocket);
        EXPECT_EQ(CloseSocket(notASocket), kSocketError);
    }
    EXPECT_TRUE(handles::Close<int>(other, handles::Kind::File));
    EXPECT_EQ(PendingBytes(a), 0);
    EXPECT_EQ(CloseSocket(a), 0);
    EXPECT_EQ(CloseSocket(a), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrNotSocket);
}

TEST(NetSockets, ErrorsUseWindowsNumbers) {
    Listener held;
    const Socket s = OpenStreamSocket();
    EXPECT_EQ(Bind(s, held.at), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrAddressInUse);
    CloseSocket(s);

    // A port that nothing listens on: take one and let it go.
    IPv4Endpoint freePort;
    {
        Listener gone;
        freePort = gone.at;
    }
    const Socket c = OpenStreamSocket();
    EXPECT_EQ(Connect(c, freePort), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrConnectionRefused);
    CloseSocket(c);

    Pair p(held);
    SetNonBlocking(p.server, true);
    char byte;
    EXPECT_EQ(Receive(p.server, &byte, 1), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrWouldBlock);
    SetNonBlocking(held.s, true);
    EXPECT_EQ(Accept(held.s, nullptr), kInvalidSocket);
    EXPECT_EQ(LastSocketError(), kErrWouldBlock);
}

TEST(NetSockets, SendAfterLocalShutdownIsShutDownNotReset) {
    Listener l;
    Pair p(l);
    ShutdownSocket(p.client, Shutdown::Send);
    EXPECT_EQ(Send(p.client, "x", 1), kSocketError);
    EXPECT_EQ(LastSocketError(), kErrShutDown);
}

TEST(NetSockets, DataCrossesAndClosesAreSeen) {
    Listener l;
    Pair p(l);
    EXPECT_EQ(Send(p.client, "hello", 5), 5);
    char buf[16];
    EXPECT_EQ(Receive(p.server, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    IPv4Endpoint peer;
    ASSERT_EQ(PeerName(p.server, &peer), 0);
    EXPECT_EQ(FormatIPv4(peer.address), "127.0.0.1");
    CloseSocket(p.client);
    p.client = kInvalidSocket;
    EXPECT_EQ(Receive(p.server, buf, sizeof buf), 0);
}

TEST(NetAddresses, ParseFormatAndResolveLocally) {
    struct Case {
        const char* text;
        uint32_t hostOrder;
    } cases[] = {{"127.0.0.1", 0x7F000001}, {"10.1.2.3", 0x0A010203}, {"1.2.3", 0x01020003}};
    for (const Case& c : cases) EXPECT_EQ(ParseIPv4(c.text), htonl(c.hostOrder)) << c.text;
    for (const char* bad : {"", "not an address", "255.255.255.255", "1.2.3.4.5"})
        EXPECT_EQ(ParseIPv4(bad), kNoAddress) << bad;
    EXPECT_EQ(ParseIPv4(nullptr), kNoAddress);
    EXPECT_EQ(FormatIPv4(htonl(0xC0A80001)), "192.168.0.1");
    uint32_t a = 0;
    ASSERT_EQ(ResolveIPv4("localhost", &a), 0);  // from /etc/hosts
    EXPECT_EQ(a, htonl(INADDR_LOOPBACK));
}

TEST(NetSockets, StartUpFailureCanBeSimulated) {
    EXPECT_EQ(StartNetworking(), 0);
    FailNetworkingStartForTesting(kErrSystemNotReady);
    EXPECT_EQ(StartNetworking(), kErrSystemNotReady);
    FailNetworkingStartForTesting(0);
    EXPECT_EQ(StartNetworking(), 0);
}
