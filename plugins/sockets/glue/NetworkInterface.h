// NetworkInterfaceZPX and its global methods: the machine's interfaces with
// their IPv4 settings, read from the TCP/IP service's adapter keys.
#pragma once

namespace tidewire {

void RegisterNetworkInterfaceClass();
void RegisterNetworkInterfaceMethods();

}  // namespace tidewire
