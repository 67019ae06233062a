// Fixed-point helpers and exact time-scale arithmetic.
#include "core/fixed_math.h"

#include <cmath>
#include <limits>

namespace mtb {
namespace {

constexpr int64_t kFixMax = std::numeric_limits<Fixed>::max();
constexpr int64_t kFixMin = std::numeric_limits<Fixed>::min();

Fixed ClampFixed(__int128 v) {
    if (v > kFixMax) return Fixed(kFixMax);
    if (v < kFixMin) return Fixed(kFixMin);
    return Fixed(v);
}

int64_t ClampInt64(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

}  // namespace

Fixed Long2Fix(int32_t value) { return ClampFixed(__int128(value) * kFixed1); }

int32_t Fix2Long(Fixed value) {
    const int64_t v = value;
    return int32_t(v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16));
}

Fixed FixRatio(int16_t numerator, int16_t denominator) {
    if (denominator == 0) return numerator == 0 ? 0 : (numerator > 0 ? Fixed(kFixMax) : Fixed(kFixMin));
    return ClampFixed(__int128(numerator) * kFixed1 / denominator);
}

Fixed FixMul(Fixed a, Fixed b) {
    const __int128 p = __int128(a) * b;
    const __int128 half = 0x8000;
    return ClampFixed(p >= 0 ? (p + half) >> 16 : -((-p + half) >> 16));
}

Fixed FixDiv(Fixed a, Fixed b) {
    if (b == 0) return a >= 0 ? Fixed(kFixMax) : Fixed(kFixMin);
    return ClampFixed(__int128(a) * kFixed1 / b);
}

double Fix2X(Fixed value) { return double(value) / kFixed1; }

Fixed X2Fix(double value) {
    if (std::isnan(value)) return 0;
    const double scaled = std::round(value * kFixed1);
    if (scaled >= double(kFixMax)) return Fixed(kFixMax);
    if (scaled <= double(kFixMin)) return Fixed(kFixMin);
    return Fixed(scaled);
}

int64_t MulDiv(int64_t value, int64_t multiplier, int64_t divisor) {
    if (divisor == 0) return 0;
    return ClampInt64(__int128(value) * multiplier / divisor);  // C++ division truncates toward zero
}

TimeValue64 ConvertTimeScale(TimeValue64 value, TimeScale from, TimeScale to) {
    if (from <= 0 || to <= 0) return 0;
    if (from == to) return value;
    return MulDiv(value, to, from);
}

TimeValue SaturateTime(TimeValue64 value) {
    if (value > std::numeric_limits<TimeValue>::max()) return std::numeric_limits<TimeValue>::max();
    if (value < std::numeric_limits<TimeValue>::min()) return std::numeric_limits<TimeValue>::min();
    return TimeValue(value);
}

bool RatioLess(int64_t a, int64_t b, int64_t c, int64_t d) { return __int128(a) * d < __int128(c) * b; }

}  // namespace mtb
