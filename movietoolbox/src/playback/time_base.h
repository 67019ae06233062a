// A movie's time base: the current time as a function of the clock, the
// rate, the segment it plays within, and what happens at the segment's ends
// (stop, wrap, or turn back).
#pragma once
#include <cstdint>

#include "movietoolbox/types.h"

namespace mtb {

class TimeBaseState {
public:
    static constexpr int32_t kLoop = 1;
    static constexpr int32_t kPalindrome = 2;

    /// The time now, after applying the clock and the end rules.
    TimeValue64 Time();
    void SetTime(TimeValue64 t);
    Fixed Rate();
    void SetRate(Fixed rate);
    void SetScale(TimeScale scale);
    /// The segment the time stays within.
    void SetBounds(TimeValue64 start, TimeValue64 stop);
    TimeValue64 start() const { return start_; }
    TimeValue64 stop() const { return stop_; }
    int32_t flags() const { return flags_; }
    void SetFlags(int32_t flags) { flags_ = flags & (kLoop | kPalindrome); }
    /// True when the time stopped at an end without looping.
    bool Done();

private:
    void Settle();

    TimeScale scale_ = 600;
    Fixed rate_ = 0;
    TimeValue64 anchorTime_ = 0;    // the time at anchorClock_
    __int128 anchorFraction_ = 0;   // remainder carried so advancing in pieces is exact
    int64_t anchorClock_ = 0;
    TimeValue64 start_ = 0, stop_ = 0;
    int32_t flags_ = 0;
    bool pinned_ = false;
};

}  // namespace mtb
