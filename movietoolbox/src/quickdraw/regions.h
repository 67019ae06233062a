// QuickDraw regions in handles: a 16-bit size, the bounding box, and for
// other than rectangles the scan lines: a line number, the inversion
// points (pairs of x positions where membership changes from the line
// above), 0x7FFF; the list ends with 0x7FFF. Rasterised row by row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movietoolbox/quickdraw.h"

namespace mtb::qd {

/// A region as one bit per pixel over its bounding box.
struct RegionMask {
    Rect bounds{0, 0, 0, 0};
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // one byte a pixel: 1 inside
    bool Contains(int h, int v) const {
        if (v < bounds.top || v >= bounds.bottom || h < bounds.left || h >= bounds.right) return false;
        return bits[size_t(v - bounds.top) * size_t(width) + size_t(h - bounds.left)] != 0;
    }
};

/// False for a damaged region (its mask then empty).
bool RasteriseRegion(RgnHandle rgn, RegionMask* mask);
/// Writes `mask` into `rgn` as region bytes; rgnTooBigErr when they pass 32 KiB.
OSErr StoreRegion(const RegionMask& mask, RgnHandle rgn);

}  // namespace mtb::qd
