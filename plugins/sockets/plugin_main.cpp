// ZPXTidewirePlugin's one export: every class and global method registered in
// the host's required order, then the socket library's own start-up.
#include <cstdint>

#include "bridge/registration.h"
#include "glue/AppleTalk.h"
#include "glue/Datagram.h"
#include "glue/DatagramPools.h"
#include "glue/ICMPPing.h"
#include "glue/NameResolution.h"
#include "glue/NetworkInterface.h"
#include "glue/SuperStream.h"
#include "glue/TCPEndpoint.h"
#include "glue/TCPListener.h"
#include "glue/TideErrors.h"
#include "glue/TidewireEvents.h"
#include "glue/UDPEndpoint.h"

namespace {

// The order is part of what the host sees: registrations are listed, and
// classes resolved, in this sequence.
void RegisterTidewire() {
    using namespace tidewire;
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

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    RegisterTidewire();
}
