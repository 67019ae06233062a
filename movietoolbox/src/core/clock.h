// The engine's clock in nanoseconds: CLOCK_MONOTONIC, or a manual clock
// that moves only when told to.
#pragma once
#include <cstdint>

namespace mtb {

int64_t ClockNow();
void UseManualClock(bool manual);
void AdvanceManualClock(int64_t nanoseconds);
bool ManualClockInUse();

}  // namespace mtb
