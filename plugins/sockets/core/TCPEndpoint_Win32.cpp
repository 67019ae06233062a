// The socket side of TCPEndpointZPX, in the order a connection flows: posting,
// the receive and send steps, the peer thread, then connect, accept, write
// and disconnect on the host's thread.
#include "core/TCPEndpoint_Win32.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "core/MapSocketError.h"
#include "platform/net/socket_errors.h"

namespace tidewire {
namespace {

namespace net = platform::net;

bool ConnectionGone(int error) {
    return (error >= net::kErrNetworkDown && error <= net::kErrConnectionReset) ||
           error == net::kErrHostDown || error == net::kErrHostUnreachable || error == net::kErrDisconnected;
}

}  // namespace

TCPConnection::~TCPConnection() {
    if (socketEvent_) net::CloseEventObject(socketEvent_);
}

bool TCPConnection::MakeBuffer(Side side) {
    std::unique_ptr<TideBuffer> made(new (std::nothrow) TideBuffer(kDefaultBufferCapacity));
    if (made && !made->Made()) made.reset();
    std::unique_ptr<TideBuffer>& slot = side == Side::Input ? input_ : output_;
    slot = std::move(made);
    return slot != nullptr;
}

void TCPConnection::OpenEventObject() { socketEvent_ = net::CreateEventObject(); }

// Posting. A record that cannot be had drops the event; the coalescing flags
// are given back so that the next receive or send posts again.
bool TCPConnection::Post(TCPEvent event, int32_t a) {
    if (Dying()) return false;
    return sink_.post(sink_.context, event, a);
}

void TCPConnection::PostCoalesced(uint32_t pendingBit, TCPEvent event) {
    if (Dying()) return;
    if (flags_.fetch_or(pendingBit) & pendingBit) return;
    if (!Post(event)) flags_.fetch_and(~pendingBit);
}

void TCPConnection::PostError(int32_t code) { Post(kTCPError, code); }

// Loss of the connection, found by a receive or a send on either thread:
// whoever takes the socket out closes it and reports Disconnected. After the
// peer's close Disconnected is queued already, and the connection stays
// readable until it is delivered.
void TCPConnection::LoseConnection() {
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return;
    net::ShutdownSocket(s, net::Shutdown::Both);
    if (ClaimDisconnected()) {
        flags_.fetch_and(~kConnected);
        Post(kTCPDisconnected);
        flags_.fetch_and(~kOpen);
    }
    net::CloseSocket(s);
}

void TCPConnection::CloseNow() {
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    ResetFlags();
}

void TCPConnection::DisconnectedDelivered() {
    if (Has(kClosing)) CloseNow();
}

void TCPConnection::ReceiveStep() {
    std::lock_guard guard(inputLock_);
    const net::Socket s = socket_.load();
    if (!Has(kOpen | kConnected) || s == net::kNoSocket || !input_ || input_->Available() == 0) return;
    TideBuffer& in = *input_;
    // On the host's thread the next read receives again; the peer thread
    // need not wake for bytes that the full buffer cannot take.
    const long n = net::Receive(s, in.End(), in.Available(),
                                tOnPeerThread ? net::ReadEvent::Reenable : net::ReadEvent::LeaveWhileBytesWait);
    if (n > 0) {
        in.SetSize(in.Size() + static_cast<uint32_t>(n));
        PostCoalesced(kDataPending, kTCPDataAvailable);
        return;
    }
    if (n == 0) return;  // the peer's close arrives as FD_CLOSE
    const int err = net::LastSocketError();
    if (err == net::kErrWouldBlock) return;
    if (ConnectionGone(err)) {
        LoseConnection();
    } else if (Has(kOpen | kConnected)) {  // not a socket closed meanwhile
        PostError(MapSocketError(err));
    }
}

// Sends from `bytes` until the socket stops taking them; returns the count
// taken. The caller holds outputLock_.
uint32_t TCPConnection::SendLocked(const uint8_t* bytes, uint32_t size) {
    uint32_t sent = 0;
    while (sent < size) {
        const net::Socket s = socket_.load();
        if (!Has(kOpen | kConnected) || Dying() || s == net::kNoSocket) break;
        const long n = net::Send(s, bytes + sent, size - sent);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        if (n == 0) break;
        const int err = net::LastSocketError();
        if (err == net::kErrWouldBlock) break;  // the rest goes with the next FD_WRITE
        if (ConnectionGone(err))
            LoseConnection();
        else if (Has(kOpen | kConnected))
            PostError(MapSocketError(err));
        break;
    }
    return sent;
}

void TCPConnection::SendStep() {
    std::lock_guard guard(outputLock_);
    if (!output_ || output_->Size() == 0) return;
    TideBuffer& out = *output_;
    // What the socket took leaves the buffer in one move, not one per send.
    const uint32_t sent = SendLocked(out.Data(), out.Size());
    if (sent == 0) return;
    out.Consume(TideBuffer::kFront, sent);
    if (out.Size() == 0) PostCoalesced(kSendPending, kTCPSendComplete);
}

// FD_CLOSE: the peer has closed and every byte it sent has been received.
// Disconnected goes behind the events already queued, and the socket stays
// open until it is delivered, so that host code still reads what came
// before. Under inputLock: a receive on the host's thread that took the last
// bytes has queued its DataAvailable by now.
void TCPConnection::PeerClosed() {
    std::lock_guard guard(inputLock_);
    if (socket_.load() == net::kNoSocket || !ClaimDisconnected()) return;
    if (!Post(kTCPDisconnected)) CloseNow();  // no record for it: nothing is left to wait for
}

void TCPConnection::PeerLoop() {
    bool waitFailing = false;
    while (!peer_.StopRequested()) {
        const net::WaitResult r = net::WaitForEvents(socketEvent_, kPeerWaitMs);
        if (r == net::WaitResult::Failed) {
            // Reported once per run of failures; the wait is retried after a
            // pause instead of spinning.
            if (!waitFailing) PostError(net::LastSocketError());
            waitFailing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPeerWaitMs));
            continue;
        }
        waitFailing = false;
        if (r == net::WaitResult::TimedOut) continue;
        if (net::TakeNetworkEvents(socket_.load(), socketEvent_, &netEvents_) != 0) continue;
        const uint32_t events = netEvents_.events;
        if (events & net::kEventConnect) {
            const int err = netEvents_.errors[net::kConnectIndex];
            if (err != 0) {
                PostError(MapSocketError(err));  // the socket stays open
            } else {
                flags_.fetch_or(kConnected);
                Post(kTCPConnected);
            }
        }
        if (events & net::kEventRead) ReceiveStep();
        if (events & net::kEventWrite) SendStep();
        if (events & net::kEventClose) PeerClosed();
    }
}

bool TCPConnection::StartPeer() {
    if (peer_.Start([this] { PeerLoop(); })) return true;
    PostError(kTideNotEnoughMemory);
    return false;
}

// Failure clean-up of Connect.
bool TCPConnection::ConnectFailed() {
    peer_.Stop();
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s != net::kNoSocket) net::CloseSocket(s);
    ResetFlags();
    return false;
}

bool TCPConnection::Connect(const std::string& address, int32_t port, const uint32_t* localAddress,
                            int32_t localPort) {
    const net::Socket s = net::OpenStreamSocket();
    if (s == net::kInvalidSocket) {
        PostError(MapSocketError(net::LastSocketError()));
        peer_.Stop();
        return false;
    }
    socket_.store(s);
    flags_.fetch_or(kOpen);
    if (localAddress) {
        const net::IPv4Endpoint at{*localAddress, htons(static_cast<uint16_t>(localPort))};
        if (net::Bind(s, at) != 0) {
            PostError(net::LastSocketError());  // reported unmapped
            return ConnectFailed();
        }
    }
    uint32_t target = net::ParseIPv4(address.c_str());
    if (target == net::kNoAddress && net::ResolveIPv4(address.c_str(), &target) != 0) {
        PostError(kTideBadAddress);
        return ConnectFailed();
    }
    remote_ = {target, htons(static_cast<uint16_t>(port))};
    if (net::SetNonBlocking(s, true) != 0) return ConnectFailed();
    net::SelectEvents(s, socketEvent_, net::kEventRead | net::kEventWrite | net::kEventConnect | net::kEventClose);
    if (net::Connect(s, remote_) == 0) {
        flags_.fetch_or(kConnected);
        Post(kTCPConnected);
        ReceiveStep();  // bytes the peer thread saw before the flag was set
        return true;
    }
    const int err = net::LastSocketError();
    if (err == net::kErrWouldBlock) return true;  // the outcome arrives as FD_CONNECT
    PostError(err);  // reported unmapped
    return ConnectFailed();
}

std::optional<std::string> TCPConnection::Accept(net::Socket s) {
    // State first, so the peer thread never sees events of a socket that
    // does not look connected yet.
    socket_.store(s);
    flags_.store(kOpen | kAccepted | kConnected);
    std::optional<std::string> dotted;
    net::IPv4Endpoint peer;
    if (net::PeerName(s, &peer) == 0)
        dotted = net::FormatIPv4(peer.address);
    else
        PostError(MapSocketError(net::LastSocketError()));
    // Connected is queued before the events are selected, so no DataAvailable
    // of the peer thread can come first.
    Post(kTCPConnected);
    net::SelectEvents(s, socketEvent_, net::kEventRead | net::kEventWrite | net::kEventClose);
    return dotted;
}

bool TCPConnection::Disconnect() {
    peer_.Stop();
    sink_.purge(sink_.context);
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return false;
    net::SetNonBlocking(s, false);
    net::SelectEvents(s, nullptr, 0);
    const bool wasConnected = Has(kConnected);
    if (wasConnected) net::ShutdownSocket(s, net::Shutdown::Both);
    net::CloseSocket(s);
    ResetFlags();
    return wasConnected;
}

void TCPConnection::Write(std::string_view bytes) {
    if (!Has(kConnected) || Dying() || bytes.empty() || !output_) return;
    bool room = true;
    {
        std::lock_guard guard(outputLock_);
        TideBuffer& out = *output_;
        if (out.Available() < bytes.size()) {
            const uint64_t need = uint64_t{out.Size()} + bytes.size();
            room = need <= UINT32_MAX && out.SetCapacity(static_cast<uint32_t>(need));
        }
        if (room) {
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            const auto size = static_cast<uint32_t>(bytes.size());
            // With nothing queued before them, the bytes go straight to the
            // socket and only what it does not take is kept: the same as
            // appending and sending, less one copy.
            const uint32_t sent = out.Size() == 0 ? SendLocked(data, size) : 0;
            std::memcpy(out.End(), data + sent, size - sent);
            out.SetSize(out.Size() + size - sent);
            if (sent > 0 && out.Size() == 0) PostCoalesced(kSendPending, kTCPSendComplete);
        }
    }
    if (!room) {
        PostError(kTideNotEnoughMemory);  // nothing written rather than written past the buffer
        return;
    }
    SendStep();
}

std::optional<TCPConnection::BufferFigures> TCPConnection::Figures(Side side) {
    TideBuffer* b = side == Side::Input ? input_.get() : output_.get();
    if (!b) return std::nullopt;
    std::lock_guard guard(side == Side::Input ? inputLock_ : outputLock_);
    return BufferFigures{b->Capacity(), b->Size(), b->Available()};
}

void TCPConnection::SetCapacity(Side side, uint32_t capacity) {
    TideBuffer* b = side == Side::Input ? input_.get() : output_.get();
    if (!b) return;
    {
        std::lock_guard guard(side == Side::Input ? inputLock_ : outputLock_);
        b->SetCapacity(capacity);
    }
    if (side == Side::Input) ReceiveStep();  // new room may take bytes waiting in the system
}

}  // namespace tidewire
