// Network-event objects: a socket selected on an event object records
// FD_READ, FD_WRITE, FD_ACCEPT, FD_CONNECT and FD_CLOSE there, and a thread
// waits on the object with a time-out and then takes the recorded events.
// Events are re-enabled as Windows Sockets does it:
//   FD_READ    after a receive on the socket,
//   FD_WRITE   when a send would block (recorded again once sending is possible),
//   FD_ACCEPT  after an accept,
//   FD_CONNECT once per connection attempt, with its error number,
//   FD_CLOSE   once, after the peer's close, when no received bytes are left
//              unread (or at once when the connection fails).
#pragma once
#include <cstdint>

#include "platform/net/sockets.h"

namespace platform::net {

enum NetworkEventBits : uint32_t {
    kEventRead = 0x01,
    kEventWrite = 0x02,
    kEventAccept = 0x08,
    kEventConnect = 0x10,
    kEventClose = 0x20,
};

// Index of each event's error number in NetworkEvents::errors.
enum NetworkEventIndex : int {
    kReadIndex = 0,
    kWriteIndex = 1,
    kAcceptIndex = 3,
    kConnectIndex = 4,
    kCloseIndex = 5,
    kEventIndexCount = 10,
};

struct NetworkEvents {
    uint32_t events = 0;
    int32_t errors[kEventIndexCount] = {};
};

class EventObject;
using EventHandle = EventObject*;

EventHandle CreateEventObject();
void CloseEventObject(EventHandle event);

// Selects the socket's events on `event` and makes the socket non-blocking;
// a null event or an empty mask ends the selection. Clears the socket's
// recorded events.
int SelectEvents(Socket s, EventHandle event, uint32_t mask);

enum class WaitResult { Signalled, TimedOut, Failed };
// Waits until a socket selected on `event` has recorded events, or the time
// runs out. Failed sets the thread's last error.
WaitResult WaitForEvents(EventHandle event, uint32_t timeoutMs);

// Takes the socket's recorded events and their error numbers and clears them.
int TakeNetworkEvents(Socket s, EventHandle event, NetworkEvents* out);

}  // namespace platform::net
