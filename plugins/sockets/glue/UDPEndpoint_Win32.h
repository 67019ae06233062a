// The socket side of UDPEndpointZPX: opening, binding, sending with resends
// on would-block, draining received datagrams, and the socket options.
#pragma once
#include <vector>

#include "glue/UDPEndpoint.h"

namespace tidewire {

bool MakeFetchBuffer(UDPEndpointData* d);
bool OpenEndpoint(UDPEndpointData* d);
void CloseEndpoint(UDPEndpointData* d);
void SendDatagram(UDPEndpointData* d, HostObject datagram);
void ReceivePending(UDPEndpointData* d);
// One question for every open endpoint: sets ready on those with something
// to read (all of them when the set cannot be asked).
void MarkReadable(const std::vector<UDPEndpointData*>& endpoints);
void UnwatchEndpoint(UDPEndpointData* d);
bool ChangeMembership(UDPEndpointData* d, HostString group, bool join);
int32_t ReadMulticastTTL(UDPEndpointData* d);
void WriteMulticastTTL(UDPEndpointData* d, int32_t ttl);
bool ReadMulticastLoopback(UDPEndpointData* d);
void WriteMulticastLoopback(UDPEndpointData* d, bool on);
void WriteDontRoute(UDPEndpointData* d, bool on);

}  // namespace tidewire
