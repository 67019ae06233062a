// The peers of the picture bench: libvips and ImageMagick in process, timed
// on the same displayed pixels the host's picture holds.
#pragma once
#include <cstdint>

namespace bench {

enum class Op {
    Rotate90,
    Rotate180,
    Rotate30Nearest,
    Rotate30Bilinear,
    FlipH,
    FlipV,
    FlipBoth,
    FlipHInPlace,  // ours only: the same mirrors without a new picture
    FlipVInPlace,
    FlipBothInPlace,
    Ntsc,
    Trim,
    Count
};

// Top-down rows of 4-byte pixels (blue, green, red, 255), no padding.
struct Image {
    const uint8_t* bgra;
    int32_t width, height;
};

void StartPeers(const char* argv0);
void StopPeers();

// The best of `reps` runs in seconds, the result made in memory each time;
// a negative number when the peer has no such operation.
double VipsSeconds(Op op, const Image& image, int threads, int reps);
double MagickSeconds(Op op, const Image& image, int threads, int reps);

}  // namespace bench
