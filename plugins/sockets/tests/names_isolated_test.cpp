// Names that cannot be resolved. The whole process runs in its own mount and
// network namespaces, set up before anything else starts: its resolver
// configuration names 127.0.0.1 and its loopback is down, so no query can
// leave the machine. Without such namespaces every test here is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <string>

#include "rbtest/child_process.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

std::string gIsolationFailure = "not tried";

bool WriteResolverConfig() {
    char path[] = "/tmp/tidewire-resolv-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return false;
    const char text[] = "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
    const bool written = ::write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
    ::close(fd);
    const bool bound = written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);
    return bound;
}

void Isolate() {
    gIsolationFailure = rbtest::IsolateThisProcess({.network = true, .loopbackUp = false, .mounts = true});
    if (gIsolationFailure.empty() && !WriteResolverConfig())
        gIsolationFailure = "cannot point the resolver at the loopback";
}

std::string SkipReason() {
    return gIsolationFailure + ": unresolvable names are looked up only where no query can leave the machine";
}

}  // namespace

TEST(UnresolvableNames, DomainNameToAddressGivesNil) {
    if (!gIsolationFailure.empty()) GTEST_SKIP() << SkipReason();
    for (Value name : {Value::Text("no-such-host.invalid"), Value::Text(""), Value()})
        EXPECT_TRUE(IsNilString(Global("DomainNameToAddressZPX", {name})));
    EXPECT_EQ(Bytes(Global("DomainNameToAddressZPX", {Value::Text("localhost")})), "127.0.0.1");
}

TEST(UnresolvableNames, AddressToDomainNameGivesNil) {
    if (!gIsolationFailure.empty()) GTEST_SKIP() << SkipReason();
    for (Value address : {Value::Text("192.0.2.77"), Value::Text("not an address"), Value()})
        EXPECT_TRUE(IsNilString(Global("AddressToDomainNameZPX", {address})));
}

TEST(UnresolvableNames, UDPWriteReportsBadAddress) {
    if (!gIsolationFailure.empty()) GTEST_SKIP() << SkipReason();
    Value ep = NewUDP();
    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    Call(ep, "Write", {NewDatagram("lost", "no-such-host.invalid", 9)});
    EXPECT_EQ(Get(ep, "LastErrorCode").asInteger(), -3150);
    Poll();
    Poll();
    EXPECT_EQ(EventsOf(ep), (std::vector<std::string>{"Open", "Bound", "Error(-3150)"}));
}

TEST(UnresolvableNames, PingStartReportsBadAddressAndDoesNotRun) {
    if (!gIsolationFailure.empty()) GTEST_SKIP() << SkipReason();
    Value p = Rt().newObject("LogPing");
    Set(p, "Target", Value::Text("no-such-host.invalid"));
    Set(p, "Count", Value::Integer(2));
    Call(p, "Start");
    for (int i = 0; i < 5; ++i) Poll();
    if (Count(EventsOf(p), "Error(-1)") == 1) GTEST_SKIP() << "no ICMP socket can be opened here";
    EXPECT_EQ(EventsOf(p), (std::vector<std::string>{"Open", "Error(-3150)"}));
    EXPECT_EQ(Get(p, "LastErrorCode").asInteger(), -3150);
}

int main(int argc, char** argv) {
    Isolate();  // before any thread exists
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
