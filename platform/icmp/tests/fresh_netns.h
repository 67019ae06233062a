// Test helper: run code on a thread of its own inside a new network namespace
// with its loopback up, so pings never reach the machine's real network.
// Sockets made there stay in that namespace when used from other threads.
#pragma once
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace icmptest {

inline bool BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    ::close(fd);
    return ok;
}

// Writes a sysctl of the calling thread's network namespace.
inline bool WriteNetSysctl(const char* name, const std::string& value) {
    const std::string path = std::string("/proc/sys/net/") + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    ::close(fd);
    return ok;
}

// Runs body() in the new namespace; an empty result means it ran, otherwise
// the reason the namespace could not be made.
template <class Body>
std::string InFreshNetns(Body&& body) {
    std::string why;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            why = std::string("cannot make a network namespace: ") + std::strerror(errno);
            return;
        }
        if (!BringLoopbackUp()) {
            why = "cannot bring up loopback in the test namespace";
            return;
        }
        body();
    });
    worker.join();
    return why;
}

}  // namespace icmptest
