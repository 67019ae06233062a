// The one errno translation: the choices Windows makes, case by case, and the
// datagram case against a real port-unreachable answer on loopback.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "loopback.h"
#include "platform/net/datagrams.h"
#include "platform/net/socket_errors.h"

using namespace nettest;

namespace {

TEST(NetSocketErrors, ErrnoInWindowsNumbering) {
    struct Case {
        int error;
        ErrorContext context;
        int expected;
    } cases[] = {
        {0, ErrorContext::Any, 0},
        {EBADF, ErrorContext::Any, kErrNotSocket},
        {ENOTSOCK, ErrorContext::Any, kErrNotSocket},
        {EAGAIN, ErrorContext::Any, kErrWouldBlock},
        {EWOULDBLOCK, ErrorContext::Datagram, kErrWouldBlock},
        {EINPROGRESS, ErrorContext::Any, kErrWouldBlock},  // a non-blocking connect
        {EALREADY, ErrorContext::Any, kErrAlready},
        {EINTR, ErrorContext::Any, kErrInterrupted},
        {EPERM, ErrorContext::Any, kErrAccessDenied},
        {EACCES, ErrorContext::Datagram, kErrAccessDenied},
        {ENFILE, ErrorContext::Any, kErrTooManySockets},
        {ENOMEM, ErrorContext::Any, kErrNotEnoughMemory},
        {ENOBUFS, ErrorContext::Any, kErrNoBufferSpace},
        {EPIPE, ErrorContext::Any, kErrConnectionReset},
        {ECONNRESET, ErrorContext::Datagram, kErrConnectionReset},
        {ECONNREFUSED, ErrorContext::Any, kErrConnectionRefused},
        {ECONNREFUSED, ErrorContext::Datagram, kErrConnectionReset},  // an earlier datagram's port was closed
        {EMSGSIZE, ErrorContext::Datagram, kErrMessageSize},
        {ETOOMANYREFS, ErrorContext::Any, kErrTooManyReferences},
        {EHOSTUNREACH, ErrorContext::Any, kErrHostUnreachable},
        {EIO, ErrorContext::Any, kErrSystemCallFailure},
        {ENOENT, ErrorContext::Datagram, kErrSystemCallFailure},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocketErrorFromErrno(c.error, c.context), c.expected)
            << "errno " << c.error << (c.context == ErrorContext::Datagram ? " (datagram)" : "");
}

// No errno leaks through as itself: every answer is a Windows Sockets number.
TEST(NetSocketErrors, EveryErrnoGivesAWindowsNumber) {
    for (int error = 1; error < 256; ++error)
        for (ErrorContext context : {ErrorContext::Any, ErrorContext::Datagram}) {
            const int n = SocketErrorFromErrno(error, context);
            EXPECT_TRUE(n == kErrNotEnoughMemory || (n >= 10004 && n <= 10107)) << error << " gives " << n;
        }
}

// A connected datagram socket whose peer port is closed: Linux reports the
// port-unreachable answer as a refused connection, Windows as a reset.
TEST(NetSocketErrors, ClosedDatagramPortReadsAsReset) {
    IPv4Endpoint closed;
    {
        const Socket gone = OpenDatagramSocket();
        Bind(gone, Loopback(0));
        LocalName(gone, &closed);
        CloseSocket(gone);
    }
    const Socket s = OpenDatagramSocket();
    ASSERT_NE(s, kInvalidSocket);
    ASSERT_EQ(Connect(s, closed), 0);
    ASSERT_EQ(SetNonBlocking(s, true), 0);
    ASSERT_EQ(Send(s, "x", 1), 1);
    char byte;
    int error = kErrWouldBlock;
    // The answer comes back through loopback at once; the bound only keeps a
    // lost answer from hanging the test.
    for (int i = 0; i < 5000 && error == kErrWouldBlock; ++i) {
        if (ReceiveFrom(s, &byte, 1, nullptr) == kSocketError) error = LastSocketError();
        if (error == kErrWouldBlock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(error, kErrConnectionReset);
    CloseSocket(s);
}

}  // namespace
