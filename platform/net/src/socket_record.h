// What the layer keeps per socket and per event object.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/network_events.h"
#include "platform/net/socket_errors.h"
#include "platform/net/sockets.h"

namespace platform::net::detail {

enum class StreamState { Idle, Connecting, Connected, Failed, Listening };

struct EventState;

struct SocketRecord {
    SocketRecord(int descriptor, bool isStream, bool countsInput)
        : fd(descriptor), stream(isStream), inq(countsInput) {}
    ~SocketRecord();  // closes the descriptor once nobody uses it any more
    SocketRecord(const SocketRecord&) = delete;
    SocketRecord& operator=(const SocketRecord&) = delete;

    const int fd;
    const bool stream;
    const bool inq;  // receives report the bytes left (TCP_INQ)
    // How errors of its sends and receives are numbered.
    ErrorContext transferContext() const { return stream ? ErrorContext::Any : ErrorContext::Datagram; }

    std::mutex lock;  // guards everything below
    bool closed = false;
    bool nonBlocking = false;
    bool sendShut = false;
    StreamState state = StreamState::Idle;
    std::shared_ptr<EventState> event;
    uint32_t mask = 0;
    uint32_t enabled = 0;   // events that may be recorded next
    uint32_t recorded = 0;  // recorded and not yet taken
    int32_t errors[kEventIndexCount] = {};
    bool closeRecorded = false;  // FD_CLOSE is recorded once per socket
    bool parked = false;         // readiness we cannot record now; wait for a re-enable
};

struct EventState {
    EventState();
    ~EventState();
    int wakeFd = -1;  // eventfd: wakes a waiter whose interest changed
    std::atomic<int> waiters{0};
    std::mutex lock;  // guards sockets
    std::vector<std::weak_ptr<SocketRecord>> sockets;

    void Wake();
    void Add(const std::shared_ptr<SocketRecord>& rec);
    void Remove(const SocketRecord* rec);
};

std::shared_ptr<SocketRecord> FindSocket(Socket s);  // sets 10038 when unknown
// Re-enables events of a socket (under rec.lock) and says whom to wake.
std::shared_ptr<EventState> Reenable(SocketRecord& rec, uint32_t bits);
int Fail(int error);  // sets the last error, returns kSocketError

}  // namespace platform::net::detail
