// The work of PellumFilters on DIB rows as stored: the NTSC colour clamp
// (with and without a mask) and the trim's scan and copy. 24- and 32-bit
// pixels, bytes blue, green, red (and the top byte). Host-free; progress goes
// to a callback as (current, total).
#pragma once
#include <cstdint>
#include <functional>

namespace filters {

struct Rows {
    uint8_t* pixels;   // stored row 0
    uint32_t stride;   // bytes per stored row
    int32_t width, height;
    int32_t bytesPerPixel;  // 3 or 4
};

using Progress = std::function<void(int32_t current, int32_t total)>;

constexpr uint8_t Clamp(uint32_t v) { return v < 16 ? 16 : v > 235 ? 235 : static_cast<uint8_t>(v); }

// Writes clamp of every source colour byte to the destination (same size and
// depth); the top byte of 32-bit pixels is left alone. Reports (r, H) after
// each row r that is a multiple of 20.
void NtscClamp(const Rows& source, const Rows& destination, const Progress& progress);

// The same, each byte weighted by the mask pixel at the same stored row and
// column (a black mask pixel: the plain clamp).
void NtscClampMasked(const Rows& source, const Rows& mask, const Rows& destination, const Progress& progress);

struct Box {
    int32_t left, top, right, bottom;  // inclusive
};

// The box of non-background pixels widened by `edge` and held inside the
// picture, or nothing when it would be empty (left >= right or top >=
// bottom). Reports (y / 2, H) after each row y that is a multiple of 100.
// The sums are done in 64 bits, so any edge gives the held box.
bool TrimBox(const Rows& source, uint32_t background, int32_t edge, Box& box, const Progress& progress);

// Copies the box into the destination (its size), one block copy per row;
// reports (k / 2 + H / 2, H) after each row k that is a multiple of 100.
void CopyBox(const Rows& source, const Box& box, const Rows& destination, const Progress& progress);

}  // namespace filters
