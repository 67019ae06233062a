// Network namespaces made by the tests themselves, in this process, so that
// broadcast, multicast, unanswered pings and would-block sends never touch
// the machine's real interfaces. A namespace is a file descriptor; sockets
// made while the calling thread is inside one stay there, whichever thread
// uses them later. Needs CAP_SYS_ADMIN; callers skip with the reason given
// when a namespace cannot be made. (For a whole check in a child process,
// see child_process.h.)
#pragma once
#include <memory>
#include <string>
#include <thread>

namespace rbtest {

// Sets IFF_UP on "lo" of the calling thread's network namespace.
bool BringLoopbackUp();

// Writes /proc/sys/net/<name> of the calling thread's network namespace.
bool WriteNetSysctl(const char* name, const std::string& value);

// Runs a shell command (output discarded) in the calling thread's namespaces.
bool Sh(const std::string& command);

// The calling thread's network namespace, as a new descriptor (or -1).
int OpenOwnNetns();

// The calling thread is inside the namespace `fd` while this lives.
class InNetns {
public:
    explicit InNetns(int fd);
    ~InNetns();
    InNetns(const InNetns&) = delete;
    InNetns& operator=(const InNetns&) = delete;
    bool ok() const { return ok_; }

private:
    int saved_;
    bool ok_ = false;
};

// A network namespace with its loopback up, kept open by a descriptor.
class Netns {
public:
    // A new namespace; null and *why on failure. The calling thread stays where it was.
    static std::unique_ptr<Netns> Make(std::string* why);
    ~Netns();
    Netns(const Netns&) = delete;
    Netns& operator=(const Netns&) = delete;

    int fd() const { return fd_; }
    // A path `ip ... netns` accepts for this namespace.
    std::string Path() const;
    // Runs shell commands inside this namespace.
    bool Run(const std::string& command) const;

private:
    explicit Netns(int fd) : fd_(fd) {}
    int fd_;
};

// Two namespaces joined by a veth pair (needs `ip`): "va" with 10.77.0.1/24
// in a and "vb" with 10.77.0.2/24 in b, each with a default route over its end.
struct NetnsPair {
    std::unique_ptr<Netns> a, b;
    static constexpr const char* kAddressA = "10.77.0.1";
    static constexpr const char* kAddressB = "10.77.0.2";
    static constexpr const char* kSubnetBroadcast = "10.77.0.255";

    static std::unique_ptr<NetnsPair> Make(std::string* why);
};

// Runs body() on a thread of its own inside a new network namespace with its
// loopback up. An empty result means it ran; otherwise the reason the
// namespace could not be made (body did not run).
template <class Body>
std::string InFreshNetns(Body&& body) {
    std::string why;
    std::thread worker([&] {
        std::unique_ptr<Netns> ns = Netns::Make(&why);
        InNetns in(ns ? ns->fd() : -1);
        if (!ns) return;
        if (!in.ok()) {
            why = "cannot enter the test namespace";
            return;
        }
        body();
    });
    worker.join();
    return why;
}

}  // namespace rbtest
