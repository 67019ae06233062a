#include "platform/icmp/echo_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/net/socket_errors.h"

namespace platform::icmp {
namespace {

using net::SocketErrorFromErrno;

constexpr size_t kIpv4MinHeader = 20;

// A bound, non-blocking socket of one kind, or -1 with *error set.
int OpenKind(SocketKind kind, int32_t* error) {
    const int type = kind == SocketKind::Raw ? SOCK_RAW : SOCK_DGRAM;
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        *error = SocketErrorFromErrno(errno);
        return -1;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        *error = SocketErrorFromErrno(errno);
        ::close(fd);
        return -1;
    }
    *error = 0;
    return fd;
}

// A datagram socket's identifier is the port the kernel bound it to.
uint16_t BoundIdentifier(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

}  // namespace

EchoSocket::EchoSocket(EchoSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_), kernelIdentifier_(other.kernelIdentifier_) {}

EchoSocket& EchoSocket::operator=(EchoSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
        kernelIdentifier_ = other.kernelIdentifier_;
    }
    return *this;
}

EchoSocket::~EchoSocket() { Close(); }

void EchoSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

EchoSocket EchoSocket::Open(int32_t* error, OpenChoice choice) {
    int32_t lastError = net::kErrSystemCallFailure;
    EchoSocket s;
    if (choice != OpenChoice::DatagramOnly) {
        s.fd_ = OpenKind(SocketKind::Raw, &lastError);
        s.kind_ = SocketKind::Raw;
    }
    if (s.fd_ < 0 && choice != OpenChoice::RawOnly) {
        s.fd_ = OpenKind(SocketKind::Datagram, &lastError);
        s.kind_ = SocketKind::Datagram;
        if (s.fd_ >= 0) s.kernelIdentifier_ = BoundIdentifier(s.fd_);
    }
    if (error) *error = s.fd_ >= 0 ? 0 : lastError;
    return s;
}

uint16_t EchoSocket::replyIdentifier(uint16_t requested) const {
    return kind_ == SocketKind::Datagram ? kernelIdentifier_ : requested;
}

int32_t EchoSocket::Send(std::span<const uint8_t> message, uint32_t target) {
    if (fd_ < 0) return net::kErrNotSocket;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;
    const ssize_t n = ::sendto(fd_, message.data(), message.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) return SocketErrorFromErrno(errno);
    return 0;
}

Received EchoSocket::Receive() {
    Received r;
    if (fd_ < 0) {
        r.outcome = Received::Outcome::Failed;
        r.error = net::kErrNotSocket;
        return r;
    }
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(fd_, r.buffer.data(), r.buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                r.outcome = Received::Outcome::WouldBlock;
            } else {
                r.outcome = Received::Outcome::Failed;
                r.error = SocketErrorFromErrno(errno);
            }
            return r;
        }
        const size_t got = static_cast<size_t>(n);
        size_t header = 0;
        if (kind_ == SocketKind::Raw) {
            // A raw socket hands over the IP header too.
            if (got < kIpv4MinHeader) continue;
            header = 4u * (r.buffer[0] & 0x0F);
            if (header < kIpv4MinHeader || header > got) continue;
        }
        r.outcome = Received::Outcome::Message;
        r.from = from.sin_addr.s_addr;
        r.offset = header;
        r.length = got - header;
        return r;
    }
}

}  // namespace platform::icmp
