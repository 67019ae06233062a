#include "live_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::registry {
namespace {

std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t cut = text.find('\n');
        lines.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return lines;
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ParseHex(const std::string& text, uint32_t* value) {
    if (text.empty() || text.size() > 8) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

uint32_t InterfaceMtu(int probe, const std::string& name) {
    ifreq req{};
    std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (probe < 0 || ::ioctl(probe, SIOCGIFMTU, &req) != 0) return 0;
    return static_cast<uint32_t>(req.ifr_mtu);
}

uint32_t AddressOf(const sockaddr* sa) {
    if (!sa || sa->sa_family != AF_INET) return 0;
    return reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr;
}

// Labels such as "eth0:1" name further addresses of "eth0".
std::string BaseName(const char* label) {
    std::string name(label);
    const size_t colon = name.find(':');
    if (colon != std::string::npos) name.resize(colon);
    return name;
}

std::vector<LiveInterface> ReadInterfaces() {
    std::vector<LiveInterface> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
        if (a->ifa_flags & IFF_LOOPBACK) continue;
        const std::string name = BaseName(a->ifa_name);
        const unsigned index = ::if_nametoindex(name.c_str());
        auto it = std::find_if(found.begin(), found.end(),
                               [&](const LiveInterface& i) { return i.name == name; });
        if (it == found.end()) {
            found.push_back(LiveInterface{name, index, 0, {}, {}});
            it = found.end() - 1;
        }
        it->addresses.push_back({AddressOf(a->ifa_addr), AddressOf(a->ifa_netmask)});
    }
    ::freeifaddrs(list);
    std::stable_sort(found.begin(), found.end(),
                     [](const LiveInterface& x, const LiveInterface& y) { return x.index < y.index; });
    return found;
}

}  // namespace

std::vector<DefaultRoute> ParseDefaultRoutes(std::string_view routeTable) {
    std::vector<DefaultRoute> routes;
    const auto lines = Lines(routeTable);
    for (size_t i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const auto w = Words(lines[i]);
        if (w.size() < 8) continue;
        uint32_t destination, gateway, flags, metric, mask;
        if (!ParseHex(w[1], &destination) || !ParseHex(w[2], &gateway) || !ParseHex(w[3], &flags) ||
            !ParseHex(w[7], &mask))
            continue;
        char* end = nullptr;
        metric = static_cast<uint32_t>(std::strtoul(w[6].c_str(), &end, 10));
        if (*end != '\0') continue;
        // The table prints addresses as the in-memory 32-bit word, so the
        // number read is already in network byte order.
        if (destination != 0 || mask != 0) continue;
        if ((flags & RTF_UP) == 0 || (flags & RTF_GATEWAY) == 0) continue;
        routes.push_back(DefaultRoute{w[0], gateway, metric});
    }
    std::stable_sort(routes.begin(), routes.end(),
                     [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
    return routes;
}

std::vector<uint32_t> ParseNameServers(std::string_view resolvConf) {
    std::vector<uint32_t> servers;
    for (std::string_view line : Lines(resolvConf)) {
        const auto w = Words(line);
        if (w.size() < 2 || w[0] != "nameserver") continue;
        in_addr a{};
        if (::inet_pton(AF_INET, w[1].c_str(), &a) == 1) servers.push_back(a.s_addr);
    }
    return servers;
}

LiveNetwork ReadLiveNetwork() {
    LiveNetwork net;
    net.interfaces = ReadInterfaces();

    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (auto& i : net.interfaces) i.mtu = InterfaceMtu(probe, i.name);
    if (probe >= 0) ::close(probe);

    // thread-self: the routes of this thread's namespace, like getifaddrs.
    std::string table = ReadWholeFile("/proc/thread-self/net/route");
    if (table.empty()) table = ReadWholeFile("/proc/net/route");
    for (const auto& r : ParseDefaultRoutes(table))
        for (auto& i : net.interfaces)
            if (i.name == r.interfaceName) i.gateways.push_back(r.gateway);

    net.nameServers = ParseNameServers(ReadWholeFile("/etc/resolv.conf"));
    return net;
}

}  // namespace platform::registry
