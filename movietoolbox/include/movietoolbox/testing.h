// Engine hooks for tests and for hosts that script time: the manual clock
// stands still until advanced, so playback is exact and nothing sleeps.
// Not part of the QuickTime API.
#pragma once
#include <cstdint>

extern "C" {

// Switches the engine to a manual clock at 0 (true) or back to the
// monotonic clock (false). Movies keep their times across the switch.
void MTBUseManualClock(bool manual);
// Moves the manual clock forward; ignored on the monotonic clock.
void MTBAdvanceManualClock(int64_t nanoseconds);
bool MTBManualClockInUse(void);
// Every movie that is still open (leak checks).
int32_t MTBOpenMovieCount(void);
// The play hints of a movie (QuickTime has no getter for them).
int32_t MTBGetMoviePlayHints(uint32_t movie);

}  // extern "C"
