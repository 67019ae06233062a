// Test network namespaces: made with unshare, entered with setns.
#include "rbtest/netns.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rbtest {

bool BringLoopbackUp() {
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

bool WriteNetSysctl(const char* name, const std::string& value) {
    const std::string path = std::string("/proc/sys/net/") + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    ::close(fd);
    return ok;
}

bool Sh(const std::string& command) { return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0; }

int OpenOwnNetns() { return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC); }

InNetns::InNetns(int fd) : saved_(OpenOwnNetns()) { ok_ = saved_ >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0; }

InNetns::~InNetns() {
    if (saved_ < 0) return;
    if (ok_) ::setns(saved_, CLONE_NEWNET);
    ::close(saved_);
}

std::unique_ptr<Netns> Netns::Make(std::string* why) {
    const int saved = OpenOwnNetns();
    if (saved < 0) {
        *why = "cannot read this thread's network namespace";
        return nullptr;
    }
    std::unique_ptr<Netns> made;
    if (::unshare(CLONE_NEWNET) != 0) {
        *why = std::string("cannot make a network namespace: ") + std::strerror(errno) +
               " (needs CAP_SYS_ADMIN, e.g. root)";
    } else {
        const int fd = OpenOwnNetns();
        if (fd >= 0 && BringLoopbackUp()) made.reset(new Netns(fd));
        else *why = "cannot bring up the loopback in a test namespace";
        if (!made && fd >= 0) ::close(fd);
        ::setns(saved, CLONE_NEWNET);
    }
    ::close(saved);
    return made;
}

Netns::~Netns() { ::close(fd_); }

std::string Netns::Path() const { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_); }

bool Netns::Run(const std::string& command) const {
    InNetns in(fd_);
    return in.ok() && Sh(command);
}

std::unique_ptr<NetnsPair> NetnsPair::Make(std::string* why) {
    auto p = std::make_unique<NetnsPair>();
    p->a = Netns::Make(why);
    if (p->a) p->b = Netns::Make(why);
    if (!p->a || !p->b) return nullptr;
    const bool ok = p->a->Run("ip link add va type veth peer name vb netns " + p->b->Path()) &&
                    p->a->Run("ip addr add 10.77.0.1/24 dev va && ip link set va up && ip route add default dev va") &&
                    p->b->Run("ip addr add 10.77.0.2/24 dev vb && ip link set vb up && ip route add default dev vb");
    if (!ok) {
        *why = "cannot join two test namespaces with a veth pair (is `ip` installed?)";
        return nullptr;
    }
    // A link set up is not yet carrying: until the kernel activates its queue
    // (up to a second later, longer on a busy machine) datagrams sent on it
    // are dropped without a word. Wait until both ends are UP with a real queue.
    const auto carrying = [](const std::string& dev) {
        return "ip -o link show dev " + dev + " | grep 'state UP' | grep -qv 'qdisc noop'";
    };
    for (int tries = 0; tries < 100; ++tries) {
        if (p->a->Run(carrying("va")) && p->b->Run(carrying("vb")))
            return p;
        ::usleep(50 * 1000);
    }
    *why = "the veth pair between the test namespaces never came up";
    return nullptr;
}

}  // namespace rbtest
