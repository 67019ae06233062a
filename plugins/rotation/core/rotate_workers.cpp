// Rotation workers: the straight copies of the right-angle turns and the two
// resampling modes. A turn walks a few destination rows at a time along
// their length in transposed 4x4 quads: the destination is written in long
// runs (streamed past the cache when big), while each source line, brought in
// ahead of need, serves four quads before it leaves the cache.
#include <atomic>
#include <cmath>

#include "core/effect_work.h"
#include "core/pixel_runs.h"
#include "core/wide_turns.h"

namespace rotation {
namespace {

using imagefilter::RangeRecord;

constexpr int32_t kRowBlock = 8, kColumnBlock = 1024;  // destination rows and columns of a tile
constexpr int32_t kLinePixels = 16;                     // pixels of a cache line

const uint32_t* SourceRow(const RotateWork& w, int64_t row) {
    return reinterpret_cast<const uint32_t*>(w.head.sourcePixels + row * w.head.sourceStride);
}
uint32_t* DestinationRow(const RotateWork& w, int64_t row) {
    return reinterpret_cast<uint32_t*>(w.head.destinationPixels + row * w.head.destinationStride);
}

void CountRows(RotateWork& w, int32_t rows) { std::atomic_ref<int32_t>(w.head.rowsDone).fetch_add(rows); }

// A right-angle turn: destination (i, j) comes from source (row(j, i),
// column(j, i)). `quad` gives the 4x4 block at (i, j) as four destination
// row pieces, `ahead` fetches the source lines the quads a cache line of
// columns on will need; leftover edges go pixel by pixel through `source`.
template <typename Source, typename QuadBlock, typename Ahead>
int32_t Turn(RangeRecord* range, Source source, QuadBlock quad, Ahead ahead) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    const int32_t columns = w.head.columns;
    const bool stream = StreamsInto(w.head) && QuadAligned(w.head.destinationPixels) &&
                        w.head.destinationStride % 16 == 0;
    Quad q[4];
    for (int32_t i0 = range->firstRow; i0 < range->endRow; i0 += kRowBlock) {
        const int32_t i1 = i0 + kRowBlock < range->endRow ? i0 + kRowBlock : range->endRow;
        const int32_t i4 = i0 + (i1 - i0) / 4 * 4;
        for (int32_t j0 = 0; j0 < columns; j0 += kColumnBlock) {
            const int32_t j1 = j0 + kColumnBlock < columns ? j0 + kColumnBlock : columns;
            const int32_t j4 = j0 + (j1 - j0) / 4 * 4;
            for (int32_t i = i0; i < i4; i += 4) {
                const bool fetch = i % kLinePixels == 0;
                for (int32_t j = j0; j < j4; j += 4) {
                    if (fetch) ahead(w, i, j);
                    quad(w, i, j, q);
                    if (stream)
                        for (int k = 0; k < 4; ++k) StreamQuad(DestinationRow(w, i + k) + j, q[k]);
                    else
                        for (int k = 0; k < 4; ++k) StoreQuad(DestinationRow(w, i + k) + j, q[k]);
                }
            }
            for (int32_t i = i0; i < i1; ++i) {
                uint32_t* out = DestinationRow(w, i);
                for (int32_t j = i < i4 ? j4 : j0; j < j1; ++j) out[j] = source(w, i, j);
            }
        }
    }
    StreamFence();
    CountRows(w, range->endRow - range->firstRow);
    return 0;
}

uint32_t Sample(const RotateWork& w, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < w.sourceWidth && y < w.sourceHeight ? SourceRow(w, y)[x] : w.backPixel;
}

// Coordinates this far outside the source sample only the back colour, and
// stay well inside int64 when truncated.
bool FarOutside(const RotateWork& w, double u, double v) {
    return !(u > -2 && v > -2 && u < double(w.sourceWidth) + 2 && v < double(w.sourceHeight) + 2);
}

}  // namespace

int32_t Rotate90(RangeRecord* range) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    if (WideTurnsAvailable()) {
        WideQuarterTurn(w, range->firstRow, range->endRow, true);
        CountRows(w, range->endRow - range->firstRow);
        return 0;
    }
    return Turn(
        range, [](const RotateWork& w, int32_t i, int32_t j) { return SourceRow(w, w.sourceHeight - 1 - j)[i]; },
        [](const RotateWork& w, int32_t i, int32_t j, Quad* q) {
            const int32_t top = w.sourceHeight - 1 - j;
            for (int m = 0; m < 4; ++m) q[m] = LoadQuad(SourceRow(w, top - m) + i);
            Transpose(q[0], q[1], q[2], q[3]);
        },
        [](const RotateWork& w, int32_t i, int32_t j) {
            if (i + kLinePixels >= w.sourceWidth) return;
            for (int m = 0; m < 4; ++m) PrefetchLine(SourceRow(w, w.sourceHeight - 1 - j - m) + i + kLinePixels);
        });
}

int32_t Rotate270(RangeRecord* range) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    if (WideTurnsAvailable()) {
        WideQuarterTurn(w, range->firstRow, range->endRow, false);
        CountRows(w, range->endRow - range->firstRow);
        return 0;
    }
    return Turn(
        range, [](const RotateWork& w, int32_t i, int32_t j) { return SourceRow(w, j)[w.sourceWidth - 1 - i]; },
        [](const RotateWork& w, int32_t i, int32_t j, Quad* q) {
            const int32_t left = w.sourceWidth - 4 - i;
            Quad in[4];
            for (int m = 0; m < 4; ++m) in[m] = LoadQuad(SourceRow(w, j + m) + left);
            Transpose(in[0], in[1], in[2], in[3]);
            for (int k = 0; k < 4; ++k) q[k] = in[3 - k];
        },
        [](const RotateWork& w, int32_t i, int32_t j) {
            const int32_t left = w.sourceWidth - 4 - i - kLinePixels;
            if (left < 0) return;
            for (int m = 0; m < 4; ++m) PrefetchLine(SourceRow(w, j + m) + left);
        });
}

int32_t Rotate180(RangeRecord* range) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    const int32_t W = w.sourceWidth;
    const bool stream = StreamsInto(w.head);
    for (int32_t i = range->firstRow; i < range->endRow; ++i) {
        const uint32_t* in = SourceRow(w, w.sourceHeight - 1 - i);
        uint32_t* out = DestinationRow(w, i);
        if (stream)
            MirrorRunApart<false>(in, out, W);  // source rows walked upward
        else
            MirrorRun(in, out, W);
    }
    StreamFence();
    CountRows(w, range->endRow - range->firstRow);
    return 0;
}

int32_t RotateNearest(RangeRecord* range) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    const double c = w.cosine, s = w.sine;
    for (int32_t i = range->firstRow; i < range->endRow; ++i) {
        uint32_t* out = DestinationRow(w, i);
        const double Y = w.minY + i;
        for (int32_t j = 0; j < w.head.columns; ++j) {
            const double X = w.minX + j;
            const double u = X * c + Y * s, v = Y * c - X * s;
            // Truncation lands inside exactly when -1 < u < W (and likewise v).
            const bool inside = u > -1 && v > -1 && u < w.sourceWidth && v < w.sourceHeight;
            out[j] = inside ? SourceRow(w, static_cast<int64_t>(v))[static_cast<int64_t>(u)] : w.backPixel;
        }
        CountRows(w, 1);
    }
    return 0;
}

int32_t RotateBilinear(RangeRecord* range) {
    auto& w = *static_cast<RotateWork*>(range->descriptor);
    const double c = w.cosine, s = w.sine;
    for (int32_t i = range->firstRow; i < range->endRow; ++i) {
        uint32_t* out = DestinationRow(w, i);
        const double Y = w.minY + i;
        for (int32_t j = 0; j < w.head.columns; ++j) {
            const double X = w.minX + j;
            const double u = X * c + Y * s, v = Y * c - X * s;
            if (FarOutside(w, u, v)) {
                out[j] = w.backPixel;  // all four samples are the back pixel
                continue;
            }
            const int64_t x0 = static_cast<int64_t>(u) - (u < 0 ? 1 : 0), x1 = x0 + 1;
            const int64_t y0 = static_cast<int64_t>(v) - (v < 0 ? 1 : 0), y1 = y0 + 1;
            const uint32_t ax = static_cast<uint32_t>((double(x1) - u) * 256);
            const uint32_t ay = static_cast<uint32_t>((double(y1) - v) * 256);
            const uint32_t p00 = Sample(w, x0, y0), p10 = Sample(w, x1, y0), p01 = Sample(w, x0, y1),
                           p11 = Sample(w, x1, y1);
            uint32_t result = p00 & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t top = ((p00 >> shift & 0xFF) * ax + (p10 >> shift & 0xFF) * (256 - ax)) >> 8;
                const uint32_t bottom = ((p01 >> shift & 0xFF) * ax + (p11 >> shift & 0xFF) * (256 - ax)) >> 8;
                result |= ((top * ay + bottom * (256 - ay)) >> 8) << shift;
            }
            out[j] = result;
        }
        CountRows(w, 1);
    }
    return 0;
}

}  // namespace rotation
