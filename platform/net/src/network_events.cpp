#include "platform/net/network_events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/net/socket_errors.h"
#include "socket_record.h"

namespace platform::net {

class EventObject {
public:
    std::shared_ptr<detail::EventState> state = std::make_shared<detail::EventState>();
};

namespace detail {

EventState::EventState() { wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
EventState::~EventState() {
    if (wakeFd >= 0) ::close(wakeFd);
}

void EventState::Wake() {
    if (waiters.load() == 0 || wakeFd < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void EventState::Add(const std::shared_ptr<SocketRecord>& rec) {
    std::lock_guard guard(lock);
    sockets.push_back(rec);
}

void EventState::Remove(const SocketRecord* rec) {
    std::lock_guard guard(lock);
    std::erase_if(sockets, [rec](const std::weak_ptr<SocketRecord>& w) {
        auto p = w.lock();
        return !p || p.get() == rec;
    });
}

namespace {

using Clock = std::chrono::steady_clock;

void Record(SocketRecord& rec, uint32_t bit, int index, int32_t error) {
    rec.recorded |= bit;
    rec.errors[index] = error;
    rec.enabled &= ~bit;
}

int SocketError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    return err;
}

long Unread(int fd) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return 0;
    return n;
}

// The poll events worth waiting for; 0 leaves the socket out.
short Interest(const SocketRecord& rec) {
    if (rec.closed || rec.parked || rec.mask == 0) return 0;
    switch (rec.state) {
        case StreamState::Listening:
            return (rec.mask & kEventAccept) && (rec.enabled & kEventAccept) ? POLLIN : 0;
        case StreamState::Connecting:
            return POLLOUT;  // followed whatever the mask, to learn the outcome
        case StreamState::Connected: {
            // After FD_CLOSE nothing is left to report.
            if (!rec.stream || rec.closeRecorded) return 0;
            short ev = 0;
            if (rec.mask & kEventRead) {
                if (rec.enabled & kEventRead) ev |= POLLIN | POLLRDHUP;
            } else if (rec.mask & kEventClose) {
                ev |= POLLRDHUP;
            }
            if ((rec.mask & kEventWrite) && (rec.enabled & kEventWrite)) ev |= POLLOUT;
            // With nothing asked, poll still reports errors and hang-ups; only
            // a socket whose close may still be recorded needs them.
            if (ev == 0 && !(rec.mask & kEventClose)) return 0;
            return ev ? ev : POLLERR;
        }
        default:
            return 0;
    }
}

void RecordClose(SocketRecord& rec) {
    if (rec.closeRecorded) return;
    rec.closeRecorded = true;
    if (rec.mask & kEventClose) Record(rec, kEventClose, kCloseIndex, SocketErrorFromErrno(SocketError(rec.fd)));
}

// Turns what poll saw into recorded events.
void Observe(SocketRecord& rec, short revents) {
    if (rec.closed || revents == 0) return;
    const bool hangup = revents & (POLLHUP | POLLERR | POLLRDHUP);
    switch (rec.state) {
        case StreamState::Listening:
            if ((revents & POLLIN) && (rec.enabled & kEventAccept))
                Record(rec, kEventAccept, kAcceptIndex, 0);
            else
                rec.parked = true;
            return;
        case StreamState::Connecting: {
            const int err = SocketError(rec.fd);
            if (err == 0 && (revents & POLLOUT)) {
                rec.state = StreamState::Connected;
                rec.enabled |= kEventRead | kEventClose;
                if (rec.mask & kEventConnect) Record(rec, kEventConnect, kConnectIndex, 0);
                if (rec.mask & kEventWrite) Record(rec, kEventWrite, kWriteIndex, 0);
            } else if (err != 0 || hangup) {
                rec.state = StreamState::Failed;
                if (rec.mask & kEventConnect)
                    Record(rec, kEventConnect, kConnectIndex,
                           SocketErrorFromErrno(err ? err : ECONNREFUSED));
            }
            return;
        }
        case StreamState::Connected: {
            if ((revents & POLLOUT) && (rec.mask & kEventWrite) && (rec.enabled & kEventWrite))
                Record(rec, kEventWrite, kWriteIndex, 0);
            if (!(revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP))) return;
            const bool readable = (rec.mask & kEventRead) && (rec.enabled & kEventRead);
            auto bytesWait = [&] {
                if (readable)
                    Record(rec, kEventRead, kReadIndex, 0);
                else if (revents & POLLERR)
                    RecordClose(rec);  // reset: the unread bytes are gone with it
                else
                    rec.parked = true;  // FD_CLOSE waits until the bytes are read
            };
            if (Unread(rec.fd) > 0) return bytesWait();
            if (!hangup) {
                // No bytes, yet poll saw some: another thread received them.
                // Only an end of stream here is the peer's close; bytes that
                // arrived meanwhile are bytes.
                char probe;
                const ssize_t n = ::recv(rec.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
                if (n > 0) return bytesWait();
            }
            RecordClose(rec);
            return;
        }
        default:
            return;
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

EventHandle CreateEventObject() {
    auto* ev = new EventObject();
    if (ev->state->wakeFd < 0) {
        Fail(SocketErrorFromErrno(errno));
        delete ev;
        return nullptr;
    }
    return ev;
}

void CloseEventObject(EventHandle event) { delete event; }

int SelectEvents(Socket s, EventHandle event, uint32_t mask) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    std::shared_ptr<EventState> next = event && mask ? event->state : nullptr;
    if (next && SetNonBlocking(s, true) != 0) return kSocketError;
    std::shared_ptr<EventState> previous;
    {
        std::lock_guard guard(rec->lock);
        previous = rec->event;
        rec->event = next;
        rec->mask = next ? mask : 0;
        rec->recorded = 0;
        rec->parked = false;
        rec->enabled = kEventRead | kEventWrite | kEventAccept | kEventClose |
                       (rec->state == StreamState::Connecting ? uint32_t{kEventConnect} : 0u);
        for (int32_t& e : rec->errors) e = 0;
    }
    if (previous && previous != next) {
        previous->Remove(rec.get());
        previous->Wake();
    }
    if (next && previous != next) next->Add(rec);
    if (next) next->Wake();
    return 0;
}

WaitResult WaitForEvents(EventHandle event, uint32_t timeoutMs) {
    if (!event) {
        SetLastSocketError(kErrInvalidArgument);
        return WaitResult::Failed;
    }
    EventState& st = *event->state;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::shared_ptr<SocketRecord>> watched;
    std::vector<pollfd> fds;
    for (;;) {
        // Counted as a waiter before reading the interest, so a re-enable made
        // meanwhile either shows in the interest or wakes the poll.
        st.waiters.fetch_add(1);
        watched.clear();
        fds.assign(1, pollfd{st.wakeFd, POLLIN, 0});
        bool signalled = false;
        {
            std::lock_guard guard(st.lock);
            for (auto& w : st.sockets)
                if (auto rec = w.lock()) watched.push_back(std::move(rec));
        }
        for (size_t i = 0; i < watched.size();) {
            short interest;
            {
                std::lock_guard guard(watched[i]->lock);
                signalled = signalled || watched[i]->recorded != 0;
                interest = Interest(*watched[i]);
            }
            if (interest == 0) {
                // Let go only after unlocking: a socket closed meanwhile may
                // have no other owner left, and its lock goes with it.
                watched.erase(watched.begin() + static_cast<long>(i));
                continue;
            }
            fds.push_back(pollfd{watched[i]->fd, interest, 0});
            ++i;
        }
        if (signalled) {
            st.waiters.fetch_sub(1);
            return WaitResult::Signalled;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now() + std::chrono::microseconds(999));
        const int rc = ::poll(fds.data(), fds.size(), left.count() > 0 ? static_cast<int>(left.count()) : 0);
        const int err = errno;
        st.waiters.fetch_sub(1);
        if (rc < 0) {
            if (err == EINTR) continue;
            SetLastSocketError(SocketErrorFromErrno(err));
            return WaitResult::Failed;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(st.wakeFd, &count, sizeof count);
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            std::lock_guard guard(watched[i]->lock);
            Observe(*watched[i], fds[i + 1].revents);
            signalled = signalled || watched[i]->recorded != 0;
        }
        if (signalled) return WaitResult::Signalled;
        if (Clock::now() >= deadline) return WaitResult::TimedOut;
    }
}

int TakeNetworkEvents(Socket s, EventHandle event, NetworkEvents* out) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    std::lock_guard guard(rec->lock);
    if (event && rec->event != event->state) return Fail(kErrInvalidArgument);
    if (out) {
        out->events = rec->recorded;
        for (int i = 0; i < kEventIndexCount; ++i) out->errors[i] = rec->errors[i];
    }
    rec->recorded = 0;
    for (int32_t& e : rec->errors) e = 0;
    return 0;
}

}  // namespace platform::net
