// `rbhost inspect` shows every class and global method of the deliverable in
// the order of its entry sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

TEST(TidewireRegistration, CompleteEntrySequence) {
    const std::string cmd = std::string(std::getenv("RB_BUILD_DIR")) + "/bin/rbhost inspect ZPXTidewirePlugin";
    FILE* out = ::popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> top;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::string l(line);
        if (l.rfind("global ", 0) != 0 && l.rfind("class ", 0) != 0) continue;
        l = l.substr(0, std::min(l.find(" ["), l.find(" (")));
        while (!l.empty() && (l.back() == ' ' || l.back() == '\n')) l.pop_back();
        top.push_back(l);
    }
    EXPECT_EQ(::pclose(out), 0);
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
