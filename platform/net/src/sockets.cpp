#include "platform/net/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>

#include "platform/handles/handles.h"
#include "platform/net/socket_errors.h"
#include "socket_record.h"

namespace platform::net {
namespace detail {
namespace {

thread_local int tLastError = 0;
std::atomic<int> gStartFailure{0};

std::shared_ptr<SocketRecord> NewRecord(int fd, bool stream) {
    // With TCP_INQ each receive also says how many bytes are left, so a full
    // receive needs no second call to learn it.
    int on = 1;
    const bool inq = stream && ::setsockopt(fd, IPPROTO_TCP, TCP_INQ, &on, sizeof on) == 0;
    return std::make_shared<SocketRecord>(fd, stream, inq);
}

// Gives a complete record its handle; the record (and its descriptor) goes
// when the table has no handle left to give.
Socket Publish(std::shared_ptr<SocketRecord> rec) {
    const handles::Handle handle = handles::Issue(handles::Kind::Socket, std::move(rec));
    if (handle == handles::kNoHandle) {
        Fail(kErrTooManySockets);
        return kInvalidSocket;
    }
    return handle;
}

sockaddr_in ToSockaddr(const IPv4Endpoint& e) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = e.port;
    sa.sin_addr.s_addr = e.address;
    return sa;
}

IPv4Endpoint FromSockaddr(const sockaddr_in& sa) { return {sa.sin_addr.s_addr, sa.sin_port}; }

int FailErrno() { return Fail(SocketErrorFromErrno(errno)); }

void WakeIf(const std::shared_ptr<EventState>& ev) {
    if (ev) ev->Wake();
}

}  // namespace

SocketRecord::~SocketRecord() { ::close(fd); }

int Fail(int error) {
    tLastError = error;
    return kSocketError;
}

std::shared_ptr<SocketRecord> FindSocket(Socket s) {
    // Wider values are no handle; cutting them down could name another socket.
    std::shared_ptr<SocketRecord> rec;
    if (s <= UINT32_MAX) rec = handles::Find<SocketRecord>(static_cast<handles::Handle>(s), handles::Kind::Socket);
    if (!rec) tLastError = kErrNotSocket;
    return rec;
}

std::shared_ptr<EventState> Reenable(SocketRecord& rec, uint32_t bits) {
    const uint32_t before = rec.enabled;
    rec.enabled |= bits;
    const bool unpark = rec.parked;
    rec.parked = false;
    if ((rec.enabled != before || unpark) && rec.event && rec.event->waiters.load() > 0)
        return rec.event;
    return nullptr;
}

}  // namespace detail

using namespace detail;

int StartNetworking() { return gStartFailure.load(); }
void FailNetworkingStartForTesting(int error) { gStartFailure.store(error); }

int LastSocketError() { return tLastError; }
void SetLastSocketError(int error) { tLastError = error; }

Socket OpenStreamSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        FailErrno();
        return kInvalidSocket;
    }
    return Publish(NewRecord(fd, true));
}

Socket OpenDatagramSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        FailErrno();
        return kInvalidSocket;
    }
    return Publish(NewRecord(fd, false));
}

int CloseSocket(Socket s) {
    std::shared_ptr<SocketRecord> rec;
    if (s <= UINT32_MAX) rec = handles::Close<SocketRecord>(static_cast<handles::Handle>(s), handles::Kind::Socket);
    if (!rec) return Fail(kErrNotSocket);
    std::shared_ptr<EventState> ev;
    {
        std::lock_guard guard(rec->lock);
        rec->closed = true;
        ev = std::move(rec->event);
        rec->mask = rec->recorded = 0;
    }
    if (ev) {
        ev->Remove(rec.get());
        ev->Wake();  // a waiter polling this descriptor lets go of it
    }
    return 0;
}

int SetNonBlocking(Socket s, bool nonBlocking) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    const int flags = ::fcntl(rec->fd, F_GETFL);
    if (flags < 0 ||
        ::fcntl(rec->fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0)
        return FailErrno();
    std::lock_guard guard(rec->lock);
    rec->nonBlocking = nonBlocking;
    return 0;
}

int Bind(Socket s, const IPv4Endpoint& local) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    if (rec->stream) {
        // Connections in TIME_WAIT do not keep a port from being bound again,
        // as with Windows Sockets; a socket that listens there still does.
        const int on = 1;
        ::setsockopt(rec->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in sa = ToSockaddr(local);
    if (::bind(rec->fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return FailErrno();
    return 0;
}

int Connect(Socket s, const IPv4Endpoint& remote) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    const sockaddr_in sa = ToSockaddr(remote);
    int rc;
    do {
        rc = ::connect(rec->fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (rc != 0 && errno == EINTR && !rec->nonBlocking);
    const int err = rc == 0 ? 0 : errno;
    std::shared_ptr<EventState> wake;
    {
        std::lock_guard guard(rec->lock);
        if (rc == 0) {
            rec->state = StreamState::Connected;
            wake = Reenable(*rec, kEventRead | kEventWrite | kEventClose);
        } else if (err == EINPROGRESS || err == EINTR) {
            rec->state = StreamState::Connecting;
            wake = Reenable(*rec, kEventConnect);
        }
    }
    WakeIf(wake);
    if (rc != 0) return Fail(SocketErrorFromErrno(err == EINTR ? EINPROGRESS : err));
    return 0;
}

int Listen(Socket s, int backlog) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    if (::listen(rec->fd, backlog) != 0) return FailErrno();
    std::shared_ptr<EventState> wake;
    {
        std::lock_guard guard(rec->lock);
        rec->state = StreamState::Listening;
        wake = Reenable(*rec, kEventAccept);
    }
    WakeIf(wake);
    return 0;
}

Socket Accept(Socket s, IPv4Endpoint* remote) {
    auto rec = FindSocket(s);
    if (!rec) return kInvalidSocket;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    bool nonBlocking;
    {
        std::lock_guard guard(rec->lock);
        nonBlocking = rec->nonBlocking;
    }
    int fd;
    do {
        fd = ::accept4(rec->fd, reinterpret_cast<sockaddr*>(&sa), &len,
                       SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
    } while (fd < 0 && errno == EINTR);
    const int err = errno;
    std::shared_ptr<EventState> wake, inherited;
    uint32_t inheritedMask = 0;
    {
        std::lock_guard guard(rec->lock);
        wake = Reenable(*rec, kEventAccept);
        inherited = rec->event;
        inheritedMask = rec->mask;
    }
    WakeIf(wake);
    if (fd < 0) {
        Fail(SocketErrorFromErrno(err));
        return kInvalidSocket;
    }
    auto child = NewRecord(fd, true);
    child->nonBlocking = nonBlocking;
    child->state = StreamState::Connected;
    // Like Windows Sockets, the new socket keeps the listener's selection.
    const bool selected = inherited && inheritedMask;
    if (selected) {
        child->event = inherited;
        child->mask = inheritedMask;
        child->enabled = kEventRead | kEventWrite | kEventClose;
        inherited->Add(child);
    }
    const Socket handle = Publish(child);
    if (handle == kInvalidSocket) {
        if (selected) inherited->Remove(child.get());
        return kInvalidSocket;
    }
    if (remote) *remote = FromSockaddr(sa);
    return handle;
}

namespace {

// One receive; *left becomes the count of bytes still waiting, or -1 when
// the kernel did not say.
ssize_t ReceiveCounting(const SocketRecord& rec, void* buffer, size_t length, int* left) {
    *left = -1;
    if (!rec.inq) return ::recv(rec.fd, buffer, length, 0);
    iovec io{buffer, length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(rec.fd, &msg, 0);
    if (n < 0) return n;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == IPPROTO_TCP && c->cmsg_type == TCP_CM_INQ && c->cmsg_len >= CMSG_LEN(sizeof(int)))
            std::memcpy(left, CMSG_DATA(c), sizeof(int));
    return n;
}

}  // namespace

long Receive(Socket s, void* buffer, size_t length, ReadEvent after) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    ssize_t n;
    int left;
    do {
        n = ReceiveCounting(*rec, buffer, length, &left);
    } while (n < 0 && errno == EINTR);
    const int err = errno;
    if (n > 0 && static_cast<size_t>(n) == length && after == ReadEvent::LeaveWhileBytesWait) {
        if (left < 0 && ::ioctl(rec->fd, FIONREAD, &left) != 0) left = 0;
        if (left > 0) return static_cast<long>(n);
    }
    std::shared_ptr<EventState> wake;
    {
        std::lock_guard guard(rec->lock);
        wake = Reenable(*rec, kEventRead);
    }
    WakeIf(wake);
    if (n < 0) return Fail(SocketErrorFromErrno(err, rec->transferContext()));
    return static_cast<long>(n);
}

long Send(Socket s, const void* bytes, size_t length) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    ssize_t n;
    do {
        n = ::send(rec->fd, bytes, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<long>(n);
    const int err = errno;
    std::shared_ptr<EventState> wake;
    bool sendShut;
    {
        std::lock_guard guard(rec->lock);
        sendShut = rec->sendShut;
        if (err == EAGAIN || err == EWOULDBLOCK) wake = Reenable(*rec, kEventWrite);
    }
    WakeIf(wake);
    if (err == EPIPE && sendShut) return Fail(kErrShutDown);
    return Fail(SocketErrorFromErrno(err, rec->transferContext()));
}

int ShutdownSocket(Socket s, Shutdown how) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    const int posix = how == Shutdown::Receive ? SHUT_RD : how == Shutdown::Send ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(rec->fd, posix) != 0) return FailErrno();
    std::lock_guard guard(rec->lock);
    if (how != Shutdown::Receive) rec->sendShut = true;
    return 0;
}

int PeerName(Socket s, IPv4Endpoint* remote) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(rec->fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
    if (remote) *remote = FromSockaddr(sa);
    return 0;
}

int LocalName(Socket s, IPv4Endpoint* local) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(rec->fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
    if (local) *local = FromSockaddr(sa);
    return 0;
}

long PendingBytes(Socket s) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    int n = 0;
    if (::ioctl(rec->fd, FIONREAD, &n) != 0) return FailErrno();
    return n;
}

size_t OpenSocketCount() { return handles::OpenCount(handles::Kind::Socket); }

uint32_t ParseIPv4(const char* text) {
    if (!text) return kNoAddress;
    return ::inet_addr(text);
}

std::string FormatIPv4(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

int ResolveIPv4(const char* name, uint32_t* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(name ? name : "", nullptr, &hints, &found);
    if (rc != 0) {
        switch (rc) {
            case EAI_NONAME: return kErrHostNotFound;
            case EAI_AGAIN: return kErrTryAgain;
#ifdef EAI_NODATA
            case EAI_NODATA: return kErrNoData;
#endif
#ifdef EAI_ADDRFAMILY
            case EAI_ADDRFAMILY: return kErrNoData;
#endif
            case EAI_MEMORY: return kErrNotEnoughMemory;
            case EAI_SYSTEM: return SocketErrorFromErrno(errno);
            default: return kErrNoRecovery;
        }
    }
    int result = kErrNoData;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            *address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            result = 0;
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace platform::net
