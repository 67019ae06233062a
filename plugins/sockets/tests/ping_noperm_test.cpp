// A ping whose process may open neither a raw ICMP socket nor the kernel's
// ICMP datagram socket reports Error and never pings. Runs in a child
// process with its own network namespace, CAP_NET_RAW dropped and ICMP
// datagram sockets allowed to no group.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>

#include <cstdio>

#include "rbtest/child_process.h"
#include "rbtest/netns.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

// In the child's own network namespace: no group may open ICMP datagram
// sockets, and CAP_NET_RAW is gone.
bool Restrict() {
    rbtest::WriteNetSysctl("ipv4/ping_group_range", "1 0\n");
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << CAP_NET_RAW;
    data[0].effective &= ~bit;
    data[0].permitted &= ~bit;
    data[0].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

int Child() {
    if (!Restrict()) return rbtest::kCannotIsolate;
    Value p = Rt().newObject("LogPing");
    if (EventsOf(p) != std::vector<std::string>{"Open"}) return 1;
    const int32_t code = Get(p, "LastErrorCode").asInteger();
    if (code != -1) return 2;  // access denied has no code of its own
    Set(p, "Target", Value::Text("127.0.0.1"));
    Set(p, "Count", Value::Integer(2));
    Call(p, "Start");
    for (int i = 0; i < 20; ++i) Poll();
    if (EventsOf(p) != std::vector<std::string>{"Open", "Error(-1)"}) return 3;
    return 0;
}

}  // namespace

TEST(ICMPPing, NoSocketMeansErrorAndNoRun) {
    const rbtest::Verdict v = rbtest::RunInChild(Child, {.network = true, .loopbackUp = false});
    ASSERT_TRUE(v.exited()) << "the child did not exit";
    if (!v.isolated()) GTEST_SKIP() << v.why << ": cannot make a process here that may open no ICMP socket";
    EXPECT_EQ(v.status, 0) << "1 wrong events at construction, 2 wrong LastErrorCode, 3 the ping ran";
}
