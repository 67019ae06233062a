// Balloons as freedesktop notifications on the session bus: each balloon the
// notification area shows becomes a Notify call (title, text, the icon and
// urgency of its kind, its time-out); the server's NotificationClosed
// (1 expired → time-out, 2 dismissed and 3 closed → hide) and ActionInvoked
// "default" (→ user click) end it. A balloon the model ends first is closed
// on the server. Host thread only.
#pragma once
#include <string>

#include "platform/loop/loop.h"

namespace platform::shell::notifications {

// False, with the reason, when the session bus or sd-bus is missing. A
// server that appears later is used from its first balloon on.
bool Start(platform::loop::Loop* loop, std::string* why);
void Stop();
bool Running();

// The Notify fields of a balloon kind (NIIF_*): icon name and urgency
// (0 low, 1 normal, 2 critical).
struct Look {
    const char* icon;
    uint8_t urgency;
};
Look LookOf(uint32_t infoFlags);

}  // namespace platform::shell::notifications
