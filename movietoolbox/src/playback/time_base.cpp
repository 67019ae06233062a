// Time base arithmetic: time = anchor + elapsed ns x rate x scale / (1e9 x
// 65536), exact with 128-bit integers; loops wrap, palindromes reflect.
#include "playback/time_base.h"

#include "core/clock.h"

namespace mtb {

namespace {
constexpr __int128 kDenominator = __int128(1'000'000'000) * kFixed1;
}

void TimeBaseState::Settle() {
    const int64_t now = ClockNow();
    if (rate_ == 0) {
        anchorClock_ = now;
        anchorFraction_ = 0;
        return;
    }
    const __int128 num = __int128(now - anchorClock_) * rate_ * scale_ + anchorFraction_;
    const __int128 whole = num / kDenominator;
    anchorFraction_ = num % kDenominator;
    anchorClock_ = now;
    __int128 t = __int128(anchorTime_) + whole;
    const __int128 len = stop_ - start_;
    const bool forward = rate_ > 0;
    if ((forward && t >= stop_) || (!forward && t <= start_)) {
        if (!(flags_ & kLoop) || len <= 0) {
            t = forward ? stop_ : start_;
            rate_ = 0;
            anchorFraction_ = 0;
            pinned_ = true;
        } else if (flags_ & kPalindrome) {
            // Position along a path of length 2*len that runs forward then back.
            const __int128 period = 2 * len;
            __int128 along = forward ? (t - start_) : (len + (stop_ - t));
            along %= period;
            if (along < 0) along += period;
            if (along <= len) {
                t = start_ + along;
                if (!forward) rate_ = -rate_;
            } else {
                t = stop_ - (along - len);
                if (forward) rate_ = -rate_;
            }
            if ((rate_ > 0) != forward) anchorFraction_ = -anchorFraction_;
        } else {
            __int128 off = (t - start_) % len;
            if (off < 0) off += len;
            t = start_ + off;
        }
    }
    anchorTime_ = TimeValue64(t);
}

TimeValue64 TimeBaseState::Time() {
    Settle();
    return anchorTime_;
}

void TimeBaseState::SetTime(TimeValue64 t) {
    Settle();
    anchorTime_ = t < start_ ? start_ : (t > stop_ ? stop_ : t);
    anchorFraction_ = 0;
    pinned_ = false;
}

Fixed TimeBaseState::Rate() {
    Settle();
    return rate_;
}

void TimeBaseState::SetRate(Fixed rate) {
    Settle();
    if (rate != rate_) anchorFraction_ = 0;
    rate_ = rate;
    if (rate != 0) pinned_ = false;
}

void TimeBaseState::SetScale(TimeScale scale) {
    Settle();
    if (scale > 0) scale_ = scale;
    anchorFraction_ = 0;
}

void TimeBaseState::SetBounds(TimeValue64 start, TimeValue64 stop) {
    Settle();
    start_ = start;
    stop_ = stop < start ? start : stop;
    if (anchorTime_ < start_) anchorTime_ = start_;
    if (anchorTime_ > stop_) anchorTime_ = stop_;
}

bool TimeBaseState::Done() {
    Settle();
    if (pinned_) return true;
    if (flags_ & kLoop) return false;
    return rate_ >= 0 ? anchorTime_ >= stop_ : anchorTime_ <= start_;
}

}  // namespace mtb
