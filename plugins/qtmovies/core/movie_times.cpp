// Time conversions of the movie extension.
#include "core/movie_times.h"

#include <cmath>

namespace qtmovies {
namespace {

int32_t Saturate(long double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0L) return INT32_MAX;
    if (v <= -2147483648.0L) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

int32_t ToTime(double seconds, int32_t scale) { return Saturate(std::trunc((long double)scale * seconds)); }

double ToSeconds(int64_t value, int32_t scale) { return scale == 0 ? 0.0 : double(value) / double(scale); }

int32_t ToFixedRate(double rate) { return Saturate(std::trunc((long double)rate * 65536.0L)); }

int16_t NextVideoTimeFlags(int32_t time) {
    constexpr int16_t kStep = 0x10, kEdgeOK = 0x4000;
    return time == 0 ? int16_t(kStep | kEdgeOK) : kStep;
}

void StoreBigEndian(uint32_t value, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t LoadBigEndian(const uint8_t in[4]) {
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
}

bool IsVRControllerType(uint32_t type) { return type == 0x71747672 || type == 0x5354706E || type == 0x73746E61; }

}  // namespace qtmovies
