// UDPEndpointZPX: the instance data, over the socket work of
// core/UDPEndpoint_Win32. No thread: the socket is non-blocking and drained
// on the host's thread inside every TidePollZPX.
#pragma once
#include <cstdint>

#include "core/UDPEndpoint_Win32.h"
#include "rbsdk/values.h"

namespace tidewire {

enum UDPEventCode : int32_t { kDatagramReceivedEvent = 0, kUDPErrorEvent = 1, kResendEvent = 2, kBoundEvent = 3 };

struct UDPEndpointData {
    HostObject self;
    HostString localAddress;
    int32_t localPort;
    bool useLocalAddress;
    int32_t lastErrorCode;
    int32_t pendingResends;
    bool dontRoute;
    void* onOpen;
    void* onClose;
    void* onDatagramReceived;
    void* onError;
    void* onBound;
    UDPEndpointSocket link;  // the flags, the fetch buffer and the socket
};

void RegisterUDPEndpointClass();

}  // namespace tidewire
