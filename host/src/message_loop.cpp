// The host's message loop: one per process, on the host's thread.
#include "rbhost/message_loop.h"

#include "builtin_movie.h"
#include "internal.h"
#include "platform/loop/host_thread.h"

namespace rbhost {

platform::loop::Loop& HostLoop() {
    // Never destroyed: objects that outlive main may still remove their timers.
    // Work other threads hand to the host thread (console control events) runs here.
    static auto* loop = [] {
        auto* made = new platform::loop::Loop();
        platform::loop::SetHostLoop(made);
        return made;
    }();
    return *loop;
}

size_t RunHostEvents(int waitMs) {
    Runtime& rt = Runtime::current();
    if (rt.impl().yieldHandler) rt.impl().yieldHandler();
    IdleMoviePlayers();
    return HostLoop().runOnce(waitMs);
}

void RunWhileTimersOn() {
    // Each turn waits no longer than the next timer is due.
    while (TimersOn() > 0) RunHostEvents(-1);
}

}  // namespace rbhost
