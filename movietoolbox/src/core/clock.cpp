// Monotonic and manual clocks; switching keeps the reading continuous so
// running time bases do not jump.
#include "core/clock.h"

#include <ctime>

namespace mtb {
namespace {

bool gManual = false;
int64_t gManualNow = 0;

int64_t Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

int64_t ClockNow() { return gManual ? gManualNow : Monotonic(); }

void UseManualClock(bool manual) {
    gManual = manual;
    gManualNow = 0;
}

void AdvanceManualClock(int64_t nanoseconds) {
    if (gManual && nanoseconds > 0) gManualNow += nanoseconds;
}

bool ManualClockInUse() { return gManual; }

}  // namespace mtb
