// GDI regions: sets of pixels kept as y-x bands of disjoint spans, named by
// 32-bit handles (Kind::Region). CombineRgn has Windows' modes and results;
// OR of a rectangle at or after the region's last band appends without a
// rebuild, so a mask built row by row, left to right, stays linear.
// Rectangles are half-open: (left, top) inside, (right, bottom) outside.
// Every call is thread-safe.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::gdi {

using HRGN = uint32_t;  // 0: none

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Region kinds, the results of CombineRgn and GetRgnBox; ERROR for a bad call.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// A region of one rectangle (empty when right <= left or bottom <= top;
// swapped corners are put in order, as Windows does). 0 when out of handles.
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);

// dest = a mode b (b ignored for RGN_COPY). dest may be a or b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);

// Bounding box and kind; RGN_ERROR for an unknown handle.
int GetRgnBox(HRGN region, RECT* box);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
bool EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN region, int32_t dx, int32_t dy);

// The region's rectangles, bands top to bottom, spans left to right (what
// GetRegionData's RGNDATA carries). False for an unknown handle.
bool RegionRectangles(HRGN region, std::vector<RECT>* out);

// A new region with the same pixels; 0 for an unknown handle.
HRGN DuplicateRegion(HRGN region);

// Deletes a region; false when it is not one (DeleteObject tries every kind).
bool DeleteRegion(HRGN region);

}  // namespace platform::gdi
