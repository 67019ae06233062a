// The machine's IPv4 settings as the registry view needs them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct InterfaceAddress {
    uint32_t address;  // network byte order
    uint32_t mask;     // network byte order
};

struct LiveInterface {
    std::string name;
    unsigned index = 0;
    uint32_t mtu = 0;
    std::vector<InterfaceAddress> addresses;  // in the kernel's order
    std::vector<uint32_t> gateways;           // default routes, lowest metric first
};

struct LiveNetwork {
    std::vector<LiveInterface> interfaces;  // by interface index; loopback left out
    std::vector<uint32_t> nameServers;      // IPv4 ones, in file order
};

struct DefaultRoute {
    std::string interfaceName;
    uint32_t gateway;  // network byte order
    uint32_t metric;
};

// The default routes through a gateway in a /proc/net/route table, lowest
// metric first.
std::vector<DefaultRoute> ParseDefaultRoutes(std::string_view routeTable);

// The IPv4 "nameserver" entries of a resolv.conf.
std::vector<uint32_t> ParseNameServers(std::string_view resolvConf);

// Reads the calling thread's network namespace.
LiveNetwork ReadLiveNetwork();

}  // namespace platform::registry
