// NTSC clamp and trim over stored rows.
#include "core/picture_filters.h"

#include <algorithm>
#include <cstring>

namespace filters {
namespace {

uint8_t* RowOf(const Rows& r, int64_t row) { return r.pixels + row * r.stride; }

void Report(const Progress& progress, int32_t current, int32_t total) {
    if (progress) progress(current, total);
}

}  // namespace

void NtscClamp(const Rows& s, const Rows& d, const Progress& progress) {
    for (int32_t r = 0; r < s.height; ++r) {
        const uint8_t* in = RowOf(s, r);
        uint8_t* out = RowOf(d, r);
        for (int32_t c = 0; c < s.width; ++c, in += s.bytesPerPixel, out += d.bytesPerPixel)
            out[0] = Clamp(in[0]), out[1] = Clamp(in[1]), out[2] = Clamp(in[2]);
        if (r % 20 == 0) Report(progress, r, s.height);
    }
}

void NtscClampMasked(const Rows& s, const Rows& m, const Rows& d, const Progress& progress) {
    for (int32_t r = 0; r < s.height; ++r) {
        const uint8_t* in = RowOf(s, r);
        const uint8_t* weight = RowOf(m, r);
        uint8_t* out = RowOf(d, r);
        for (int32_t c = 0; c < s.width; ++c, in += s.bytesPerPixel, weight += m.bytesPerPixel, out += d.bytesPerPixel) {
            if ((weight[0] | weight[1] | weight[2]) == 0) {
                out[0] = Clamp(in[0]), out[1] = Clamp(in[1]), out[2] = Clamp(in[2]);
                continue;
            }
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<uint8_t>(((255u - weight[k]) * Clamp(in[k]) + uint32_t{in[k]} * weight[k]) >> 8);
        }
        if (r % 20 == 0) Report(progress, r, s.height);
    }
}

bool TrimBox(const Rows& s, uint32_t background, int32_t edge, Box& box, const Progress& progress) {
    const uint8_t red = background >> 16 & 0xFF, green = background >> 8 & 0xFF, blue = background & 0xFF;
    int32_t minX = s.width, maxX = 0, minY = s.height, maxY = 0;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* p = RowOf(s, y);
        for (int32_t x = 0; x < s.width; ++x, p += s.bytesPerPixel) {
            if (p[2] == red && p[1] == green && p[0] == blue) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            if (minY == s.height) minY = y;
            maxY = y;
        }
        if (y % 100 == 0) Report(progress, y / 2, s.height);
    }
    const int64_t e = edge;
    const int64_t left = std::max<int64_t>(minX - e, 0), top = std::max<int64_t>(minY - e, 0);
    const int64_t right = std::min<int64_t>(maxX + e, s.width - 1), bottom = std::min<int64_t>(maxY + e, s.height - 1);
    if (left >= right || top >= bottom) return false;
    box = Box{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
              static_cast<int32_t>(bottom)};
    return true;
}

void CopyBox(const Rows& s, const Box& box, const Rows& d, const Progress& progress) {
    const size_t bytes = static_cast<size_t>(box.right - box.left + 1) * s.bytesPerPixel;
    for (int32_t k = 0; k <= box.bottom - box.top; ++k) {
        std::memcpy(RowOf(d, k), RowOf(s, box.top + k) + static_cast<size_t>(box.left) * s.bytesPerPixel, bytes);
        if (k % 100 == 0) Report(progress, k / 2 + s.height / 2, s.height);
    }
}

}  // namespace filters
