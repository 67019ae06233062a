// UDPEndpointZPX, the socket side: open, send, receive and the options.
#include "glue/UDPEndpoint_Win32.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "glue/Datagram.h"
#include "glue/DatagramPools.h"
#include "core/LocalBinding.h"
#include "core/MapSocketError.h"
#include "glue/HostValues.h"
#include "glue/TidewireEvents.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "platform/net/datagrams.h"
#include "platform/net/socket_errors.h"

namespace tidewire {
namespace {

namespace net = platform::net;

bool Has(const UDPEndpointData* d, uint32_t bits) { return (d->flags & bits) == bits; }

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

void UnwatchEndpoint(UDPEndpointData* d) {
    if (d->watched) Readable().Remove(d->socket);
    d->watched = false;
}

void MarkReadable(const std::vector<UDPEndpointData*>& endpoints) {
    constexpr int kRoom = 64;
    void* tags[kRoom];
    const int n = endpoints.empty() ? 0 : Readable().Ready(tags, kRoom);
    if (n < 0 || n == kRoom) {
        for (UDPEndpointData* d : endpoints) d->ready = true;
        return;
    }
    for (int i = 0; i < n; ++i) static_cast<UDPEndpointData*>(tags[i])->ready = true;
}

bool MakeFetchBuffer(UDPEndpointData* d) {
    if (!d->fetchBuffer) d->fetchBuffer = static_cast<uint8_t*>(std::calloc(1, kFetchBufferSize));
    return d->fetchBuffer != nullptr;
}

bool OpenEndpoint(UDPEndpointData* d) {
    // LocalAddress counts only with UseLocalAddress, so that an endpoint
    // meant for the loopback is not reached from everywhere.
    const std::string local = Text(d->localAddress);
    const std::optional<uint32_t> address = LocalBindAddress(d->useLocalAddress ? &local : nullptr);
    if (!ValidPort(d->localPort) || !address) {
        PostUDPError(d, kInvalidArgumentCode);
        return false;
    }
    if (Has(d, kUDPOpen)) CloseEndpoint(d);
    if (!StartSocketLibrary()) return false;  // inert, as at construction
    if (!MakeFetchBuffer(d)) {
        PostUDPError(d, kTideNotEnoughMemory);
        return false;
    }
    const net::Socket s = net::OpenDatagramSocket();
    if (s == net::kInvalidSocket) {
        PostUDPError(d, net::LastSocketError());  // reported unmapped
        return false;
    }
    d->socket = s;
    SetInt(s, net::kLevelSocket, net::kOptionBroadcast, 1);
    d->flags |= kUDPOpen;
    const net::IPv4Endpoint at{*address, htons(static_cast<uint16_t>(d->localPort))};
    if (net::Bind(s, at) != 0) {
        PostUDPError(d, kTideInternalError);
        return false;  // the socket stays open until the next Open or Close
    }
    d->flags |= kUDPBound;
    net::SetNonBlocking(s, true);
    d->watched = Readable().Add(s, d);
    PostBound(d);
    return true;
}

void CloseEndpoint(UDPEndpointData* d) {
    if (!Has(d, kUDPOpen)) return;
    UnwatchEndpoint(d);
    net::SetNonBlocking(d->socket, false);
    net::ShutdownSocket(d->socket, net::Shutdown::Both);
    net::CloseSocket(d->socket);
    d->socket = net::kNoSocket;
    d->flags &= ~(kUDPOpen | kUDPBound);
}

void SendDatagram(UDPEndpointData* d, HostObject datagram) {
    if (!datagram || !Has(d, kUDPOpen | kUDPBound)) return;
    UDPDatagramData* u = UDPDatagramOf(datagram);
    if (!u) return;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!DatagramPayload(datagram, &bytes, &length) || !u->address) return;
    uint32_t address = u->parsedAddress;
    if (u->parsed != u->address) {
        // A dotted address is read once per string; a name is looked up at
        // every send.
        const std::string text(bridge::StringBytes(u->address));
        address = net::ParseIPv4(text.c_str());
        const bool dotted = address != net::kNoAddress || std::strcmp(text.c_str(), "255.255.255.255") == 0;
        if (!dotted && net::ResolveIPv4(text.c_str(), &address) != 0) {
            PostUDPError(d, kTideBadAddress);
            return;
        }
        if (dotted) {
            u->parsed = u->address;
            u->parsedAddress = address;
        }
    }
    const net::IPv4Endpoint to{address, htons(u->port)};
    if (net::SendTo(d->socket, bytes, static_cast<size_t>(length), to) >= 0) return;
    const int err = net::LastSocketError();
    if (err == net::kErrWouldBlock)
        PostResend(d, datagram);
    else
        PostUDPError(d, MapSocketError(err));
}

void ReceivePending(UDPEndpointData* d) {
    d->ready = false;
    if (!Has(d, kUDPOpen | kUDPBound) || !d->fetchBuffer) return;
    uint8_t* area = BatchArea();
    for (;;) {
        // No more datagrams are taken than events can carry, so that the
        // rest wait in the socket, and with no record left one is taken and
        // dropped, as a packet that nothing can carry is.
        const size_t batch = std::max<size_t>(1, std::min(area ? kBatch : 1, EventRecordsLeft()));
        net::DatagramSlot slots[kBatch];
        for (size_t i = 0; i < batch; ++i) {
            slots[i].buffer = i == 0 ? d->fetchBuffer : area + (i - 1) * kFetchBufferSize;
            slots[i].room = kFetchBufferSize;
        }
        const long got = net::ReceiveBatch(d->socket, slots, batch);
        if (got < 0) {
            const int err = net::LastSocketError();
            if (!SilentReceiveError(err)) PostUDPError(d, MapSocketError(err));
            return;
        }
        for (long i = 0; i < got; ++i) {
            const size_t n = slots[i].length;
            // Without an object or an event record to carry it the packet is
            // dropped with the rest of its batch (records run short here only
            // when a peer thread took the last ones meanwhile), and the rest
            // wait in the socket for a later poll: a flood never keeps one
            // poll draining without end.
            // An empty datagram is one too: it arrives with no bytes.
            auto* block = n > 0 ? static_cast<uint8_t*>(std::malloc(n)) : nullptr;
            HostObject datagram = block || n == 0 ? UDPDatagramPool().Take() : nullptr;
            if (!datagram) {
                std::free(block);
                return;
            }
            if (block) std::memcpy(block, slots[i].buffer, n);
            const net::IPv4Endpoint& from = slots[i].from;
            FillReceived(datagram, block, static_cast<int32_t>(n), from.address, ntohs(from.port));
            if (!PostDatagramReceived(d, datagram)) return;
        }
        // Fewer than asked: the socket had no more just now.
        if (static_cast<size_t>(got) < batch) return;
    }
}

bool ChangeMembership(UDPEndpointData* d, HostString group, bool join) {
    const std::string text(bridge::StringBytes(group));
    if (!Has(d, kUDPOpen) || text.empty()) return false;
    const net::MulticastRequest request{net::ParseIPv4(text.c_str()), 0};
    const int option = join ? net::kOptionAddMembership : net::kOptionDropMembership;
    if (net::SetSocketOption(d->socket, net::kLevelIP, option, &request, sizeof request) == 0) return true;
    PostUDPError(d, MapSocketError(net::LastSocketError()));
    return false;
}

int32_t ReadMulticastTTL(UDPEndpointData* d) {
    if (d->socket == net::kNoSocket) return 0;
    uint8_t ttl = 0;
    size_t length = sizeof ttl;
    if (net::GetSocketOption(d->socket, net::kLevelIP, net::kOptionMulticastTTL, &ttl, &length) != 0) return 0;
    return ttl;
}

void WriteMulticastTTL(UDPEndpointData* d, int32_t ttl) {
    if (d->socket == net::kNoSocket) return;
    const uint8_t byte = static_cast<uint8_t>(ttl);
    net::SetSocketOption(d->socket, net::kLevelIP, net::kOptionMulticastTTL, &byte, sizeof byte);  // errors ignored
}

bool ReadMulticastLoopback(UDPEndpointData* d) {
    if (d->socket == net::kNoSocket) return false;
    uint8_t on = 0;
    size_t length = sizeof on;
    if (net::GetSocketOption(d->socket, net::kLevelIP, net::kOptionMulticastLoop, &on, &length) != 0) return false;
    return on != 0;
}

void WriteMulticastLoopback(UDPEndpointData* d, bool on) {
    if (d->socket == net::kNoSocket) return;
    const uint8_t byte = on ? 1 : 0;
    if (net::SetSocketOption(d->socket, net::kLevelIP, net::kOptionMulticastLoop, &byte, sizeof byte) != 0)
        PostUDPError(d, net::LastSocketError());  // reported unmapped
}

void WriteDontRoute(UDPEndpointData* d, bool on) {
    d->dontRoute = on;
    // Applied to the socket there is now, also none: that failure is
    // reported like any other.
    if (SetInt(d->socket, net::kLevelSocket, net::kOptionDontRoute, on ? 1 : 0) != 0)
        PostUDPError(d, net::LastSocketError());  // reported unmapped
}

}  // namespace tidewire
