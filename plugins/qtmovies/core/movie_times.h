// Seconds and movie time values: the conversions every time method shares,
// and the user-data and play-hint values of the movie extension.
#pragma once
#include <cstdint>

namespace qtmovies {

/// seconds x scale in extended precision, truncated toward zero to 32 bits
/// (saturated outside them).
int32_t ToTime(double seconds, int32_t scale);
/// value / scale as doubles (0.0 for a scale of 0).
double ToSeconds(int64_t value, int32_t scale);
/// trunc(rate x 65536), saturated: a 16.16 rate.
int32_t ToFixedRate(double rate);
/// The flags of the next-interesting-video-time search from `time`.
int16_t NextVideoTimeFlags(int32_t time);
/// Four bytes big-endian, and back.
void StoreBigEndian(uint32_t value, uint8_t out[4]);
uint32_t LoadBigEndian(const uint8_t in[4]);
/// Controller types that mark a panorama or object movie.
bool IsVRControllerType(uint32_t type);

}  // namespace qtmovies
