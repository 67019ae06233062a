// Running work on the host's thread from any other thread, with a bound on
// the wait. The host names its loop once (SetHostLoop, on its own thread);
// work handed over is queued on an urgent queue, and the host thread runs it
// in its next loop turn or, sooner, inside an alertable wait (a blocking
// console read, a mutex wait) that polls UrgentWorkFd() and calls
// RunUrgentWork().
#pragma once
#include <cstddef>
#include <functional>

#include "platform/loop/loop.h"

namespace platform::loop {

// The host's loop; the calling thread becomes the host thread. Null forgets
// the loop (queued work then waits for an alertable wait).
void SetHostLoop(Loop* loop);
bool OnHostThread();

// Runs `work` on the host thread and waits until it has run. On the host
// thread itself it runs at once. Work that has not started within timeoutMs
// is dropped and never runs (false); work that has started is waited for.
bool RunOnHostThread(std::function<void()> work, int timeoutMs);

// The host thread only: runs queued work, in queueing order, including work
// queued meanwhile. Returns how much ran.
size_t RunUrgentWork();

// An eventfd that is readable while urgent work is queued; for poll().
int UrgentWorkFd();

}  // namespace platform::loop
