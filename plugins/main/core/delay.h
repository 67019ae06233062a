// The delay loop: waits on a monotonic millisecond clock while the host and
// movies keep running, as the mode bits allow.
#pragma once
#include <cstdint>
#include <functional>

namespace maincore {

// Mode bits that switch a step of each turn off.
constexpr int32_t kDelayNoYield = 0x02;
constexpr int32_t kDelayNoMovies = 0x08;
constexpr int32_t kDelayNoSleep = 0x40;

struct DelaySteps {
    std::function<void()> sleep;   // a short pause (50 ms)
    std::function<void()> yield;   // the host's own work
    std::function<void()> movies;  // serving every active movie once
};

// Milliseconds since an arbitrary start, never going back.
uint64_t MonotonicMilliseconds();

// The wait in milliseconds: seconds × 1000 truncated, kept to 32 bits as a
// tick count would; 0 for times not above 0 (and NaN).
uint32_t DelayMilliseconds(double seconds);

// Runs turns until the wait is over; each turn takes the steps the mode
// leaves on, in the order sleep, yield, movies.
void Delay(double seconds, int32_t mode, const DelaySteps& steps);

}  // namespace maincore
