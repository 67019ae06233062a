// Loopback helpers for the socket layer's tests.
#pragma once
#include <arpa/inet.h>

#include "platform/net/network_events.h"
#include "platform/net/sockets.h"

namespace nettest {

using namespace platform::net;

inline IPv4Endpoint Loopback(uint16_t port) { return {htonl(INADDR_LOOPBACK), htons(port)}; }

// A listening socket on 127.0.0.1 with a system-chosen port.
struct Listener {
    Socket s = OpenStreamSocket();
    IPv4Endpoint at{};
    Listener() {
        Bind(s, Loopback(0));
        Listen(s, 16);
        LocalName(s, &at);
    }
    ~Listener() { CloseSocket(s); }
};

// A connected pair made with blocking calls.
struct Pair {
    Socket client = kInvalidSocket, server = kInvalidSocket;
    explicit Pair(Listener& l) {
        client = OpenStreamSocket();
        Connect(client, l.at);
        server = Accept(l.s, nullptr);
    }
    ~Pair() {
        CloseSocket(client);
        CloseSocket(server);
    }
};

// Waits (up to a generous limit) and takes the events recorded for s.
inline NetworkEvents WaitAndTake(EventHandle ev, Socket s, uint32_t timeoutMs = 5000) {
    NetworkEvents got;
    if (WaitForEvents(ev, timeoutMs) == WaitResult::Signalled) TakeNetworkEvents(s, ev, &got);
    return got;
}

}  // namespace nettest
