// DatagramZPX and UDPDatagramZPX: a datagram's bytes, kept as the raw block a
// receive made or as the host string host code read or set, and a UDP
// datagram's address and port.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"
#include "rbsdk/values.h"

namespace tidewire {

enum DatagramType : uint8_t { kUDPDatagram = 1, kDDPDatagram = 2 };

struct DatagramData {
    HostObject self;
    uint8_t type;
    uint8_t* bytes;   // owned, or null
    HostString data;  // held, or nil
    int32_t length;
};

struct UDPDatagramData {
    HostString address;  // held, or nil
    uint16_t port;
    uint32_t ipAddress;  // network byte order
    // The address string a send last read as a dotted address (not held;
    // cleared whenever address changes) and what it read.
    HostString parsed;
    uint32_t parsedAddress;
};

extern ClassDefinition gDatagramClass;

DatagramData* DatagramOf(HostObject datagram);
// The UDP part of a datagram, or null when the object is not a UDPDatagramZPX.
UDPDatagramData* UDPDatagramOf(HostObject datagram);

// Hands a received packet to a datagram: the block becomes its bytes.
void FillReceived(HostObject datagram, uint8_t* block, int32_t length, uint32_t ipAddress, uint16_t port);

// The bytes to send and their count; the raw block is made from the string
// when there is none. False when there is nothing to send.
bool DatagramPayload(HostObject datagram, const uint8_t** bytes, int32_t* length);

void RegisterDatagramClass();
void RegisterUDPDatagramClass();

}  // namespace tidewire
