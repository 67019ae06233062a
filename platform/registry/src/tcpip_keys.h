// HKEY_LOCAL_MACHINE as the TCP/IP service would lay it out for the network.
#pragma once
#include "key_tree.h"
#include "live_network.h"

namespace platform::registry {

// Per interface: Services\Tcpip\Parameters\Adapters\<name> with IpConfig
// (REG_MULTI_SZ naming its Interfaces key), and
// Services\Tcpip\Parameters\Interfaces\<name> with IPAddress, SubnetMask,
// DefaultGateway (REG_MULTI_SZ), NameServer (REG_SZ, space-separated) and
// MTU (REG_DWORD).
KeyNode BuildLocalMachine(const LiveNetwork& net);

}  // namespace platform::registry
