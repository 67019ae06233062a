// ICMPPingZPX: ICMP echo requests to one target, driven inside TidePollZPX.
#pragma once

namespace tidewire {

void RegisterICMPPingClass();

}  // namespace tidewire
