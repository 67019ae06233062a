// The AppleTalk classes: registered so that projects naming them compile and
// run, but there is no AppleTalk network here. Methods give false, nil or 0
// or do nothing, and none of their events is ever raised. Only the names of
// an NBPAddressZPX, the addresses of a DDPDatagramZPX and the properties with
// standard accessors keep values.
#pragma once

namespace tidewire {

void RegisterDDPAddressClass();
void RegisterNBPAddressClass();
void RegisterDDPNBPAddressClass();
void RegisterADSPEndpointClass();
void RegisterADSPListenerClass();
void RegisterDDPEndpointClass();
void RegisterAppleTalkBrowserClass();
void RegisterAppleTalkInfoClass();
void RegisterDDPDatagramClass();

}  // namespace tidewire
