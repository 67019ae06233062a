// UDPEndpointZPX: the instance data shared by the class glue (UDPEndpoint.cpp)
// and the socket work (UDPEndpoint_Win32.cpp). No thread: the socket is
// non-blocking and drained on the host's thread inside every TidePollZPX.
#pragma once
#include <cstdint>

#include "platform/net/sockets.h"
#include "rbsdk/values.h"

namespace tidewire {

enum UDPFlags : uint32_t { kUDPOpen = 0x1, kUDPBound = 0x2 };

enum UDPEventCode : int32_t { kDatagramReceivedEvent = 0, kUDPErrorEvent = 1, kResendEvent = 2, kBoundEvent = 3 };

constexpr size_t kFetchBufferSize = 65535;

struct UDPEndpointData {
    HostObject self;
    HostString localAddress;
    int32_t localPort;
    bool useLocalAddress;
    int32_t lastErrorCode;
    int32_t pendingResends;
    uint32_t flags;
    bool dontRoute;
    void* onOpen;
    void* onClose;
    void* onDatagramReceived;
    void* onError;
    void* onBound;
    uint8_t* fetchBuffer;
    platform::net::Socket socket;
    bool watched;  // the socket is in the readable set: a poll drains it only when it has something
    bool ready;    // the set said so at this poll
};

// Posting, kind 2. A record that cannot be had drops the event; a datagram
// it would have carried is given back.
void PostUDPError(UDPEndpointData* d, int32_t code);
bool PostDatagramReceived(UDPEndpointData* d, HostObject datagram);  // takes over the reference
void PostResend(UDPEndpointData* d, HostObject datagram);            // takes a reference of its own
void PostBound(UDPEndpointData* d);

void RegisterUDPEndpointClass();

}  // namespace tidewire
