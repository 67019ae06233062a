#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "platform/net/socket_errors.h"

using namespace nettest;

namespace {

struct Event {
    EventHandle h = CreateEventObject();
    ~Event() { CloseEventObject(h); }
};

// Nothing is recorded within a short wait (used only where a recording
// would be a fault; a missing one is caught by the long waits).
bool Quiet(EventHandle ev) { return WaitForEvents(ev, 50) == WaitResult::TimedOut; }

}  // namespace

TEST(NetEvents, WaitWithoutSocketsTimesOut) {
    Event ev;
    EXPECT_EQ(WaitForEvents(ev.h, 20), WaitResult::TimedOut);
    EXPECT_EQ(WaitForEvents(nullptr, 20), WaitResult::Failed);
}

TEST(NetEvents, ConnectRecordsConnectAndWrite) {
    Listener l;
    Event ev;
    const Socket c = OpenStreamSocket();
    ASSERT_EQ(SelectEvents(c, ev.h, kEventRead | kEventWrite | kEventConnect | kEventClose), 0);
    const int rc = Connect(c, l.at);
    if (rc != 0) {
        EXPECT_EQ(LastSocketError(), kErrWouldBlock);
    }
    NetworkEvents got = WaitAndTake(ev.h, c);
    if (rc != 0) {
        EXPECT_TRUE(got.events & kEventConnect);
        EXPECT_EQ(got.errors[kConnectIndex], 0);
    }
    EXPECT_TRUE(got.events & kEventWrite);
    EXPECT_TRUE(Quiet(ev.h));  // FD_WRITE is not recorded again without a blocked send
    CloseSocket(c);
}

TEST(NetEvents, RefusedConnectRecordsConnectErrorAndNoClose) {
    IPv4Endpoint freePort;
    {
        Listener gone;
        freePort = gone.at;
    }
    Event ev;
    const Socket c = OpenStreamSocket();
    SelectEvents(c, ev.h, kEventRead | kEventWrite | kEventConnect | kEventClose);
    ASSERT_EQ(Connect(c, freePort), kSocketError);
    if (LastSocketError() == kErrWouldBlock) {
        NetworkEvents got = WaitAndTake(ev.h, c);
        EXPECT_EQ(got.events, static_cast<uint32_t>(kEventConnect));
        EXPECT_EQ(got.errors[kConnectIndex], kErrConnectionRefused);
    } else {
        EXPECT_EQ(LastSocketError(), kErrConnectionRefused);
    }
    EXPECT_TRUE(Quiet(ev.h));
    CloseSocket(c);
}

TEST(NetEvents, AcceptIsReenabledByAccept) {
    Listener l;
    Event ev;
    ASSERT_EQ(SelectEvents(l.s, ev.h, kEventAccept), 0);
    std::vector<Socket> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(OpenStreamSocket());
        Connect(clients.back(), l.at);
    }
    EXPECT_TRUE(WaitAndTake(ev.h, l.s).events & kEventAccept);
    EXPECT_TRUE(Quiet(ev.h));  // a second pending connection waits for the accept
    const Socket a1 = Accept(l.s, nullptr);
    ASSERT_NE(a1, kInvalidSocket);
    EXPECT_TRUE(WaitAndTake(ev.h, l.s).events & kEventAccept);
    const Socket a2 = Accept(l.s, nullptr);
    ASSERT_NE(a2, kInvalidSocket);
    EXPECT_TRUE(Quiet(ev.h));
    for (Socket s : {a1, a2, clients[0], clients[1]}) CloseSocket(s);
}

TEST(NetEvents, ReadIsReenabledByReceive) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead | kEventClose);
    Send(p.client, "abcd", 4);
    EXPECT_EQ(WaitAndTake(ev.h, p.server).events, static_cast<uint32_t>(kEventRead));
    Send(p.client, "efgh", 4);
    EXPECT_TRUE(Quiet(ev.h));  // more bytes, but no receive yet
    char buf[4];
    EXPECT_EQ(Receive(p.server, buf, 2), 2);
    EXPECT_EQ(WaitAndTake(ev.h, p.server).events, static_cast<uint32_t>(kEventRead));
    EXPECT_EQ(Receive(p.server, buf, 4), 4);
    EXPECT_EQ(Receive(p.server, buf, 4), 2);
    EXPECT_TRUE(Quiet(ev.h));
}

TEST(NetEvents, CloseIsRecordedOnceAfterTheBytesAreRead) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead | kEventClose);
    Send(p.client, "tail", 4);
    ShutdownSocket(p.client, Shutdown::Send);
    EXPECT_EQ(WaitAndTake(ev.h, p.server).events, static_cast<uint32_t>(kEventRead));
    EXPECT_TRUE(Quiet(ev.h));  // no FD_CLOSE while the bytes are unread
    char buf[8];
    EXPECT_EQ(Receive(p.server, buf, sizeof buf), 4);
    NetworkEvents got = WaitAndTake(ev.h, p.server);
    EXPECT_EQ(got.events, static_cast<uint32_t>(kEventClose));
    EXPECT_EQ(got.errors[kCloseIndex], 0);
    EXPECT_EQ(Receive(p.server, buf, sizeof buf), 0);
    EXPECT_TRUE(Quiet(ev.h));  // once only
}

TEST(NetEvents, ResetRecordsCloseWithResetError) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead | kEventClose);
    // Closing with unread bytes resets the connection.
    Send(p.server, "x", 1);
    char byte;
    SetNonBlocking(p.client, true);
    for (int i = 0; i < 200 && Receive(p.client, &byte, 0) < 0; ++i) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CloseSocket(p.client);
    p.client = kInvalidSocket;
    NetworkEvents got = WaitAndTake(ev.h, p.server);
    EXPECT_EQ(got.events, static_cast<uint32_t>(kEventClose));
    EXPECT_EQ(got.errors[kCloseIndex], kErrConnectionReset);
}

TEST(NetEvents, WriteIsRecordedAgainAfterABlockedSend) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.client, ev.h, kEventWrite);
    EXPECT_TRUE(WaitAndTake(ev.h, p.client).events & kEventWrite);
    std::vector<char> chunk(1 << 16, 'z');
    size_t sent = 0;
    for (long n; (n = Send(p.client, chunk.data(), chunk.size())) > 0;) sent += static_cast<size_t>(n);
    ASSERT_EQ(LastSocketError(), kErrWouldBlock);
    EXPECT_TRUE(Quiet(ev.h));
    std::thread drain([&] {  // everything, so the sender has room again
        std::vector<char> buf(1 << 16);
        for (size_t got = 0; got < sent;) {
            const long n = Receive(p.server, buf.data(), buf.size());
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    });
    EXPECT_TRUE(WaitAndTake(ev.h, p.client).events & kEventWrite);
    drain.join();
}

TEST(NetEvents, ReenableOnAnotherThreadWakesAWaiter) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead);
    Send(p.client, "12", 2);
    EXPECT_TRUE(WaitAndTake(ev.h, p.server).events & kEventRead);
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        char c;
        Receive(p.server, &c, 1);  // one byte left: FD_READ comes back
    });
    EXPECT_EQ(WaitForEvents(ev.h, 60000), WaitResult::Signalled);
    reader.join();
}

TEST(NetEvents, ClosedSocketLeavesNoSignal) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead);
    Send(p.client, "1", 1);
    ASSERT_EQ(WaitForEvents(ev.h, 5000), WaitResult::Signalled);
    CloseSocket(p.server);
    p.server = kInvalidSocket;
    EXPECT_TRUE(Quiet(ev.h));
    NetworkEvents got;
    EXPECT_EQ(TakeNetworkEvents(p.server, ev.h, &got), kSocketError);
}

TEST(NetEvents, AcceptedSocketInheritsModeAndSelection) {
    Listener l;
    Event ev;
    SelectEvents(l.s, ev.h, kEventAccept);
    const Socket c = OpenStreamSocket();
    Connect(c, l.at);
    WaitAndTake(ev.h, l.s);
    const Socket a = Accept(l.s, nullptr);
    ASSERT_NE(a, kInvalidSocket);
    char byte;
    EXPECT_EQ(Receive(a, &byte, 1), kSocketError);  // non-blocking like its listener
    EXPECT_EQ(LastSocketError(), kErrWouldBlock);
    EXPECT_EQ(SelectEvents(a, ev.h, 0), 0);
    CloseSocket(a);
    CloseSocket(c);
}

TEST(NetEvents, AFullReceiveMayLeaveReadOffWhileBytesWait) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead | kEventClose);
    Send(p.client, "abcdef", 6);
    EXPECT_TRUE(WaitAndTake(ev.h, p.server).events & kEventRead);
    char buf[4];
    EXPECT_EQ(Receive(p.server, buf, 2, ReadEvent::LeaveWhileBytesWait), 2);
    EXPECT_TRUE(Quiet(ev.h));  // four bytes wait, but the caller will receive again
    EXPECT_EQ(Receive(p.server, buf, 4, ReadEvent::LeaveWhileBytesWait), 4);
    Send(p.client, "g", 1);  // nothing was left: FD_READ came back
    EXPECT_TRUE(WaitAndTake(ev.h, p.server).events & kEventRead);
}

// A thread that receives by itself (as an endpoint's host thread does) can
// take the bytes poll saw before the waiter looks at them; bytes that arrive
// just after must still read as bytes, never as the peer's close.
TEST(NetEvents, BytesTakenByAnotherThreadNeverLookLikeAClose) {
    Listener l;
    Pair p(l);
    Event ev;
    SelectEvents(p.server, ev.h, kEventRead | kEventClose);
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        while (std::chrono::steady_clock::now() < until) Send(p.client, "x", 1);
        sending = false;
    });
    std::thread reader([&] {
        char buf[64];
        while (sending) Receive(p.server, buf, sizeof buf);
    });
    uint32_t seen = 0;
    while (sending) {
        NetworkEvents got;
        if (WaitForEvents(ev.h, 10) == WaitResult::Signalled && TakeNetworkEvents(p.server, ev.h, &got) == 0)
            seen |= got.events;
    }
    sender.join();
    reader.join();
    EXPECT_FALSE(seen & kEventClose);
}

// A waiter may hold the last reference to a socket closed meanwhile; letting
// go of it must not touch the socket afterwards (checked by the sanitizers).
TEST(NetEvents, SocketsClosedUnderAWaiterAreLetGoCleanly) {
    Event ev;
    std::atomic<bool> stop{false};
    std::thread waiter([&] {
        while (!stop.load()) WaitForEvents(ev.h, 1);
    });
    for (int i = 0; i < 2000; ++i) {
        const Socket s = OpenStreamSocket();
        ASSERT_EQ(SelectEvents(s, ev.h, kEventConnect | kEventClose), 0);
        CloseSocket(s);
    }
    stop.store(true);
    waiter.join();
    EXPECT_EQ(OpenSocketCount(), 0u);
}
