#include "platform/net/datagrams.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/socket_errors.h"
#include "socket_record.h"

namespace platform::net {
namespace {

using detail::Fail;
using detail::FindSocket;

int FailErrno() { return Fail(SocketErrorFromErrno(errno)); }

// Windows level and option to the POSIX pair; false for options not served.
bool PosixOption(int level, int option, int* posixLevel, int* posixOption) {
    if (level == kLevelSocket) {
        *posixLevel = SOL_SOCKET;
        if (option == kOptionDontRoute) *posixOption = SO_DONTROUTE;
        else if (option == kOptionBroadcast) *posixOption = SO_BROADCAST;
        else return false;
        return true;
    }
    if (level == kLevelIP) {
        *posixLevel = IPPROTO_IP;
        switch (option) {
            case kOptionMulticastTTL: *posixOption = IP_MULTICAST_TTL; return true;
            case kOptionMulticastLoop: *posixOption = IP_MULTICAST_LOOP; return true;
            case kOptionAddMembership: *posixOption = IP_ADD_MEMBERSHIP; return true;
            case kOptionDropMembership: *posixOption = IP_DROP_MEMBERSHIP; return true;
            default: return false;
        }
    }
    return false;
}

bool IsMembership(int level, int option) {
    return level == kLevelIP && (option == kOptionAddMembership || option == kOptionDropMembership);
}

sockaddr_in ToSockaddr(const IPv4Endpoint& e) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = e.port;
    sa.sin_addr.s_addr = e.address;
    return sa;
}

}  // namespace

long SendTo(Socket s, const void* bytes, size_t length, const IPv4Endpoint& to) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    const sockaddr_in sa = ToSockaddr(to);
    ssize_t n;
    do {
        n = ::sendto(rec->fd, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(SocketErrorFromErrno(errno, rec->transferContext()));
    return static_cast<long>(n);
}

long ReceiveFrom(Socket s, void* buffer, size_t length, IPv4Endpoint* from) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n;
    do {
        n = ::recvfrom(rec->fd, buffer, length, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(SocketErrorFromErrno(errno, rec->transferContext()));
    if (from) *from = {sa.sin_addr.s_addr, sa.sin_port};
    return static_cast<long>(n);
}

long ReceiveBatch(Socket s, DatagramSlot* slots, size_t count) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    constexpr size_t kMost = 64;
    count = count < kMost ? count : kMost;
    mmsghdr messages[kMost];
    iovec areas[kMost];
    sockaddr_in senders[kMost];
    std::memset(messages, 0, sizeof(mmsghdr) * count);
    for (size_t i = 0; i < count; ++i) {
        areas[i] = {slots[i].buffer, slots[i].room};
        messages[i].msg_hdr.msg_iov = &areas[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof senders[i];
    }
    int n;
    do {
        n = ::recvmmsg(rec->fd, messages, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(SocketErrorFromErrno(errno, rec->transferContext()));
    for (int i = 0; i < n; ++i) {
        slots[i].length = messages[i].msg_len;
        slots[i].from = {senders[i].sin_addr.s_addr, senders[i].sin_port};
    }
    return n;
}

ReadableSet::ReadableSet() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

ReadableSet::~ReadableSet() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReadableSet::Add(Socket s, void* tag) {
    auto rec = FindSocket(s);
    if (!rec || fd_ < 0) return false;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = tag;
    return ::epoll_ctl(fd_, EPOLL_CTL_ADD, rec->fd, &e) == 0;
}

void ReadableSet::Remove(Socket s) {
    auto rec = FindSocket(s);
    if (rec && fd_ >= 0) ::epoll_ctl(fd_, EPOLL_CTL_DEL, rec->fd, nullptr);
}

int ReadableSet::Ready(void** tags, int room) {
    if (fd_ < 0) return -1;
    constexpr int kMost = 64;
    epoll_event events[kMost];
    room = room < kMost ? room : kMost;
    int n;
    do {
        n = ::epoll_wait(fd_, events, room, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    for (int i = 0; i < n; ++i) tags[i] = events[i].data.ptr;
    return n;
}

int SetSocketOption(Socket s, int level, int option, const void* value, size_t length) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    int posixLevel = 0, posixOption = 0;
    if (!PosixOption(level, option, &posixLevel, &posixOption)) return Fail(kErrNoProtocolOption);
    if (!value) return Fail(kErrBadAddressArgument);
    if (IsMembership(level, option)) {
        if (length < sizeof(MulticastRequest)) return Fail(kErrBadAddressArgument);
        const auto* r = static_cast<const MulticastRequest*>(value);
        ip_mreq m{};
        m.imr_multiaddr.s_addr = r->group;
        m.imr_interface.s_addr = r->interfaceAddress;
        if (::setsockopt(rec->fd, posixLevel, posixOption, &m, sizeof m) != 0) return FailErrno();
        return 0;
    }
    if (length == 0) return Fail(kErrBadAddressArgument);
    if (::setsockopt(rec->fd, posixLevel, posixOption, value, static_cast<socklen_t>(length)) != 0)
        return FailErrno();
    return 0;
}

int GetSocketOption(Socket s, int level, int option, void* value, size_t* length) {
    auto rec = FindSocket(s);
    if (!rec) return kSocketError;
    int posixLevel = 0, posixOption = 0;
    if (!PosixOption(level, option, &posixLevel, &posixOption) || IsMembership(level, option))
        return Fail(kErrNoProtocolOption);
    if (!value || !length || *length == 0) return Fail(kErrBadAddressArgument);
    socklen_t len = static_cast<socklen_t>(*length);
    if (::getsockopt(rec->fd, posixLevel, posixOption, value, &len) != 0) return FailErrno();
    *length = len;
    return 0;
}

int ReverseResolveIPv4(uint32_t address, std::string* name) {
    in_addr a{};
    a.s_addr = address;
    hostent entry{};
    hostent* found = nullptr;
    int herr = 0;
    std::vector<char> work(1024);
    for (;;) {
        const int rc = ::gethostbyaddr_r(&a, sizeof a, AF_INET, &entry, work.data(), work.size(), &found, &herr);
        if (rc == ERANGE && work.size() < (1u << 20)) {
            work.resize(work.size() * 2);
            continue;
        }
        break;
    }
    if (found && found->h_name) {
        if (name) *name = found->h_name;
        return 0;
    }
    switch (herr) {
        case TRY_AGAIN: return kErrTryAgain;
        case NO_RECOVERY: return kErrNoRecovery;
        case NO_DATA: return kErrNoData;
        default: return kErrHostNotFound;
    }
}

}  // namespace platform::net
