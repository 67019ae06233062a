// The socket side of UDPEndpointZPX: opening and binding, sending, draining
// received datagrams in batches, and the socket options. No thread and no
// host types: the endpoint calls it on the host's thread and turns what it
// reports into events. Failures come back as the code the endpoint reports
// (0: none), so the host side alone decides how a report is posted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/sockets.h"

namespace tidewire {

enum UDPFlags : uint32_t { kUDPOpen = 0x1, kUDPBound = 0x2 };

constexpr size_t kFetchBufferSize = 65535;

// Where received datagrams go. Called during Receive, in arrival order.
struct UDPReceiveSink {
    void* context = nullptr;
    // Datagrams that can still be carried; no more are taken from the socket.
    size_t (*room)(void* context) = nullptr;
    // One datagram, its bytes valid only during the call; false drops it and
    // ends this drain (the rest wait in the socket).
    bool (*deliver)(void* context, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port) = nullptr;
};

// Zeroed memory is the closed state, so the endpoint's instance data can hold
// it directly; Release gives everything back.
class UDPEndpointSocket {
public:
    bool Has(uint32_t bits) const { return (flags_ & bits) == bits; }
    platform::net::Socket Handle() const { return socket_; }

    bool MakeFetchBuffer();
    // Binds `address` (network byte order) at `port` with a fresh socket,
    // closing an open one first: 0, or the code to report. A failed bind
    // leaves the socket open until the next Open or Close.
    int32_t Open(uint32_t address, int32_t port);
    void Close();    // shuts the socket down both ways and closes it
    void Release();  // destruction: closes without shutdown, frees the buffer

    // Sends to `address` (network byte order) and `port` (host order): 0,
    // kWouldBlock when the socket is full, else the code to report.
    static constexpr int32_t kWouldBlock = -0x10000;
    int32_t Send(const uint8_t* bytes, size_t length, uint32_t address, uint16_t port);

    // Takes what waits in the socket into the sink: 0, or the code to report.
    int32_t Receive(const UDPReceiveSink& sink);
    // One question for every watched socket: marks ready those with
    // something to read. False when the set cannot be asked or its answer
    // may be cut short: every socket must then be drained.
    static bool MarkReadable();
    void MarkReady() { ready_ = true; }
    // Whether this poll should drain the socket.
    bool Pending() const { return !watched_ || ready_; }

    // Options; errors are system numbers, unmapped, except where noted.
    int32_t ChangeMembership(const std::string& group, bool join);  // mapped
    int32_t MulticastTTL() const;
    void SetMulticastTTL(int32_t ttl);  // errors ignored
    bool MulticastLoopback() const;
    int32_t SetMulticastLoopback(bool on);
    int32_t SetDontRoute(bool on);  // on the socket there is now, also none

private:
    void Unwatch();

    uint32_t flags_;
    uint8_t* fetchBuffer_;
    platform::net::Socket socket_;
    bool watched_;  // the socket is in the readable set
    bool ready_;    // the set said so at this poll
};

// A destination's text: dotted IPv4 (or the broadcast address) read at once,
// any other name looked up. False when the name cannot be resolved; *dotted
// says whether the text was an address, which a caller may keep.
bool DestinationAddress(const std::string& text, uint32_t* address, bool* dotted);

}  // namespace tidewire
