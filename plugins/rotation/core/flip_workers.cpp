// Flip workers. Each reads both pixels of a pair before writing either, so
// the same workers copy into a new picture and mirror in place; a big new
// picture is written with streamed stores.
#include <algorithm>
#include <cstring>

#include "core/effect_work.h"
#include "core/pixel_runs.h"

namespace rotation {
namespace {

using imagefilter::RangeRecord;

const uint32_t* SourceRow(const FlipWork& w, int64_t row) {
    return reinterpret_cast<const uint32_t*>(w.head.sourcePixels + row * w.head.sourceStride);
}
uint32_t* DestinationRow(const FlipWork& w, int64_t row) {
    return reinterpret_cast<uint32_t*>(w.head.destinationPixels + row * w.head.destinationStride);
}

// Rows walked top down in memory order: each is read forward.
void MirrorRow(const FlipWork& w, const uint32_t* in, uint32_t* out) {
    if (StreamsInto(w.head))
        MirrorRunApart<true>(in, out, w.head.columns);
    else
        MirrorRun(in, out, w.head.columns);
}

}  // namespace

int32_t FlipHorizontal(RangeRecord* range) {
    auto& w = *static_cast<FlipWork*>(range->descriptor);
    for (int32_t i = range->firstRow; i < range->endRow; ++i) MirrorRow(w, SourceRow(w, i), DestinationRow(w, i));
    StreamFence();
    return 0;
}

int32_t FlipVertical(RangeRecord* range) {
    auto& w = *static_cast<FlipWork*>(range->descriptor);
    for (int32_t i = range->firstRow; i < range->endRow; ++i) {
        const int32_t c = w.height - 1 - i;
        const uint32_t *a = SourceRow(w, i), *b = SourceRow(w, c);
        uint32_t *outA = DestinationRow(w, i), *outB = DestinationRow(w, c);
        const size_t n = static_cast<size_t>(w.head.columns);
        if (outA == a) {  // in place: the two rows trade pixels
            if (a != b) std::swap_ranges(outA, outA + n, outB);
        } else if (StreamsInto(w.head)) {
            // Row a walks down, row b up: each read in its own direction.
            CopyRunApart<true>(a, outB, w.head.columns);
            if (outA != outB) CopyRunApart<false>(b, outA, w.head.columns);
        } else {
            std::memcpy(outB, a, n * 4);
            std::memcpy(outA, b, n * 4);
        }
    }
    StreamFence();
    return 0;
}

int32_t FlipBoth(RangeRecord* range) {
    auto& w = *static_cast<FlipWork*>(range->descriptor);
    const int32_t W = w.head.columns;
    for (int32_t i = range->firstRow; i < range->endRow; ++i) {
        const int32_t c = w.height - 1 - i;
        if (c == i) {
            MirrorRow(w, SourceRow(w, i), DestinationRow(w, i));
            continue;
        }
        const uint32_t *a = SourceRow(w, i), *b = SourceRow(w, c);
        uint32_t *outA = DestinationRow(w, i), *outB = DestinationRow(w, c);
        if (StreamsInto(w.head)) {
            MirrorRunApart<true>(a, outB, W);
            MirrorRunApart<false>(b, outA, W);
            continue;
        }
        // Quads from both ends; each is read before the place it came from
        // is written, so in place works too.
        int32_t j = 0;
        for (; j + 4 <= W; j += 4) {
            const Quad fromA = LoadQuad(a + W - 4 - j), fromB = LoadQuad(b + j);
            StoreQuad(outB + j, Reversed(fromA));
            StoreQuad(outA + W - 4 - j, Reversed(fromB));
        }
        for (; j < W; ++j) {
            const uint32_t fromA = a[W - 1 - j], fromB = b[j];
            outB[j] = fromA;
            outA[W - 1 - j] = fromB;
        }
    }
    StreamFence();
    return 0;
}

}  // namespace rotation
