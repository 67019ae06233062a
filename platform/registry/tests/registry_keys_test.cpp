// The registry calls and the value formats, on views built from known
// settings rather than this machine's.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "live_network.h"
#include "platform/handles/handles.h"
#include "platform/registry/registry.h"
#include "tcpip_keys.h"
#include "view.h"

using namespace platform::registry;

namespace {

uint32_t Ip(const char* dotted) { return inet_addr(dotted); }

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

LiveNetwork TwoInterfaces(std::vector<uint32_t> nameServers) {
    LiveNetwork net;
    net.interfaces.push_back(LiveInterface{"eth0", 2, 1500,
                                           {{Ip("192.0.2.2"), Ip("255.255.255.0")},
                                            {Ip("198.51.100.7"), Ip("255.255.0.0")}},
                                           {Ip("192.0.2.1")}});
    net.interfaces.push_back(LiveInterface{"wlan1", 3, 1280, {{Ip("203.0.113.9"), Ip("255.255.255.252")}}, {}});
    net.nameServers = std::move(nameServers);
    return net;
}

const std::string kInterfaces = std::string(kServicesPath) + "\\Tcpip\\Parameters\\Interfaces\\";

Value Read(const std::string& path, const char* name) {
    Key k = 0;
    EXPECT_EQ(OpenKey(kLocalMachine, path, &k), Status::Success) << path;
    auto v = ReadValue(k, name);
    CloseKey(k);
    EXPECT_TRUE(v) << path << " " << name;
    return v.value_or(Value{});
}

TEST(RegistryFormat, ValuesAsWindowsHoldsThem) {
    ReplaceView(BuildLocalMachine(TwoInterfaces({Ip("10.0.0.1"), Ip("10.0.0.2")})));
    struct Case { std::string key; const char* name; uint32_t type; std::string bytes; };
    using namespace std::string_literals;
    const Case cases[] = {
        {std::string(kAdaptersPath) + "\\eth0", "IpConfig", kRegMultiSz, "Tcpip\\Parameters\\Interfaces\\eth0\0\0"s},
        {kInterfaces + "eth0", "IPAddress", kRegMultiSz, "192.0.2.2\0" "198.51.100.7\0\0"s},
        {kInterfaces + "eth0", "SubnetMask", kRegMultiSz, "255.255.255.0\0" "255.255.0.0\0\0"s},
        {kInterfaces + "eth0", "DefaultGateway", kRegMultiSz, "192.0.2.1\0\0"s},
        {kInterfaces + "eth0", "NameServer", kRegSz, "10.0.0.1 10.0.0.2\0"s},
        {kInterfaces + "eth0", "MTU", kRegDword, "\xDC\x05\0\0"s},
        {kInterfaces + "wlan1", "IPAddress", kRegMultiSz, "203.0.113.9\0\0"s},
        {kInterfaces + "wlan1", "DefaultGateway", kRegMultiSz, ""},  // no gateway: an empty list
        {kInterfaces + "wlan1", "MTU", kRegDword, "\0\x05\0\0"s},
    };
    for (const auto& c : cases) {
        const Value v = Read(c.key, c.name);
        EXPECT_EQ(v.type, c.type) << c.key << " " << c.name;
        EXPECT_EQ(v.bytes, Bytes(c.bytes)) << c.key << " " << c.name;
    }

    ReplaceView(BuildLocalMachine(TwoInterfaces({})));
    EXPECT_EQ(Read(kInterfaces + "eth0", "NameServer").bytes, std::vector<uint8_t>{0});
}

TEST(RegistryKeys, OpenEnumerateAndClose) {
    ReplaceView(BuildLocalMachine(TwoInterfaces({})));
    Key adapters = 0;
    ASSERT_EQ(OpenKey(kLocalMachine, "system\\CURRENTCONTROLSET\\services\\tcpip\\parameters\\adapters", &adapters),
              Status::Success);
    uint32_t subkeys = 0, values = 9;
    ASSERT_EQ(QueryKeyInfo(adapters, &subkeys, &values), Status::Success);
    EXPECT_EQ(subkeys, 2u);
    EXPECT_EQ(values, 0u);
    std::string name;
    EXPECT_EQ(EnumSubkey(adapters, 0, &name), Status::Success);
    EXPECT_EQ(name, "eth0");
    EXPECT_EQ(EnumSubkey(adapters, 1, &name), Status::Success);
    EXPECT_EQ(name, "wlan1");
    EXPECT_EQ(EnumSubkey(adapters, 2, &name), Status::NoMoreItems);

    Key eth0 = 0, services = 0, again = 0;
    EXPECT_EQ(OpenKey(adapters, "ETH0", &eth0), Status::Success);
    EXPECT_EQ(OpenKey(kLocalMachine, kServicesPath, &services), Status::Success);
    EXPECT_EQ(OpenKey(services, "Tcpip\\Parameters\\Interfaces\\wlan1", &again), Status::Success);
    EXPECT_EQ(QueryKeyInfo(again, nullptr, &values), Status::Success);
    EXPECT_EQ(values, 5u);

    Key missing = 0;
    for (const char* path : {"Tcpip\\Nothing", "Tcpip\\\\Parameters", "\\Tcpip", "Tcpip\\"})
        EXPECT_EQ(OpenKey(services, path, &missing), Status::FileNotFound) << path;
    EXPECT_EQ(OpenKey(services, "Tcpip", nullptr), Status::InvalidParameter);

    for (Key k : {adapters, eth0, services, again}) EXPECT_EQ(CloseKey(k), Status::Success);
    EXPECT_EQ(CloseKey(adapters), Status::InvalidHandle);
    EXPECT_EQ(EnumSubkey(adapters, 0, &name), Status::InvalidHandle);
    EXPECT_EQ(OpenKey(adapters, "", &missing), Status::InvalidHandle);
    EXPECT_EQ(CloseKey(kLocalMachine), Status::Success);
}

TEST(RegistryKeys, QueryValueSizesLikeWindows) {
    ReplaceView(BuildLocalMachine(TwoInterfaces({})));
    Key eth0 = 0;
    ASSERT_EQ(OpenKey(kLocalMachine, kInterfaces + "eth0", &eth0), Status::Success);
    const std::string expected("192.0.2.2\0" "198.51.100.7\0\0", 24);

    uint32_t type = 0, size = 0;
    EXPECT_EQ(QueryValue(eth0, "ipaddress", &type, nullptr, &size), Status::Success);
    EXPECT_EQ(type, kRegMultiSz);
    EXPECT_EQ(size, expected.size());

    uint8_t area[127] = {};
    size = 10;
    EXPECT_EQ(QueryValue(eth0, "IPAddress", nullptr, area, &size), Status::MoreData);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(area[0], 0) << "nothing copied on MoreData";

    size = sizeof area;
    EXPECT_EQ(QueryValue(eth0, "IPAddress", &type, area, &size), Status::Success);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), size), expected);

    size = sizeof area;
    EXPECT_EQ(QueryValue(eth0, "Missing", &type, area, &size), Status::FileNotFound);
    EXPECT_EQ(QueryValue(eth0, "IPAddress", &type, area, nullptr), Status::InvalidParameter);
    EXPECT_EQ(QueryValue(eth0, "IPAddress", nullptr, nullptr, nullptr), Status::Success);
    EXPECT_FALSE(ReadValue(eth0, "Missing"));
    CloseKey(eth0);
    EXPECT_EQ(QueryValue(eth0, "IPAddress", &type, area, &size), Status::InvalidHandle);
}

TEST(RegistryKeys, OpenKeysKeepTheirViewAcrossARescan) {
    ReplaceView(BuildLocalMachine(TwoInterfaces({})));
    Key before = 0;
    ASSERT_EQ(OpenKey(kLocalMachine, kAdaptersPath, &before), Status::Success);

    ReplaceView(BuildLocalMachine(LiveNetwork{}));
    Key after = 0;
    ASSERT_EQ(OpenKey(kLocalMachine, kAdaptersPath, &after), Status::Success);
    uint32_t oldCount = 0, newCount = 9;
    EXPECT_EQ(QueryKeyInfo(before, &oldCount, nullptr), Status::Success);
    EXPECT_EQ(QueryKeyInfo(after, &newCount, nullptr), Status::Success);
    EXPECT_EQ(oldCount, 2u);
    EXPECT_EQ(newCount, 0u);
    Key eth0 = 0;
    EXPECT_EQ(OpenKey(before, "eth0", &eth0), Status::Success);
    EXPECT_TRUE(ReadValue(eth0, "IpConfig"));
    for (Key k : {before, after, eth0}) CloseKey(k);
}

// Keys are handles of their own kind: never 0, never reused, and a handle
// issued for anything else is no key.
TEST(RegistryKeys, KeysAreTypedHandlesNeverReused) {
    namespace handles = platform::handles;
    ReplaceView(BuildLocalMachine(TwoInterfaces({})));
    std::set<Key> seen;
    for (int i = 0; i < 50; ++i) {
        Key k = 0;
        ASSERT_EQ(OpenKey(kLocalMachine, kAdaptersPath, &k), Status::Success);
        EXPECT_GT(k, 0x10000u);
        EXPECT_LT(k, kLocalMachine);
        EXPECT_TRUE(seen.insert(k).second) << "reused " << k;
        EXPECT_EQ(CloseKey(k), Status::Success);
    }
    const handles::Handle socket = handles::Issue(handles::Kind::Socket, std::make_shared<int>(0));
    uint32_t subkeys = 0;
    Key opened = 0;
    EXPECT_EQ(QueryKeyInfo(socket, &subkeys, nullptr), Status::InvalidHandle);
    EXPECT_EQ(OpenKey(socket, "", &opened), Status::InvalidHandle);
    EXPECT_EQ(CloseKey(socket), Status::InvalidHandle);
    EXPECT_TRUE(handles::Close<int>(socket, handles::Kind::Socket));  // untouched by CloseKey
}

TEST(RegistryLiveParsing, DefaultRoutesFromTheRouteTable) {
    const char* table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan1\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"   // on-link subnet
        "eth0\t00000000\t020200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"   // not up
        "*\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"      // unreachable default
        "eth0\t00000000\t030200C0\n"                                     // cut short
        "eth0\t0000000G\t030200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";  // not hex
    const auto routes = ParseDefaultRoutes(table);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].interfaceName, "eth0");
    EXPECT_EQ(routes[0].gateway, Ip("192.0.2.1"));
    EXPECT_EQ(routes[1].interfaceName, "wlan1");
    EXPECT_EQ(routes[1].gateway, Ip("10.0.0.1"));
    EXPECT_TRUE(ParseDefaultRoutes("").empty());
}

TEST(RegistryLiveParsing, NameServersFromResolverConfiguration) {
    const char* conf =
        "# nameserver 10.9.9.9\n"
        "; nameserver 10.9.9.8\n"
        "search example.test\n"
        "nameserver 10.0.0.1\n"
        "nameserver 2001:db8::1\n"
        "  nameserver\t10.0.0.2   # trailing words\n"
        "nameserver\n"
        "nameserver 10.0.0\n"
        "options ndots:2";
    EXPECT_EQ(ParseNameServers(conf), (std::vector<uint32_t>{Ip("10.0.0.1"), Ip("10.0.0.2")}));
}

}  // namespace
