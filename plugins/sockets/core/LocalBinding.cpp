// Parsing of the local address a socket binds.
#include "core/LocalBinding.h"

#include <arpa/inet.h>

#include "platform/net/sockets.h"

namespace tidewire {

std::optional<uint32_t> LocalBindAddress(const std::string* text) {
    namespace net = platform::net;
    if (!text || text->empty()) return htonl(INADDR_ANY);
    const uint32_t address = net::ParseIPv4(text->c_str());
    // The one address that parses to the "no address" value: bind reports it.
    if (address == net::kNoAddress && *text != "255.255.255.255") return std::nullopt;
    return address;
}

}  // namespace tidewire
