// A name that cannot be resolved, looked up where no query can leave the
// machine: a child process in its own mount and network namespaces, whose
// resolver is the (down) loopback.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "rbtest/child_process.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// In the child's own mounts: the resolver asks the loopback only.
bool PointResolverAtLoopback() {
    char path[] = "/tmp/tide-resolv-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return false;
    const char text[] = "nameserver 127.0.0.1\n";
    const bool ok = ::write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
    ::close(fd);
    const bool bound = ok && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);
    return bound;
}

// Runs in the child; the exit status is the verdict.
int Child() {
    if (!PointResolverAtLoopback()) return rbtest::kCannotIsolate;
    Value ep = NewEndpoint();
    std::thread([] {}).join();  // a sanitizer's helper thread starts with the first thread
    const size_t threads = ThreadCount();
    Set(ep, "Address", Value::Text("no-such-host.invalid"));
    Set(ep, "Port", Value::Integer(80));
    if (Call(ep, "Connect").asBoolean()) return 1;
    if (ThreadCount() != threads) return 2;  // no peer thread remains
    Poll();
    if (EventsOf(ep) != std::vector<std::string>{"Open", "Error(-3150)"}) return 3;
    return 0;
}

}  // namespace

TEST(TCPEndpoint, UnresolvableNameIsBadAddress) {
    const rbtest::Verdict v = rbtest::RunInChild(Child, {.network = true, .loopbackUp = false, .mounts = true});
    ASSERT_TRUE(v.exited()) << "the child did not exit";
    if (!v.isolated())
        GTEST_SKIP() << v.why << ": the unresolvable-name case needs a private mount and network namespace "
                                 "so that its lookup cannot leave the machine";
    EXPECT_EQ(v.status, 0) << "1 Connect returned true, 2 a thread remained, 3 wrong events";
}
