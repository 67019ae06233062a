// Stream sockets in the Windows Sockets model, on BSD sockets: handles that
// are never 0 and never reused (32-bit values from platform/handles), blocking
// or non-blocking mode, and errors in the Windows Sockets numbering (see
// socket_errors.h). Network events are in network_events.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::net {

using Socket = uint64_t;
constexpr Socket kNoSocket = 0;
constexpr Socket kInvalidSocket = ~Socket{0};
constexpr int kSocketError = -1;

// An IPv4 endpoint; both fields in network byte order.
struct IPv4Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

enum class Shutdown { Receive = 0, Send = 1, Both = 2 };

// Starts the socket library once per process; later calls return the first
// outcome (0 or an error number).
int StartNetworking();
// Makes StartNetworking fail with `error` (0 restores normal behaviour) for
// calls made before the first real start; for tests of start-up failures.
void FailNetworkingStartForTesting(int error);

// The calling thread's last error, in Windows Sockets numbering.
int LastSocketError();
void SetLastSocketError(int error);

// IPv4 stream (TCP) or datagram (UDP) sockets; kInvalidSocket on failure.
Socket OpenStreamSocket();
Socket OpenDatagramSocket();
int CloseSocket(Socket s);

int SetNonBlocking(Socket s, bool nonBlocking);
int Bind(Socket s, const IPv4Endpoint& local);
// Non-blocking sockets give kSocketError with 10035 while the connection is
// being made; its outcome is the FD_CONNECT network event.
int Connect(Socket s, const IPv4Endpoint& remote);
int Listen(Socket s, int backlog);
// kInvalidSocket when nothing is pending (10035) or on failure. The new
// socket inherits the listening socket's mode and event selection.
Socket Accept(Socket s, IPv4Endpoint* remote);
// Byte counts, or kSocketError. A receive of 0 means the peer has closed.
// A receive re-enables FD_READ. With LeaveWhileBytesWait a receive that fills
// all of `length` while more bytes wait leaves FD_READ as it was: for a caller
// whose buffer is now full and who receives again by itself once it drains,
// so that the thread waiting for FD_READ is not woken for bytes it cannot take.
enum class ReadEvent { Reenable, LeaveWhileBytesWait };
long Receive(Socket s, void* buffer, size_t length, ReadEvent after = ReadEvent::Reenable);
long Send(Socket s, const void* bytes, size_t length);
int ShutdownSocket(Socket s, Shutdown how);
int PeerName(Socket s, IPv4Endpoint* remote);
int LocalName(Socket s, IPv4Endpoint* local);
// Bytes waiting to be received, or kSocketError.
long PendingBytes(Socket s);

// Number of sockets open through this layer (for leak checks in tests).
size_t OpenSocketCount();

// Dotted IPv4 text to an address in network byte order; kNoAddress when the
// text is not an address ("255.255.255.255" reads as kNoAddress too).
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;
uint32_t ParseIPv4(const char* text);
std::string FormatIPv4(uint32_t address);
// First IPv4 address of a host name (network byte order), or an error number
// (11001 host not found, 11002 try again, 11003 no recovery, 11004 no data).
int ResolveIPv4(const char* name, uint32_t* address);

}  // namespace platform::net
