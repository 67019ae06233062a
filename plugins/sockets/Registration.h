// The deliverable's registration, one function per class or group of global
// methods, called by REALPluginMain in the host's required order.
#pragma once

namespace tidewire {

void RegisterTidewire();

// Classes and global methods whose modules are not built yet register
// nothing; each lives in PendingRegistrations.cpp until its module replaces it.
void RegisterDDPAddressClass();
void RegisterNBPAddressClass();
void RegisterDDPNBPAddressClass();
void RegisterDatagramPoolMethods();  // Get/Set UDP and DDP pool sizes, GetDatagramCountZPX
void RegisterUDPEndpointClass();
void RegisterICMPPingClass();
void RegisterAddressToDomainName();
void RegisterDomainNameToAddress();
void RegisterADSPEndpointClass();
void RegisterADSPListenerClass();
void RegisterDDPEndpointClass();
void RegisterAppleTalkBrowserClass();
void RegisterAppleTalkInfoClass();
void RegisterNetworkInterfaceClass();
void RegisterNetworkInterfaceMethods();  // NetworkInterfaceZPX(index), Rescan..., ...Count
void RegisterDatagramClass();
void RegisterUDPDatagramClass();
void RegisterDDPDatagramClass();

}  // namespace tidewire
