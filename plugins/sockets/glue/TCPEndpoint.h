// TCPEndpointZPX: one TCP connection, made by Connect or taken over from a
// listener's connection request by Accept. The socket work is the core's
// TCPConnection; this is its host class.
#pragma once

namespace tidewire {

void RegisterTCPEndpointClass();

}  // namespace tidewire
