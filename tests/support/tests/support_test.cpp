// The shared test helpers themselves: child verdicts, the isolation they
// promise, test namespaces, and shell commands' output and status.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "rbtest/child_process.h"
#include "rbtest/rbhost_command.h"
#include "rbtest/netns.h"
#include "rbtest/run_command.h"

namespace {

// The names of the interfaces the calling thread's namespace has, and whether each is up.
std::set<std::string> Interfaces(bool upOnly) {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return names;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (!upOnly || (a->ifa_flags & IFF_UP)) names.insert(a->ifa_name);
    ::freeifaddrs(list);
    return names;
}

TEST(ChildProcess, VerdictIsTheChecksExitStatus) {
    const struct {
        std::function<int()> check;
        int status;
    } cases[] = {
        {[] { return 0; }, 0},
        {[] { return 3; }, 3},
        {[]() -> int { throw std::runtime_error("x"); }, rbtest::kChildThrew},
        {[]() -> int { ::_exit(9); }, 9},
        {[]() -> int { std::abort(); }, -1},
    };
    for (const auto& c : cases) {
        const rbtest::Verdict v = rbtest::RunInChild(c.check);
        EXPECT_EQ(v.status, c.status);
        EXPECT_TRUE(v.isolated()) << v.why;
    }
    const rbtest::Verdict own = rbtest::RunInChild([] { return rbtest::kCannotIsolate; });
    EXPECT_FALSE(own.isolated());
}

TEST(ChildProcess, FreshNetworkHasOnlyItsLoopback) {
    const std::set<std::string> mine = Interfaces(false);
    for (bool up : {true, false}) {
        const rbtest::Verdict v = rbtest::RunInChild(
            [up] {
                if (Interfaces(false) != std::set<std::string>{"lo"}) return 1;
                return Interfaces(true).count("lo") == (up ? 1u : 0u) ? 0 : 2;
            },
            {.network = true, .loopbackUp = up});
        ASSERT_TRUE(v.exited());
        if (!v.isolated()) GTEST_SKIP() << v.why;
        EXPECT_EQ(v.status, 0) << "1 other interfaces, 2 loopback state; up=" << up;
    }
    EXPECT_EQ(Interfaces(false), mine);  // the test process is where it was
}

// A process that isolates itself (here a plain child) ends up as RunInChild's children do.
TEST(ChildProcess, IsolateThisProcessLeavesOnlyTheLoopback) {
    const rbtest::Verdict v = rbtest::RunInChild([] {
        if (!rbtest::IsolateThisProcess({.network = true, .loopbackUp = false, .mounts = true}).empty())
            return rbtest::kCannotIsolate;
        if (Interfaces(false) != std::set<std::string>{"lo"}) return 1;
        return Interfaces(true).empty() ? 0 : 2;
    });
    ASSERT_TRUE(v.exited());
    if (!v.isolated()) GTEST_SKIP() << v.why;
    EXPECT_EQ(v.status, 0) << "1 other interfaces, 2 the loopback is up";
}

TEST(ChildProcess, PrivateMountsStayInTheChild) {
    char path[] = "/tmp/rbtest-mount-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const rbtest::Verdict v = rbtest::RunInChild(
        [&] {
            if (::mount("/proc/self/cmdline", path, nullptr, MS_BIND, nullptr) != 0) return rbtest::kCannotIsolate;
            std::ifstream in(path);
            return std::string(std::istreambuf_iterator<char>(in), {}).empty() ? 1 : 0;
        },
        {.mounts = true});
    std::ifstream after(path);
    const bool emptyHere = std::string(std::istreambuf_iterator<char>(after), {}).empty();
    ::unlink(path);
    ASSERT_TRUE(v.exited());
    if (!v.isolated()) GTEST_SKIP() << v.why;
    EXPECT_EQ(v.status, 0) << "the bind mount did not take in the child";
    EXPECT_TRUE(emptyHere) << "the child's mount reached the test process";
}

TEST(Netns, FreshNamespaceRunsTheBodyThere) {
    const std::set<std::string> mine = Interfaces(false);
    std::set<std::string> inside;
    const std::string why = rbtest::InFreshNetns([&] { inside = Interfaces(true); });
    if (!why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(inside, std::set<std::string>{"lo"});

    std::string whyNot;
    auto ns = rbtest::Netns::Make(&whyNot);
    ASSERT_TRUE(ns) << whyNot;
    {
        rbtest::InNetns in(ns->fd());
        ASSERT_TRUE(in.ok());
        EXPECT_EQ(Interfaces(true), std::set<std::string>{"lo"});
    }
    EXPECT_EQ(Interfaces(false), mine) << "still inside after InNetns ended";
}

TEST(RunCommand, OutputToTheEndAndTheExitStatus) {
    const struct {
        const char* command;
        std::string out;
        int status;
    } cases[] = {
        {"printf 'a\\nb\\n'", "a\nb\n", 0},
        {"echo out; echo err >&2; exit 4", "out\n", 4},  // standard error is not read
        {"echo both 2>&1 >&2", "both\n", 0},
        {"kill -9 $$", "", -1},
        {"head -c 200000 /dev/zero", std::string(200000, '\0'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const rbtest::CommandResult r = rbtest::RunCommand(c.command);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(rbtest::CommandOutput(c.command), c.out);
    }
    EXPECT_EQ(rbtest::CommandLine("printf 'one\\n\\n'"), "one");
    EXPECT_EQ(rbtest::CommandLine("printf ' two '"), " two ");
}

TEST(InspectListing, RbhostFailuresGiveNothing) {
    EXPECT_TRUE(rbtest::InspectedRegistrations("NoSuchPluginAnywhere").empty());
    const rbtest::CommandResult r = rbtest::RunRbhost("inspect NoSuchPluginAnywhere", true);
    EXPECT_EQ(r.status, 2) << r.out;
}

}  // namespace
