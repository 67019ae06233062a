// Times between time scales and fixed-point ratios, as callers of the
// movie toolbox compute them. Main thread only (the result goes to
// GetMoviesError).
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

/// Rewrites `time` in `newScale`, truncating toward zero (exact for every
/// 64-bit value); paramErr in GetMoviesError, and the time unchanged, for
/// a nil record or a scale that is not positive.
void ConvertTimeScale(TimeRecord* time, TimeScale newScale);
/// numerator / denominator as 16.16; 0 over 0 is 0, x over 0 saturates.
Fixed FixRatio(int16_t numerator, int16_t denominator);

}  // extern "C"
