// `rbhost inspect` shows every class and global method of the deliverable in
// the order of its entry sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbtest/rbhost_command.h"

TEST(TidewireRegistration, CompleteEntrySequence) {
    const std::vector<std::string> top = rbtest::InspectedRegistrations("ZPXTidewirePlugin");
    EXPECT_EQ(top, (std::vector<std::string>{
                       "global TideErrorToStringZPX(errCode as Integer) as String",
                       "class ConnectionRequestZPX",
                       "class DDPAddressZPX",
                       "class NBPAddressZPX",
                       "class DDPNBPAddressZPX",
                       "class SuperStreamZPX",
                       "global GetDatagramCountZPX as Integer",
                       "global GetUDPDatagramPoolSizeZPX as Integer",
                       "global SetUDPDatagramPoolSizeZPX(poolSize as Integer)",
                       "global GetDDPDatagramPoolSizeZPX as Integer",
                       "global SetDDPDatagramPoolSizeZPX(poolSize as Integer)",
                       "class TCPEndpointZPX",
                       "class TCPListenerZPX",
                       "class UDPEndpointZPX",
                       "class ICMPPingZPX",
                       "global AddressToDomainNameZPX(address as String) as String",
                       "global DomainNameToAddressZPX(name as String) as String",
                       "global TidePollZPX",
                       "class ADSPEndpointZPX",
                       "class ADSPListenerZPX",
                       "class DDPEndpointZPX",
                       "class AppleTalkBrowserZPX",
                       "class AppleTalkInfoZPX",
                       "class NetworkInterfaceZPX",
                       "global NetworkInterfaceZPX(index as Integer) as NetworkInterfaceZPX",
                       "global RescanNetworkInterfacesZPX",
                       "global NetworkInterfaceCountZPX as integer",
                       "class DatagramZPX",
                       "class UDPDatagramZPX inherits DatagramZPX",
                       "class DDPDatagramZPX inherits DatagramZPX",
                   }));
}
