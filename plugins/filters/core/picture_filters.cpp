// NTSC clamp and trim over stored rows.
#include "core/picture_filters.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace filters {
namespace {

uint8_t* RowOf(const Rows& r, int64_t row) { return r.pixels + row * r.stride; }

void Report(const Progress& progress, int32_t current, int32_t total) {
    if (progress) progress(current, total);
}

}  // namespace

// The clamp of 32-bit pixels four at a time, each destination top byte kept;
// gives the column where the pixel-by-pixel loop goes on.
int32_t ClampWide(const uint8_t* in, uint8_t* out, int32_t width) {
    int32_t c = 0;
#ifdef __SSE2__
    const __m128i low = _mm_set1_epi8(16), high = _mm_set1_epi8(static_cast<char>(235));
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; c + 4 <= width; c += 4, in += 16, out += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), top);
        const __m128i clamped = _mm_andnot_si128(top, _mm_min_epu8(_mm_max_epu8(v, low), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(clamped, kept));
    }
#else
    (void)in, (void)out, (void)width;
#endif
    return c;
}

void NtscClamp(const Rows& s, const Rows& d, const Progress& progress) {
    const bool wide = s.bytesPerPixel == 4 && d.bytesPerPixel == 4;
    for (int32_t r = 0; r < s.height; ++r) {
        const uint8_t* in = RowOf(s, r);
        uint8_t* out = RowOf(d, r);
        const int32_t done = wide ? ClampWide(in, out, s.width) : 0;
        in += size_t(done) * s.bytesPerPixel, out += size_t(done) * d.bytesPerPixel;
        for (int32_t c = done; c < s.width; ++c, in += s.bytesPerPixel, out += d.bytesPerPixel)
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
