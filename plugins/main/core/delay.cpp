// The delay loop on CLOCK_MONOTONIC, so a wrapping tick count cannot cut a
// wait short or stretch it.
#include "core/delay.h"

#include <chrono>
#include <cmath>

namespace maincore {

uint64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t DelayMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::fmod(std::trunc(seconds * 1000.0), 4294967296.0);
    return std::isfinite(ms) ? static_cast<uint32_t>(ms) : 0;
}

void Delay(double seconds, int32_t mode, const DelaySteps& steps) {
    const uint32_t wait = DelayMilliseconds(seconds);
    if (wait == 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    while (std::chrono::steady_clock::now() < end) {
        if (!(mode & kDelayNoSleep) && steps.sleep) steps.sleep();
        if (!(mode & kDelayNoYield) && steps.yield) steps.yield();
        if (!(mode & kDelayNoMovies) && steps.movies) steps.movies();
    }
}

}  // namespace maincore
