// The view built from this machine, read the way the interface scan reads it,
// against what the ip command reports. The second test does the same inside a
// network namespace of its own with interfaces, addresses and routes it sets.
#include <net/if.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "rbtest/netns.h"
#include "rbtest/run_command.h"

using namespace platform::registry;

namespace {

std::vector<std::vector<std::string>> WordLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (!w.empty()) lines.push_back(w);
    }
    return lines;
}

std::string MaskOf(int prefix) {
    const uint32_t m = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
    return std::to_string(m >> 24) + "." + std::to_string(m >> 16 & 0xFF) + "." +
           std::to_string(m >> 8 & 0xFF) + "." + std::to_string(m & 0xFF);
}

struct IpInterface {
    std::string name;
    std::vector<std::string> addresses, masks, gateways;
    uint32_t mtu = 0;
};

// What `ip` reports, loopback left out, in its order.
std::vector<IpInterface> FromIpCommand() {
    std::map<std::string, std::pair<bool, uint32_t>> links;  // name -> loopback, mtu
    for (const auto& w : WordLines(rbtest::CommandOutput("ip -o link show"))) {
        if (w.size() < 5) continue;
        std::string name = w[1].substr(0, w[1].find_first_of("@:"));
        const auto mtu = std::find(w.begin(), w.end(), "mtu");
        links[name] = {w[2].find("LOOPBACK") != std::string::npos,
                       mtu + 1 < w.end() ? static_cast<uint32_t>(std::stoul(*(mtu + 1))) : 0};
    }
    std::vector<IpInterface> found;
    for (const auto& w : WordLines(rbtest::CommandOutput("ip -4 -o addr show"))) {
        if (w.size() < 4 || w[2] != "inet" || links[w[1]].first) continue;
        auto it = std::find_if(found.begin(), found.end(), [&](const IpInterface& i) { return i.name == w[1]; });
        if (it == found.end()) {
            found.push_back(IpInterface{w[1], {}, {}, {}, links[w[1]].second});
            it = found.end() - 1;
        }
        const size_t slash = w[3].find('/');
        it->addresses.push_back(w[3].substr(0, slash));
        it->masks.push_back(MaskOf(slash == std::string::npos ? 32 : std::stoi(w[3].substr(slash + 1))));
    }
    for (const auto& w : WordLines(rbtest::CommandOutput("ip -4 route show default"))) {
        const auto via = std::find(w.begin(), w.end(), "via");
        const auto dev = std::find(w.begin(), w.end(), "dev");
        if (via + 1 >= w.end() || dev + 1 >= w.end()) continue;
        for (auto& i : found)
            if (i.name == *(dev + 1)) i.gateways.push_back(*(via + 1));
    }
    return found;
}

std::vector<uint8_t> MultiString(const std::vector<std::string>& list) {
    std::vector<uint8_t> bytes;
    for (const auto& s : list) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    if (!list.empty()) bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> NameServerValue() {
    std::string servers = rbtest::CommandOutput(
        "awk '$1 == \"nameserver\" && $2 ~ /^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$/ "
        "{ printf \"%s%s\", sep, $2; sep = \" \" }' /etc/resolv.conf 2>/dev/null");
    std::vector<uint8_t> bytes(servers.begin(), servers.end());
    bytes.push_back(0);
    return bytes;
}

struct ScannedInterface {
    std::string adapter;
    std::map<std::string, Value> values;
};

// Adapters key, each subkey's IpConfig, and the key that names under Services.
std::vector<ScannedInterface> ScanView() {
    std::vector<ScannedInterface> scanned;
    Key adapters = 0, services = 0;
    EXPECT_EQ(OpenKey(kLocalMachine, kAdaptersPath, &adapters), Status::Success);
    EXPECT_EQ(OpenKey(kLocalMachine, kServicesPath, &services), Status::Success);
    uint32_t count = 0;
    EXPECT_EQ(QueryKeyInfo(adapters, &count, nullptr), Status::Success);
    for (uint32_t i = 0; i < count; ++i) {
        ScannedInterface s;
        Key adapter = 0, settings = 0;
        EXPECT_EQ(EnumSubkey(adapters, i, &s.adapter), Status::Success);
        EXPECT_EQ(OpenKey(adapters, s.adapter, &adapter), Status::Success);
        const auto config = ReadValue(adapter, "IpConfig");
        CloseKey(adapter);
        if (!config || config->type != kRegMultiSz) {
            ADD_FAILURE() << s.adapter << " has no IpConfig";
            continue;
        }
        const std::string path(reinterpret_cast<const char*>(config->bytes.data()));
        EXPECT_EQ(OpenKey(services, path, &settings), Status::Success) << path;
        for (const char* name : {"IPAddress", "SubnetMask", "DefaultGateway", "NameServer", "MTU"})
            if (auto v = ReadValue(settings, name)) s.values[name] = *v;
        CloseKey(settings);
        scanned.push_back(s);
    }
    CloseKey(adapters);
    CloseKey(services);
    return scanned;
}

std::vector<uint8_t> Dword(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<ScannedInterface> ExpectViewMatchesIp() {
    Rescan();
    const auto expected = FromIpCommand();
    const auto scanned = ScanView();
    const auto nameServer = NameServerValue();
    EXPECT_EQ(scanned.size(), expected.size());
    for (size_t i = 0; i < std::min(scanned.size(), expected.size()); ++i) {
        const auto& e = expected[i];
        const auto& s = scanned[i];
        EXPECT_EQ(s.adapter, e.name);
        const std::pair<const char*, Value> want[] = {
            {"IPAddress", {kRegMultiSz, MultiString(e.addresses)}},
            {"SubnetMask", {kRegMultiSz, MultiString(e.masks)}},
            {"DefaultGateway", {kRegMultiSz, MultiString(e.gateways)}},
            {"NameServer", {kRegSz, nameServer}},
            {"MTU", {kRegDword, Dword(e.mtu)}},
        };
        for (const auto& [name, value] : want) {
            const auto it = s.values.find(name);
            if (it == s.values.end()) {
                ADD_FAILURE() << e.name << " has no " << name;
                continue;
            }
            EXPECT_EQ(it->second.type, value.type) << e.name << " " << name;
            EXPECT_EQ(it->second.bytes, value.bytes) << e.name << " " << name;
        }
    }
    return scanned;
}

TEST(RegistryLive, AdapterKeysMatchThisMachine) { ExpectViewMatchesIp(); }

const ScannedInterface* Find(const std::vector<ScannedInterface>& list, const char* name) {
    for (const auto& s : list)
        if (s.adapter == name) return &s;
    return nullptr;
}

std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

TEST(RegistryLive, AdapterKeysMatchATestNamespace) {
    std::string skip;
    std::vector<ScannedInterface> scanned;
    const std::string why = rbtest::InFreshNetns([&] {
        const char* setup[] = {
            "ip link add v0 type veth peer name v1",
            "ip link add v2 type veth peer name v3",
            "ip link set v0 up", "ip link set v1 up", "ip link set v2 up", "ip link set v3 up",
            "ip link set v2 mtu 1280",
            "ip addr add 10.77.0.2/24 dev v0",
            "ip addr add 10.77.1.5/16 dev v0 label v0:1",
            "ip addr add 172.31.9.9/28 dev v1",
            "ip addr add 192.168.200.7/30 dev v2",
            "ip route add default via 10.77.0.1 dev v0",
            "ip route add default via 172.31.9.1 dev v1 metric 50",
        };
        for (const char* command : setup)
            if (!rbtest::Sh(command)) {
                skip = std::string("cannot set up the test namespace: ") + command;
                return;
            }
        scanned = ExpectViewMatchesIp();
    });
    if (!why.empty()) skip = why;
    Rescan();  // back to this machine's view
    if (!skip.empty()) GTEST_SKIP() << skip;

    using namespace std::string_literals;
    ASSERT_EQ(scanned.size(), 3u) << "v0, v1 and v2; v3 has no IPv4 address";
    const auto* v0 = Find(scanned, "v0");
    const auto* v1 = Find(scanned, "v1");
    const auto* v2 = Find(scanned, "v2");
    ASSERT_TRUE(v0 && v1 && v2);
    EXPECT_EQ(v0->values.at("IPAddress").bytes, Text("10.77.0.2\0" "10.77.1.5\0\0"s));
    EXPECT_EQ(v0->values.at("SubnetMask").bytes, Text("255.255.255.0\0" "255.255.0.0\0\0"s));
    EXPECT_EQ(v0->values.at("DefaultGateway").bytes, Text("10.77.0.1\0\0"s));
    EXPECT_EQ(v1->values.at("DefaultGateway").bytes, Text("172.31.9.1\0\0"s));
    EXPECT_TRUE(v2->values.at("DefaultGateway").bytes.empty());
    EXPECT_EQ(v2->values.at("MTU").bytes, Dword(1280));
}

}  // namespace
