// The socket side of TCPListenerZPX: the free list of requests, the accept
// step, the peer thread, then listen, stop and destruction.
#include "core/TCPListener_Win32.h"

#include <arpa/inet.h>

#include "core/MapSocketError.h"
#include "platform/net/socket_errors.h"

namespace tidewire {

namespace net = platform::net;

TCPAcceptor::~TCPAcceptor() {
    if (socketEvent_) net::CloseEventObject(socketEvent_);
}

void TCPAcceptor::AdoptRequests(const Requests& made) {
    std::lock_guard guard(slotLock_);
    requests_ = made;
    for (int i = 0; i < kRequestSlots; ++i) slots_[i] = made[i];
}

void TCPAcceptor::OpenEventObject() { socketEvent_ = net::CreateEventObject(); }

// Under slotLock_: empties the request and puts it into the first free slot.
void TCPAcceptor::ReturnRequestLocked(EventObject request) {
    sink_.empty(sink_.context, request);
    for (EventObject& slot : slots_)
        if (!slot) {
            slot = request;
            return;
        }
}

// One accept into the first free request (either thread).
void TCPAcceptor::AcceptStep() {
    EventObject request = nullptr;
    {
        std::lock_guard guard(slotLock_);
        for (EventObject& slot : slots_)
            if (slot) {
                request = slot;
                slot = nullptr;
                break;
            }
        if (!request) return;  // the connection waits in the backlog, still counted
        --pendingAccepts_;
        net::IPv4Endpoint peer;
        const net::Socket s = net::Accept(socket_.load(), &peer);
        if (s == net::kInvalidSocket) {
            ReturnRequestLocked(request);
            return;
        }
        sink_.fill(sink_.context, request, s, peer.address);
    }
    // A dropped event closes the connection rather than lose the request.
    if (Has(kDying) || !sink_.postNewConnection(sink_.context, request)) {
        std::lock_guard guard(slotLock_);
        ReturnRequestLocked(request);
    }
}

void TCPAcceptor::ReturnDelivered(EventObject request) {
    bool more;
    {
        std::lock_guard guard(slotLock_);
        ReturnRequestLocked(request);
        more = pendingAccepts_ > 0;
    }
    if (more) AcceptStep();
}

void TCPAcceptor::PeerLoop() {
    while (!peer_.StopRequested()) {
        if (net::WaitForEvents(socketEvent_, kPeerWaitMs) != net::WaitResult::Signalled) continue;
        if (net::TakeNetworkEvents(socket_.load(), socketEvent_, &netEvents_) != 0) continue;
        if (!(netEvents_.events & net::kEventAccept)) continue;
        {
            std::lock_guard guard(slotLock_);
            ++pendingAccepts_;
        }
        AcceptStep();
    }
}

void TCPAcceptor::Stop() {
    peer_.Stop();
    if (Has(kOpen)) {
        const net::Socket s = socket_.exchange(net::kNoSocket);
        if (s != net::kNoSocket) net::CloseSocket(s);
        ResetFlags();
    }
}

// The code is taken before the clean-up, which may change the last error.
int32_t TCPAcceptor::ListenFailed() {
    const int32_t code = MapSocketError(net::LastSocketError());
    peer_.Stop();
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    ResetFlags();
    return code;
}

int32_t TCPAcceptor::Listen(uint32_t address, int32_t port, int32_t* boundPort) {
    if (!socketEvent_) return kTideTransportUnavailable;  // the socket library did not start
    if (Listening()) Stop();
    const net::Socket s = net::OpenStreamSocket();
    if (s == net::kInvalidSocket) return MapSocketError(net::LastSocketError());
    socket_.store(s);
    if (!peer_.Start([this] { PeerLoop(); })) {
        net::SetLastSocketError(net::kErrNoBufferSpace);
        return ListenFailed();
    }
    flags_->fetch_or(kOpen);
    if (net::Bind(s, {address, htons(static_cast<uint16_t>(port))}) != 0) return ListenFailed();
    flags_->fetch_or(kListening);
    net::IPv4Endpoint bound;
    if (net::LocalName(s, &bound) != 0) return ListenFailed();
    *boundPort = ntohs(bound.port);
    if (net::SetNonBlocking(s, true) != 0) return ListenFailed();
    if (net::Listen(s, kBacklog) != 0) return ListenFailed();
    net::SelectEvents(s, socketEvent_, net::kEventAccept);
    return 0;
}

void TCPAcceptor::CloseForDestruction() {
    peer_.Stop();
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
}

TCPAcceptor::Requests TCPAcceptor::TakeRequests() {
    std::lock_guard guard(slotLock_);
    Requests made = requests_;
    requests_ = {};
    for (EventObject& slot : slots_) slot = nullptr;
    return made;
}

}  // namespace tidewire
