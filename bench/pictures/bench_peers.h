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

// How ImageMagick turns by an angle that is not a right angle: an affine
// distortion with the point filter (its fastest resampling; the
// interpolation follows the row), or -rotate (three shears).
enum class MagickTurn { DistortPoint, Shears };

// One run in seconds, the result made in memory; a negative number when the
// peer has no such operation.
double VipsSeconds(Op op, const Image& image, int threads);
double MagickSeconds(Op op, const Image& image, int threads, MagickTurn turn = MagickTurn::DistortPoint);

}  // namespace bench
