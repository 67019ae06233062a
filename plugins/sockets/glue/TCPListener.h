// TCPListenerZPX and ConnectionRequestZPX: the host classes over the core's
// TCPAcceptor.
#pragma once
#include "platform/net/sockets.h"
#include "rbsdk/values.h"

namespace tidewire {

void RegisterConnectionRequestClass();
void RegisterTCPListenerClass();

// The accepted socket a request holds (0 when none), and taking it over: the
// request no longer closes it.
platform::net::Socket RequestSocket(HostObject request);
platform::net::Socket TakeRequestSocket(HostObject request);

}  // namespace tidewire
