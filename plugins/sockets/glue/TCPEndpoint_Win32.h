// TCPEndpointZPX: one TCP connection, made by Connect or taken over from a
// listener's connection request by Accept.
#pragma once

namespace tidewire {

void RegisterTCPEndpointClass();

}  // namespace tidewire
