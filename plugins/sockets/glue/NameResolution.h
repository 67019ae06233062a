// DomainNameToAddressZPX and AddressToDomainNameZPX: blocking IPv4 lookups on
// the host's thread.
#pragma once

namespace tidewire {

void RegisterAddressToDomainName();
void RegisterDomainNameToAddress();

}  // namespace tidewire
