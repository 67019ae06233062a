// Network namespaces made by the tests, so that broadcast, multicast,
// unanswered pings and would-block sends never touch the machine's real
// interfaces. A namespace is a file descriptor; sockets made while the
// calling thread is inside one stay there. Needs CAP_SYS_ADMIN and `ip`;
// callers skip with the reason when a namespace cannot be made.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace sockettest {

inline int OpenOwnNetns() { return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC); }

// The calling thread is inside `fd` while this lives.
class InNetns {
public:
    explicit InNetns(int fd) : saved_(OpenOwnNetns()) { ok_ = saved_ >= 0 && ::setns(fd, CLONE_NEWNET) == 0; }
    ~InNetns() {
        if (saved_ >= 0) {
            ::setns(saved_, CLONE_NEWNET);
            ::close(saved_);
        }
    }
    InNetns(const InNetns&) = delete;
    InNetns& operator=(const InNetns&) = delete;
    bool ok() const { return ok_; }

private:
    int saved_;
    bool ok_ = false;
};

// Runs a shell command in the calling thread's namespace.
inline bool Sh(const std::string& command) {
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

class Netns {
public:
    // A new namespace with its loopback up; null and *why on failure.
    static std::unique_ptr<Netns> Make(std::string* why) {
        const int saved = OpenOwnNetns();
        if (saved < 0) {
            *why = "cannot read this thread's network namespace";
            return nullptr;
        }
        std::unique_ptr<Netns> made;
        if (::unshare(CLONE_NEWNET) != 0) {
            *why = std::string("cannot make a network namespace: ") + std::strerror(errno);
        } else {
            const int fd = OpenOwnNetns();
            if (fd >= 0 && Sh("ip link set lo up")) made.reset(new Netns(fd));
            else *why = "cannot bring up loopback in a test namespace (is `ip` installed?)";
            if (!made && fd >= 0) ::close(fd);
        }
        ::setns(saved, CLONE_NEWNET);
        ::close(saved);
        return made;
    }
    ~Netns() { ::close(fd_); }
    Netns(const Netns&) = delete;
    Netns& operator=(const Netns&) = delete;

    int fd() const { return fd_; }
    // A path `ip ... netns` accepts for this namespace.
    std::string Path() const { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_); }
    // Runs shell commands inside this namespace.
    bool Run(const std::string& command) const {
        InNetns in(fd_);
        return in.ok() && Sh(command);
    }

private:
    explicit Netns(int fd) : fd_(fd) {}
    int fd_;
};

// Two namespaces joined by a veth pair: "va" with 10.77.0.1/24 in a and
// "vb" with 10.77.0.2/24 in b, each with a default route over its end.
struct NetnsPair {
    std::unique_ptr<Netns> a, b;
    static constexpr const char* kAddressA = "10.77.0.1";
    static constexpr const char* kAddressB = "10.77.0.2";
    static constexpr const char* kSubnetBroadcast = "10.77.0.255";

    static std::unique_ptr<NetnsPair> Make(std::string* why) {
        auto p = std::make_unique<NetnsPair>();
        p->a = Netns::Make(why);
        if (p->a) p->b = Netns::Make(why);
        if (!p->a || !p->b) return nullptr;
        const bool ok = p->a->Run("ip link add va type veth peer name vb netns " + p->b->Path()) &&
                        p->a->Run("ip addr add 10.77.0.1/24 dev va && ip link set va up && ip route add default dev va") &&
                        p->b->Run("ip addr add 10.77.0.2/24 dev vb && ip link set vb up && ip route add default dev vb");
        if (!ok) {
            *why = "cannot join two test namespaces with a veth pair";
            return nullptr;
        }
        return p;
    }
};

}  // namespace sockettest
