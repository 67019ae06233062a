// DomainNameToAddressZPX and AddressToDomainNameZPX.
#include "glue/NameResolution.h"

#include <string>

#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"
#include "platform/net/datagrams.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

namespace net = platform::net;

HostString Ascii(const std::string& text) { return bridge::BuildHostString(text, rbsdk::kEncodingASCII); }

HostString DomainNameToAddress(HostString name) {
    const std::string text = Text(name);
    uint32_t address = net::ParseIPv4(text.c_str());
    if (address == net::kNoAddress && net::ResolveIPv4(text.c_str(), &address) != 0) return nullptr;
    return Ascii(net::FormatIPv4(address));
}

HostString AddressToDomainName(HostString address) {
    const std::string text = Text(address);
    std::string name;
    if (net::ReverseResolveIPv4(net::ParseIPv4(text.c_str()), &name) != 0) return nullptr;
    return Ascii(name);
}

MethodDefinition gAddressToName[] = {
    {reinterpret_cast<void*>(&AddressToDomainName), nullptr, "AddressToDomainNameZPX(address as String) as String", 0},
};

MethodDefinition gNameToAddress[] = {
    {reinterpret_cast<void*>(&DomainNameToAddress), nullptr, "DomainNameToAddressZPX(name as String) as String", 0},
};

}  // namespace

void RegisterAddressToDomainName() { bridge::RegisterGlobalMethods(gAddressToName); }
void RegisterDomainNameToAddress() { bridge::RegisterGlobalMethods(gNameToAddress); }

}  // namespace tidewire
