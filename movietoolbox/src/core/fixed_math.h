// Fixed-point helpers and exact time-scale arithmetic. Rational conversions
// use 128-bit intermediates and truncate toward zero, as ConvertTimeScale does.
#pragma once
#include <cstdint>

#include "movietoolbox/types.h"

namespace mtb {

Fixed Long2Fix(int32_t value);     // saturates outside the 16.16 range
int32_t Fix2Long(Fixed value);     // rounds to nearest, halves away from zero
Fixed FixRatio(int16_t numerator, int16_t denominator);  // 0 over 0 is 0; x over 0 saturates
Fixed FixMul(Fixed a, Fixed b);    // rounds to nearest, saturates
Fixed FixDiv(Fixed a, Fixed b);    // truncates, saturates; x over 0 saturates
double Fix2X(Fixed value);
Fixed X2Fix(double value);         // rounds to nearest, saturates

// value * multiplier / divisor, truncated toward zero and saturated to
// int64; divisor 0 gives 0.
int64_t MulDiv(int64_t value, int64_t multiplier, int64_t divisor);

// A time in one scale expressed in another (both > 0, otherwise 0).
TimeValue64 ConvertTimeScale(TimeValue64 value, TimeScale from, TimeScale to);

// The 32-bit API's view of a 64-bit time.
TimeValue SaturateTime(TimeValue64 value);

// True when a/b < c/d for positive b and d, exactly.
bool RatioLess(int64_t a, int64_t b, int64_t c, int64_t d);

}  // namespace mtb
