// Datagram sockets in the Windows Sockets model: sendto and recvfrom, the
// socket options a UDP endpoint sets (levels and option numbers as Windows
// Sockets numbers them), and the reverse name lookup. Errors are Windows
// Sockets numbers, read with LastSocketError().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/sockets.h"

namespace platform::net {

// Levels and options, Windows numbering.
constexpr int kLevelSocket = 0xFFFF;
constexpr int kLevelIP = 0;
constexpr int kOptionDontRoute = 0x0010;
constexpr int kOptionBroadcast = 0x0020;
constexpr int kOptionMulticastTTL = 10;
constexpr int kOptionMulticastLoop = 11;
constexpr int kOptionAddMembership = 12;
constexpr int kOptionDropMembership = 13;

// The value of the membership options; both addresses in network byte order.
struct MulticastRequest {
    uint32_t group = 0;
    uint32_t interfaceAddress = 0;  // 0: any
};

// Byte counts, or kSocketError (10035 when a non-blocking socket would block).
long SendTo(Socket s, const void* bytes, size_t length, const IPv4Endpoint& to);
long ReceiveFrom(Socket s, void* buffer, size_t length, IPv4Endpoint* from);

// One datagram of a batch: the caller's room, and on return its length and
// its sender.
struct DatagramSlot {
    void* buffer = nullptr;
    size_t room = 0;
    size_t length = 0;
    IPv4Endpoint from;
};
// Up to `count` datagrams in one system call, in arrival order: the number
// received (at least 1), or kSocketError as ReceiveFrom fails. An error met
// after the first datagram waits for the next call.
long ReceiveBatch(Socket s, DatagramSlot* slots, size_t count);

// Datagram sockets asked together whether anything waits to be read (a
// datagram, or an error the next receive reports): one system call for every
// socket in the set, never waiting. A closed socket leaves the set.
class ReadableSet {
public:
    ReadableSet();
    ~ReadableSet();
    ReadableSet(const ReadableSet&) = delete;
    ReadableSet& operator=(const ReadableSet&) = delete;

    bool Add(Socket s, void* tag);  // false: the socket cannot be watched
    void Remove(Socket s);
    // The tags of up to `room` sockets with something to read; -1 when the
    // set cannot be asked (every socket must then be tried).
    int Ready(void** tags, int room);

private:
    int fd_ = -1;
};

// The multicast TTL and loop options take and give one byte or a 32-bit
// value, as Windows Sockets does; the others a 32-bit value or a
// MulticastRequest. An option not listed above fails with 10042.
int SetSocketOption(Socket s, int level, int option, const void* value, size_t length);
// *length is the room on entry and the bytes written on return.
int GetSocketOption(Socket s, int level, int option, void* value, size_t* length);

// The official name of the host at an IPv4 address (network byte order), or
// an error number (11001 host not found, 11002 try again, 11004 no data).
int ReverseResolveIPv4(uint32_t address, std::string* name);

}  // namespace platform::net
