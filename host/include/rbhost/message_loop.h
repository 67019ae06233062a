// The host's message loop (platform/loop) as the runtime runs it. Plug-ins'
// REALYieldToRB, host code's DoEvents and the host's own waits each run one
// turn on the host's thread; Timer objects are timers of this loop.
#pragma once
#include <cstddef>

#include "platform/loop/loop.h"

namespace rbhost {

// The process's host loop, made on first use; run it on the host's thread only.
platform::loop::Loop& HostLoop();

// One turn of the host loop: the runtime's yield handler, then the loop,
// waiting up to waitMs (0: not at all) for work. What host code raises there
// (a Timer's Action) propagates. Returns how many callbacks ran.
size_t RunHostEvents(int waitMs);

// Timer objects that are on (Mode 1 or 2 and Enabled).
int TimersOn();

// Runs turns while any Timer is on: how a host program that reached its end
// finishes when timers drive it.
void RunWhileTimersOn();

}  // namespace rbhost
