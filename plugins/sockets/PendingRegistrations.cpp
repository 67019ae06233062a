// Placeholders for the UDP, datagram, ping, name, network-interface and
// AppleTalk modules, which are not built yet. Each registers nothing and each
// hook does nothing; a module that arrives deletes its entries here and
// defines them itself.
#include "Registration.h"
#include "TidewireEvents.h"

namespace tidewire {

void RegisterDDPAddressClass() {}
void RegisterNBPAddressClass() {}
void RegisterDDPNBPAddressClass() {}
void RegisterDatagramPoolMethods() {}
void RegisterUDPEndpointClass() {}
void RegisterICMPPingClass() {}
void RegisterAddressToDomainName() {}
void RegisterDomainNameToAddress() {}
void RegisterADSPEndpointClass() {}
void RegisterADSPListenerClass() {}
void RegisterDDPEndpointClass() {}
void RegisterAppleTalkBrowserClass() {}
void RegisterAppleTalkInfoClass() {}
void RegisterNetworkInterfaceClass() {}
void RegisterNetworkInterfaceMethods() {}
void RegisterDatagramClass() {}
void RegisterUDPDatagramClass() {}
void RegisterDDPDatagramClass() {}

// Dispatchers of kinds 2 (UDP endpoint) and 3 (ping): nothing posts them yet.
void DispatchUDPEndpointEvent(TideEvent*) {}
void DispatchPingEvent(TideEvent*) {}

// Housekeeping hooks of TidePollZPX.
void ReceiveUDPDatagrams() {}
void AdvancePings() {}
void RefillUDPDatagramPool() {}

}  // namespace tidewire
