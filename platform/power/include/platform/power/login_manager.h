// The real machine's power events: logind's PrepareForSleep and UPower's
// battery properties on the system bus, turned into the model's broadcasts
// on the host thread. While a top-level window (a receiver of power
// broadcasts) exists, a "delay" sleep inhibitor is held so its procedure
// runs before the machine sleeps; it is let go once SUSPEND was broadcast
// and taken again after the resume. Queries have no counterpart: a real
// suspend is announced, never asked.
#pragma once
#include <string>

#include "platform/loop/loop.h"

namespace platform::power::logind {

// Connects to the system bus and serves it on `loop` (the host's). False,
// with the reason, when the bus or sd-bus is missing. Host thread only.
bool Start(platform::loop::Loop* loop, std::string* why);
void Stop();
bool Running();
// Whether the sleep inhibitor is held now.
bool SleepDelayHeld();

}  // namespace platform::power::logind
