// The socket side of TCPListenerZPX: the listening socket with its event
// object and peer thread, and the listener's ready connection requests. Core:
// no host types; a request is an opaque object of the owner that the sink fills,
// empties and hands to host code.
//
// Threads: the host's thread calls every public function; the peer thread
// waits for FD_ACCEPT. Both run the accept step. slotLock_ guards slots_,
// pendingAccepts_ and the accept step; flags_ changes are atomic.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/EventPool.h"
#include "core/PeerThread.h"
#include "platform/net/network_events.h"
#include "platform/net/sockets.h"

namespace tidewire {

// What the acceptor needs done to the requests it hands out; called from
// either thread.
struct TCPAcceptorSink {
    void* context = nullptr;
    // The request takes over an accepted connection from `remote` (IPv4,
    // network byte order).
    void (*fill)(void* context, EventObject request, platform::net::Socket s, uint32_t remote) = nullptr;
    // The request is emptied: a connection it still holds is closed.
    void (*empty)(void* context, EventObject request) = nullptr;
    // NewConnection carrying the request is queued; false when dropped.
    bool (*postNewConnection)(void* context, EventObject request) = nullptr;
};

class TCPAcceptor {
public:
    enum Flags : uint32_t { kOpen = 0x1, kListening = 0x2, kDying = 0x4 };
    static constexpr int kRequestSlots = 16;
    static constexpr int kBacklog = 10;
    using Requests = std::array<EventObject, kRequestSlots>;

    // `flags` lives in the owner's record, where its documented layout puts it.
    TCPAcceptor(TCPAcceptorSink sink, std::atomic<uint32_t>& flags) : sink_(sink), flags_(&flags) {}
    // Closes the event object; the socket and the thread are gone by then.
    ~TCPAcceptor();
    TCPAcceptor(const TCPAcceptor&) = delete;
    TCPAcceptor& operator=(const TCPAcceptor&) = delete;

    // Construction, once the socket library has started: the ready requests
    // (held by the caller, which gives them back) and the event object.
    void AdoptRequests(const Requests& made);
    void OpenEventObject();

    bool Has(uint32_t bit) const { return flags_->load() & bit; }
    bool Listening() const { return Has(kListening); }

    // Binds `address` (network byte order) at `port`, leaves the bound port
    // in *boundPort and listens; 0, or the error code to report (the
    // acceptor idle again).
    int32_t Listen(uint32_t address, int32_t port, int32_t* boundPort);
    // Stops the peer thread and closes the listening socket.
    void Stop();

    // A delivered request comes back to the free list, emptied; then one
    // connection waiting for a request, if any, is accepted.
    void ReturnDelivered(EventObject request);

    // Destruction: marks dying, stops and closes; the requests made at
    // construction are handed back to the caller to give back.
    void MarkDying() { flags_->fetch_or(kDying); }
    void CloseForDestruction();
    Requests TakeRequests();

private:
    void ResetFlags() { flags_->fetch_and(kDying); }
    int32_t ListenFailed();
    void ReturnRequestLocked(EventObject request);
    void AcceptStep();
    void PeerLoop();

    TCPAcceptorSink sink_;
    std::atomic<uint32_t>* flags_;  // a pointer keeps the owner standard-layout
    EventObject slots_[kRequestSlots] = {};  // the free requests; a taken one leaves null
    int32_t pendingAccepts_ = 0;            // FD_ACCEPTs not yet answered by an accept
    std::atomic<platform::net::Socket> socket_{platform::net::kNoSocket};
    PeerThread peer_;
    platform::net::EventHandle socketEvent_ = nullptr;
    platform::net::NetworkEvents netEvents_;  // peer thread only
    std::mutex slotLock_;
    // Every request made, free or out, so destruction can give back the ones
    // carried by queued events too.
    Requests requests_ = {};
};

}  // namespace tidewire
