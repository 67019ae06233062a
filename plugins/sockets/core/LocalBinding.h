// The ports and local addresses host code gives a socket to bind or to
// reach. A port outside 0..65535, or a local address that is not dotted
// IPv4 text, is refused with the invalid-argument code rather than wrapped
// to another port or bound as the broadcast address.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/socket_errors.h"

namespace tidewire {

constexpr int32_t kInvalidArgumentCode = platform::net::kErrInvalidArgument;

constexpr bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

// The local address to bind, network byte order: any address when `text` is
// null or empty; nothing when it does not parse.
std::optional<uint32_t> LocalBindAddress(const std::string* text);

}  // namespace tidewire
