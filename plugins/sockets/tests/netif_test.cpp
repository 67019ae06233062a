// NetworkInterfaceZPX: the scan of the TCP/IP adapter keys against what
// `ip -4 addr` and `ip route` report, on this machine and inside test
// namespaces with known settings.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "rbtest/child_process.h"
#include "rbtest/netns.h"
#include "rbtest/run_command.h"
#include "socket_host.h"

using namespace sockettest;
using rbtest::InNetns;
using rbtest::Netns;
using rbtest::Sh;

namespace {

struct Expected {
    std::string name;
    std::vector<std::pair<std::string, int>> addresses;  // address, prefix length
    std::vector<std::pair<int, std::string>> gateways;   // metric, gateway
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// What `ip` says about the calling thread's namespace.
std::vector<Expected> FromIp() {
    std::vector<Expected> found;
    std::istringstream addrs(rbtest::CommandOutput("ip -4 -o addr show"));
    for (std::string line; std::getline(addrs, line);) {
        const auto w = Words(line);
        if (w.size() < 4 || w[2] != "inet" || w[1] == "lo") continue;
        const size_t slash = w[3].find('/');
        auto it = std::find_if(found.begin(), found.end(), [&](const Expected& e) { return e.name == w[1]; });
        if (it == found.end()) it = found.insert(found.end(), Expected{w[1], {}, {}});
        it->addresses.emplace_back(w[3].substr(0, slash), std::stoi(w[3].substr(slash + 1)));
    }
    std::istringstream routes(rbtest::CommandOutput("ip -4 route show default"));
    for (std::string line; std::getline(routes, line);) {
        const auto w = Words(line);
        std::string via, dev;
        int metric = 0;
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            if (w[i] == "via") via = w[i + 1];
            if (w[i] == "dev") dev = w[i + 1];
            if (w[i] == "metric") metric = std::stoi(w[i + 1]);
        }
        for (auto& e : found)
            if (e.name == dev && !via.empty()) e.gateways.emplace_back(metric, via);
    }
    for (auto& e : found)
        std::stable_sort(e.gateways.begin(), e.gateways.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

std::string FirstNameServer() {
    std::ifstream in("/etc/resolv.conf");
    for (std::string line; std::getline(in, line);) {
        const auto w = Words(line);
        in_addr a{};
        if (w.size() >= 2 && w[0] == "nameserver" && ::inet_pton(AF_INET, w[1].c_str(), &a) == 1) return w[1];
    }
    return "255.255.255.255";
}

std::string MaskOf(int prefix) {
    const uint32_t m = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
    in_addr a{htonl(m)};
    return ::inet_ntoa(a);
}

// Each string followed by its zero byte, then one more zero.
std::string MultiString(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += s + '\0';
    return out + '\0';
}

std::string BroadcastOf(const std::string& address, const std::string& mask) {
    in_addr a{}, m{};
    ::inet_pton(AF_INET, address.c_str(), &a);
    ::inet_pton(AF_INET, mask.c_str(), &m);
    in_addr b{(a.s_addr & m.s_addr) | ~m.s_addr};
    return ::inet_ntoa(b);
}

void ExpectScanMatchesIp() {
    Global("RescanNetworkInterfacesZPX");
    const auto want = FromIp();
    ASSERT_EQ(Global("NetworkInterfaceCountZPX").asInteger(), static_cast<int>(want.size()));
    const std::string dns = FirstNameServer();
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        Value n = Global("NetworkInterfaceZPX", {Value::Integer(static_cast<int>(i))});
        ASSERT_FALSE(n.isNil());
        std::vector<std::string> addresses, masks, gateways;
        for (auto& [a, p] : want[i].addresses) {
            addresses.push_back(a);
            masks.push_back(MaskOf(p));
        }
        for (auto& g : want[i].gateways) gateways.push_back(g.second);
        Value ip = Get(n, "IPAddress");
        EXPECT_EQ(Bytes(ip), MultiString(addresses));
        EXPECT_EQ(ip.asStr().encoding(), 0x0500u);
        EXPECT_EQ(Bytes(Get(n, "IPNetmask")), MultiString(masks));
        if (gateways.empty()) {
            EXPECT_TRUE(IsNilString(Get(n, "IPGatewayAddress")));
        } else {
            EXPECT_EQ(Bytes(Get(n, "IPGatewayAddress")), MultiString(gateways));
        }
        Value broadcast = Get(n, "IPBroadcastAddress");
        EXPECT_EQ(Bytes(broadcast), BroadcastOf(addresses[0], masks[0]));
        EXPECT_EQ(broadcast.asStr().encoding(), 0x0600u);
        EXPECT_EQ(Bytes(Get(n, "IPPrimaryDNS")), dns);
        EXPECT_TRUE(IsNilString(Get(n, "IPSecondaryDNS")));
    }
}

}  // namespace

TEST(NetworkInterface, ScanOfThisMachineMatchesIp) { ExpectScanMatchesIp(); }

TEST(NetworkInterface, ScanInsideATestNamespace) {
    std::string why;
    auto ns = Netns::Make(&why);
    if (!ns) GTEST_SKIP() << why;
    ASSERT_TRUE(ns->Run("ip link add va type veth peer name vb && "
                        "ip addr add 10.1.2.3/24 dev va && ip addr add 10.9.9.9/16 dev va && "
                        "ip addr add 172.16.5.5/20 dev vb && ip link set va up && ip link set vb up && "
                        "ip route add default via 10.1.2.1 dev va metric 100 && "
                        "ip route add default via 10.1.2.254 dev va metric 50"));
    Value before = Global("NetworkInterfaceZPX", {Value::Integer(0)});
    {
        InNetns in(ns->fd());
        ASSERT_TRUE(in.ok());
        ExpectScanMatchesIp();
        EXPECT_EQ(Global("NetworkInterfaceCountZPX").asInteger(), 2);
        Value va = Global("NetworkInterfaceZPX", {Value::Integer(0)});
        Value vb = Global("NetworkInterfaceZPX", {Value::Integer(1)});
        const std::string names[] = {Bytes(Get(va, "IPAddress")), Bytes(Get(vb, "IPAddress"))};
        const std::string withVa = std::string("10.1.2.3\0" "10.9.9.9\0\0", 19);
        EXPECT_TRUE(names[0] == withVa || names[1] == withVa);
        const Value& a = names[0] == withVa ? va : vb;
        EXPECT_EQ(Get(a, "IPAddress").bytes().size(), 19u);  // the zeros are kept
        EXPECT_EQ(Bytes(Get(a, "IPGatewayAddress")), std::string("10.1.2.254\0" "10.1.2.1\0\0", 21));
        EXPECT_EQ(Bytes(Get(a, "IPBroadcastAddress")), "10.1.2.255");
        EXPECT_EQ(Global("NetworkInterfaceZPX", {Value::Integer(0)}).object(), va.object());  // the same object
    }
    // Objects of an earlier scan keep what they had.
    if (!before.isNil()) {
        EXPECT_FALSE(Get(before, "IPAddress").bytes().empty());
    }
    ExpectScanMatchesIp();
}

TEST(NetworkInterface, IndexOutsideTheListGivesNil) {
    const int count = Global("NetworkInterfaceCountZPX").asInteger();
    for (int index : {-1, count, count + 1, -2147483647 - 1})
        EXPECT_TRUE(Global("NetworkInterfaceZPX", {Value::Integer(index)}).isNil()) << index;
}

TEST(NetworkInterface, PropertiesOfANewObjectAreNil) {
    Value n = Rt().newObject("NetworkInterfaceZPX");
    for (const char* p : {"IPAddress", "IPNetmask", "IPBroadcastAddress", "IPGatewayAddress", "IPPrimaryDNS",
                          "IPSecondaryDNS"})
        EXPECT_TRUE(IsNilString(Get(n, p))) << p;
}

// Without a name server the value is empty and inet_addr of "" gives the
// all-ones address. Needs a private mount namespace for the resolver file,
// so it runs in a child process.
TEST(NetworkInterface, EmptyNameServerReadsAsAllOnes) {
    const auto check = [] {
        if (::mount("/dev/null", "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
            !Sh("ip link add va type veth peer name vb && ip addr add 10.3.0.1/8 dev va"))
            return rbtest::kCannotIsolate;
        Global("RescanNetworkInterfacesZPX");
        if (Global("NetworkInterfaceCountZPX").asInteger() != 1) return 1;
        if (Bytes(Get(Global("NetworkInterfaceZPX", {Value::Integer(0)}), "IPPrimaryDNS")) != "255.255.255.255")
            return 2;
        if (Bytes(Get(Global("NetworkInterfaceZPX", {Value::Integer(0)}), "IPBroadcastAddress")) != "10.255.255.255")
            return 3;
        return 0;
    };
    const rbtest::Verdict v = rbtest::RunInChild(check, {.network = true, .loopbackUp = false, .mounts = true});
    ASSERT_TRUE(v.exited()) << "the child did not exit";
    if (!v.isolated()) GTEST_SKIP() << v.why << ": the empty name server needs a private mount and network namespace";
    EXPECT_EQ(v.status, 0) << "1 wrong count, 2 wrong name server, 3 wrong broadcast, 4 exception";
}
