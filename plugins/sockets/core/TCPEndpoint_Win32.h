// The socket side of TCPEndpointZPX: one stream socket with its event object
// and peer thread, the input and output buffers, and every step that moves
// bytes between them. Core: no host types; what host code must hear goes out
// through a TCPEventSink as queued events.
//
// Threads: the host's thread calls every public function; the peer thread
// runs the loop started by StartPeer. Both run the receive and send steps.
// flags_ is changed by both, one atomic read-modify-write at a time;
// inputLock_ guards input_, outputLock_ guards output_, never both held.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/PeerThread.h"
#include "core/TideBuffer.h"
#include "platform/net/network_events.h"
#include "platform/net/sockets.h"

namespace tidewire {

// The codes of a TCP endpoint's queued events (event kind 0).
enum TCPEvent : int32_t {
    kTCPConnected = 0,
    kTCPDataAvailable = 1,
    kTCPSendComplete = 2,
    kTCPDisconnected = 3,
    kTCPError = 4,  // a: the error code
};

// Where a connection's events go; called from either thread. A table, not a
// class with virtual functions, so the endpoint's record keeps a plain layout.
struct TCPEventSink {
    void* context = nullptr;
    // Queues one event; false when it was dropped.
    bool (*post)(void* context, TCPEvent event, int32_t a) = nullptr;
    // Drops every queued event of the endpoint.
    void (*purge)(void* context) = nullptr;
};

class TCPConnection {
public:
    enum Flags : uint32_t {
        kOpen = 0x001,         // a socket exists
        kAccepted = 0x002,     // taken over from a connection request
        kConnected = 0x004,    // the connection is established
        kDying = 0x040,        // destruction has begun: nothing is posted or delivered
        kDataPending = 0x080,  // a DataAvailable is queued, not yet delivered
        kSendPending = 0x100,  // a SendComplete is queued, not yet delivered
        kClosing = 0x200,      // a Disconnected is queued; the socket closes when it is delivered
    };
    enum class Side { Input, Output };
    static constexpr uint32_t kDefaultBufferCapacity = 16384;

    explicit TCPConnection(TCPEventSink sink) : sink_(sink) {}
    // Closes the event object; the socket and the peer thread are gone by then
    // (Disconnect or CloseForDestruction).
    ~TCPConnection();
    TCPConnection(const TCPConnection&) = delete;
    TCPConnection& operator=(const TCPConnection&) = delete;

    // Construction: a buffer of kDefaultBufferCapacity (false: no memory, the
    // side stays without one), and the event object once the socket library
    // has started.
    bool MakeBuffer(Side side);
    void OpenEventObject();

    bool Has(uint32_t bits) const { return (flags_.load() & bits) == bits; }
    bool Dying() const { return flags_.load() & kDying; }
    bool Connected() const { return Has(kConnected); }
    bool HasEventObject() const { return socketEvent_ != nullptr; }
    bool HasInput() const { return input_ != nullptr; }
    // A peer thread runs or a socket is open: Disconnect before a new start.
    bool Busy() const { return peer_.Running() || socket_.load() != platform::net::kNoSocket; }

    void PostError(int32_t code);
    // The dispatcher delivered a coalesced event: the next one may be posted.
    void DataAvailableDelivered() { flags_.fetch_and(~kDataPending); }
    void SendCompleteDelivered() { flags_.fetch_and(~kSendPending); }
    // The dispatcher delivered Disconnected: after the peer's close the socket
    // was kept open until then, so the events queued before it and the bytes
    // in the input buffer stayed readable; now it closes.
    void DisconnectedDelivered();

    // False (kTideNotEnoughMemory posted) when the system has no thread.
    bool StartPeer();
    // Opens, binds (when a local address, network byte order, is given),
    // resolves and connects; the peer thread runs. True when connected or
    // under way; on failure the error is posted and the connection is idle
    // again.
    bool Connect(const std::string& address, int32_t port, const uint32_t* localAddress, int32_t localPort);
    // Takes over an accepted socket; the peer thread runs. The peer's dotted
    // address, or nothing (the error posted) when it cannot be read.
    std::optional<std::string> Accept(platform::net::Socket s);
    // Stops the peer thread, drops queued events and closes the socket.
    // True when the connection was established: host code hears Disconnected.
    bool Disconnect();
    // Marks the connection dying; then CloseForDestruction stops the thread
    // and closes, calling whileConnected between shutdown and close.
    void MarkDying() { flags_.fetch_or(kDying); }
    template <typename F>
    void CloseForDestruction(F whileConnected);

    // Appends to the output buffer, growing it to exactly what is needed, then
    // sends what the socket takes. Nothing unless connected and not dying.
    void Write(std::string_view bytes);
    // Up to n buffered bytes handed to make(bytes, count), which builds the
    // result (null on failure: nothing consumed then); the bytes are consumed
    // and the room they leave is refilled. Null when nothing is buffered.
    template <typename Make>
    auto TakeInput(uint32_t n, Make make) -> decltype(make(nullptr, 0u));
    // All buffered input handed to make(bytes, count), not consumed.
    template <typename Make>
    auto PeekInput(Make make) -> decltype(make(nullptr, 0u));

    struct BufferFigures {
        uint32_t capacity, size, available;
    };
    std::optional<BufferFigures> Figures(Side side);
    void SetCapacity(Side side, uint32_t capacity);

private:
    void ResetFlags() { flags_.fetch_and(kDying); }  // "flags = 0"; dying, once set, stays
    bool Post(TCPEvent event, int32_t a = 0);
    bool ClaimDisconnected() { return !(flags_.fetch_or(kClosing) & kClosing); }
    void CloseNow();
    void PostCoalesced(uint32_t pendingBit, TCPEvent event);
    void LoseConnection();
    void ReceiveStep();
    uint32_t SendLocked(const uint8_t* bytes, uint32_t size);
    void SendStep();
    void PeerClosed();
    void PeerLoop();
    bool ConnectFailed();

    TCPEventSink sink_;
    std::atomic<uint32_t> flags_{0};
    std::unique_ptr<TideBuffer> input_;
    std::unique_ptr<TideBuffer> output_;
    std::atomic<platform::net::Socket> socket_{platform::net::kNoSocket};
    platform::net::IPv4Endpoint remote_{};
    PeerThread peer_;
    platform::net::EventHandle socketEvent_ = nullptr;
    platform::net::NetworkEvents netEvents_;  // peer thread only
    std::mutex inputLock_;
    std::mutex outputLock_;
};

template <typename F>
void TCPConnection::CloseForDestruction(F whileConnected) {
    namespace net = platform::net;
    peer_.Stop();
    const net::Socket s = socket_.exchange(net::kNoSocket);
    if (s == net::kNoSocket) return;
    net::SelectEvents(s, nullptr, 0);
    if (Has(kConnected)) {
        net::ShutdownSocket(s, net::Shutdown::Both);
        whileConnected();
    }
    net::CloseSocket(s);
}

template <typename Make>
auto TCPConnection::TakeInput(uint32_t n, Make make) -> decltype(make(nullptr, 0u)) {
    decltype(make(nullptr, 0u)) result = nullptr;
    if (!input_) return result;
    {
        std::lock_guard guard(inputLock_);
        const uint32_t m = std::min(n, input_->Size());
        if (m > 0) {
            result = make(input_->Data(), m);
            if (result) input_->Consume(TideBuffer::kFront, m);
        }
    }
    ReceiveStep();  // refill the room just freed
    return result;
}

template <typename Make>
auto TCPConnection::PeekInput(Make make) -> decltype(make(nullptr, 0u)) {
    if (!input_) return nullptr;
    std::lock_guard guard(inputLock_);
    return make(input_->Data(), input_->Size());
}

}  // namespace tidewire
