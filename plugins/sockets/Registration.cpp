#include "Registration.h"

#include "SuperStream.h"
#include "TCPEndpoint_Win32.h"
#include "TCPListener_Win32.h"
#include "TideErrors.h"
#include "TidewireEvents.h"

namespace tidewire {

// Instance-data sizes are those of the records the classes keep there; each
// class definition is made with its record's size.
void RegisterTidewire() {
    StoreHostVersion();
    RegisterErrorMessages();
    RegisterConnectionRequestClass();
    RegisterDDPAddressClass();
    RegisterNBPAddressClass();
    RegisterDDPNBPAddressClass();
    RegisterSuperStreamClass();
    RegisterDatagramPoolMethods();
    RegisterTCPEndpointClass();
    RegisterTCPListenerClass();
    RegisterUDPEndpointClass();
    RegisterICMPPingClass();
    RegisterAddressToDomainName();
    RegisterDomainNameToAddress();
    RegisterTidePoll();
    RegisterADSPEndpointClass();
    RegisterADSPListenerClass();
    RegisterDDPEndpointClass();
    RegisterAppleTalkBrowserClass();
    RegisterAppleTalkInfoClass();
    RegisterNetworkInterfaceClass();
    RegisterNetworkInterfaceMethods();
    RegisterDatagramClass();
    RegisterUDPDatagramClass();
    RegisterDDPDatagramClass();
    StartTidewire();
}

}  // namespace tidewire
