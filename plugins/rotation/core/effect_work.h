// Work descriptors of the two effects and their row workers. Each worker
// takes a range record and processes destination stored rows first to
// end - 1; rotation workers count every finished row in rowsDone. Pixels are
// 32-bit, moved whole. Host-free.
#pragma once
#include <cstdint>

#include "filter_contract/filter_contract.h"
#include "core/pixel_runs.h"

namespace rotation {

struct RotateWork {
    imagefilter::WorkHeader head;
    uint32_t reserved;
    double angle;
    double minX, minY, maxX, maxY;
    float cosine, sine;
    int32_t sourceWidth, sourceHeight;
    uint32_t backPixel;
};

struct FlipWork {
    imagefilter::WorkHeader head;
    int32_t halfWidth;  // W / 2 rounded up
    int32_t height;     // H, for the vertical and both-ways mirrors
};

int32_t Rotate90(imagefilter::RangeRecord* range);
int32_t Rotate180(imagefilter::RangeRecord* range);
int32_t Rotate270(imagefilter::RangeRecord* range);
int32_t RotateNearest(imagefilter::RangeRecord* range);
int32_t RotateBilinear(imagefilter::RangeRecord* range);

int32_t FlipHorizontal(imagefilter::RangeRecord* range);
int32_t FlipVertical(imagefilter::RangeRecord* range);
int32_t FlipBoth(imagefilter::RangeRecord* range);

// Whether a worker writes a picture apart from its source and big enough to
// stream its stores past the cache.
inline bool StreamsInto(const imagefilter::WorkHeader& head) {
    return head.destinationPixels != head.sourcePixels &&
           uint64_t(head.rows) * head.destinationStride >= kStreamBytes;
}

// The back pixel of a host colour 0xRRGGBB: blue, green, red, top byte 0.
constexpr uint32_t BackPixel(uint32_t color) { return color & 0x00FFFFFF; }

}  // namespace rotation
