// UDPEndpointZPX, the socket side: open, send, receive and the options.
#include "core/UDPEndpoint_Win32.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/MapSocketError.h"
#include "platform/net/datagrams.h"
#include "platform/net/socket_errors.h"

namespace tidewire {
namespace {

namespace net = platform::net;

int SetInt(net::Socket s, int level, int option, int32_t value) {
    return net::SetSocketOption(s, level, option, &value, sizeof value);
}

// Receive failures that end a poll's draining without a report: the ones a
// datagram socket sees when a peer's port or network went away.
bool SilentReceiveError(int error) {
    return error == net::kErrWouldBlock ||
           (error >= net::kErrNetworkUnreachable && error <= net::kErrConnectionReset) ||
           error == net::kErrShutDown;
}

// Every endpoint's socket in one set, so that a poll asks once which have
// something instead of trying each.
net::ReadableSet& Readable() {
    static auto& set = *new net::ReadableSet();
    return set;
}

// Datagrams taken per system call: the fetch buffer is the first slot, a
// process-wide area (pages used only as datagrams fill them) the others.
constexpr size_t kBatch = 64;
uint8_t* BatchArea() {
    static auto* area = static_cast<uint8_t*>(std::calloc(kBatch - 1, kFetchBufferSize));
    return area;
}

}  // namespace

bool DestinationAddress(const std::string& text, uint32_t* address, bool* dotted) {
    *address = net::ParseIPv4(text.c_str());
    *dotted = *address != net::kNoAddress || text == "255.255.255.255";
    return *dotted || net::ResolveIPv4(text.c_str(), address) == 0;
}

bool UDPEndpointSocket::MakeFetchBuffer() {
    if (!fetchBuffer_) fetchBuffer_ = static_cast<uint8_t*>(std::calloc(1, kFetchBufferSize));
    return fetchBuffer_ != nullptr;
}

void UDPEndpointSocket::Unwatch() {
    if (watched_) Readable().Remove(socket_);
    watched_ = false;
}

int32_t UDPEndpointSocket::Open(uint32_t address, int32_t port) {
    if (Has(kUDPOpen)) Close();
    if (!MakeFetchBuffer()) return kTideNotEnoughMemory;
    const net::Socket s = net::OpenDatagramSocket();
    if (s == net::kInvalidSocket) return net::LastSocketError();  // reported unmapped
    socket_ = s;
    SetInt(s, net::kLevelSocket, net::kOptionBroadcast, 1);
    flags_ |= kUDPOpen;
    const net::IPv4Endpoint at{address, htons(static_cast<uint16_t>(port))};
    if (net::Bind(s, at) != 0) return kTideInternalError;
    flags_ |= kUDPBound;
    net::SetNonBlocking(s, true);
    watched_ = Readable().Add(s, this);
    return 0;
}

void UDPEndpointSocket::Close() {
    if (!Has(kUDPOpen)) return;
    Unwatch();
    net::SetNonBlocking(socket_, false);
    net::ShutdownSocket(socket_, net::Shutdown::Both);
    net::CloseSocket(socket_);
    socket_ = net::kNoSocket;
    flags_ &= ~(kUDPOpen | kUDPBound);
}

void UDPEndpointSocket::Release() {
    if (socket_ != net::kNoSocket) {
        Unwatch();
        net::CloseSocket(socket_);
        socket_ = net::kNoSocket;
    }
    flags_ = 0;
    std::free(fetchBuffer_);
    fetchBuffer_ = nullptr;
}

int32_t UDPEndpointSocket::Send(const uint8_t* bytes, size_t length, uint32_t address, uint16_t port) {
    const net::IPv4Endpoint to{address, htons(port)};
    if (net::SendTo(socket_, bytes, length, to) >= 0) return 0;
    const int err = net::LastSocketError();
    return err == net::kErrWouldBlock ? kWouldBlock : MapSocketError(err);
}

int32_t UDPEndpointSocket::Receive(const UDPReceiveSink& sink) {
    ready_ = false;
    if (!Has(kUDPOpen | kUDPBound) || !fetchBuffer_) return 0;
    uint8_t* area = BatchArea();
    for (;;) {
        // No more datagrams are taken than events can carry, so that the
        // rest wait in the socket, and with no room left one is taken and
        // dropped, as a packet that nothing can carry is.
        const size_t batch = std::max<size_t>(1, std::min(area ? kBatch : 1, sink.room(sink.context)));
        net::DatagramSlot slots[kBatch];
        for (size_t i = 0; i < batch; ++i) {
            slots[i].buffer = i == 0 ? fetchBuffer_ : area + (i - 1) * kFetchBufferSize;
            slots[i].room = kFetchBufferSize;
        }
        const long got = net::ReceiveBatch(socket_, slots, batch);
        if (got < 0) {
            const int err = net::LastSocketError();
            return SilentReceiveError(err) ? 0 : MapSocketError(err);
        }
        for (long i = 0; i < got; ++i) {
            // A datagram the sink cannot carry is dropped with the rest of
            // its batch, and what is left waits in the socket for a later
            // poll: a flood never keeps one poll draining without end.
            const net::IPv4Endpoint& from = slots[i].from;
            if (!sink.deliver(sink.context, static_cast<const uint8_t*>(slots[i].buffer), slots[i].length,
                              from.address, ntohs(from.port)))
                return 0;
        }
        // Fewer than asked: the socket had no more just now.
        if (static_cast<size_t>(got) < batch) return 0;
    }
}

bool UDPEndpointSocket::MarkReadable() {
    constexpr int kRoom = 64;
    void* tags[kRoom];
    const int n = Readable().Ready(tags, kRoom);
    if (n < 0 || n == kRoom) return false;
    for (int i = 0; i < n; ++i) static_cast<UDPEndpointSocket*>(tags[i])->ready_ = true;
    return true;
}

int32_t UDPEndpointSocket::ChangeMembership(const std::string& group, bool join) {
    const net::MulticastRequest request{net::ParseIPv4(group.c_str()), 0};
    const int option = join ? net::kOptionAddMembership : net::kOptionDropMembership;
    if (net::SetSocketOption(socket_, net::kLevelIP, option, &request, sizeof request) == 0) return 0;
    return MapSocketError(net::LastSocketError());
}

int32_t UDPEndpointSocket::MulticastTTL() const {
    if (socket_ == net::kNoSocket) return 0;
    uint8_t ttl = 0;
    size_t length = sizeof ttl;
    if (net::GetSocketOption(socket_, net::kLevelIP, net::kOptionMulticastTTL, &ttl, &length) != 0) return 0;
    return ttl;
}

void UDPEndpointSocket::SetMulticastTTL(int32_t ttl) {
    if (socket_ == net::kNoSocket) return;
    const uint8_t byte = static_cast<uint8_t>(ttl);
    net::SetSocketOption(socket_, net::kLevelIP, net::kOptionMulticastTTL, &byte, sizeof byte);
}

bool UDPEndpointSocket::MulticastLoopback() const {
    if (socket_ == net::kNoSocket) return false;
    uint8_t on = 0;
    size_t length = sizeof on;
    if (net::GetSocketOption(socket_, net::kLevelIP, net::kOptionMulticastLoop, &on, &length) != 0) return false;
    return on != 0;
}

int32_t UDPEndpointSocket::SetMulticastLoopback(bool on) {
    if (socket_ == net::kNoSocket) return 0;
    const uint8_t byte = on ? 1 : 0;
    if (net::SetSocketOption(socket_, net::kLevelIP, net::kOptionMulticastLoop, &byte, sizeof byte) == 0) return 0;
    return net::LastSocketError();
}

int32_t UDPEndpointSocket::SetDontRoute(bool on) {
    if (SetInt(socket_, net::kLevelSocket, net::kOptionDontRoute, on ? 1 : 0) == 0) return 0;
    return net::LastSocketError();
}

}  // namespace tidewire
