// Quarter turns on AVX2: tiles of a few destination rows walked along their
// length in transposed 8x8 blocks, the destination streamed past the cache
// when big, the source lines a cache line of columns on fetched ahead. All
// code here is compiled for AVX2 and kept internal, so none of it is shared
// with (or chosen by the linker for) the plain workers.
#include "core/wide_turns.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RB_WIDE_TURNS 1
#endif

namespace rotation {

namespace {
std::atomic<bool> gWideOff{false};
}  // namespace

void SetWideTurnsOff(bool off) { gWideOff.store(off, std::memory_order_relaxed); }

#ifdef RB_WIDE_TURNS
namespace {

#define RB_AVX2 __attribute__((target("avx2")))

constexpr int32_t kRowBlock = 16, kColumnBlock = 1024;  // destination rows and columns of a tile
constexpr int32_t kLinePixels = 16;

RB_AVX2 inline const uint32_t* SourceRow(const RotateWork& w, int64_t row) {
    return reinterpret_cast<const uint32_t*>(w.head.sourcePixels + row * w.head.sourceStride);
}
RB_AVX2 inline uint32_t* DestinationRow(const RotateWork& w, int64_t row) {
    return reinterpret_cast<uint32_t*>(w.head.destinationPixels + row * w.head.destinationStride);
}

// Rows r[0..7] of eight pixels become columns.
RB_AVX2 inline void Transpose8(__m256i* r) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20), r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20), r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31), r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31), r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

template <bool Like90>
RB_AVX2 inline uint32_t SourcePixel(const RotateWork& w, int32_t i, int32_t j) {
    return Like90 ? SourceRow(w, w.sourceHeight - 1 - j)[i] : SourceRow(w, j)[w.sourceWidth - 1 - i];
}

// The 8x8 block of destination rows i.. and columns j.., rows in q.
template <bool Like90>
RB_AVX2 inline void LoadBlock(const RotateWork& w, int32_t i, int32_t j, bool fetch, __m256i* q) {
    if (Like90) {
        const int32_t top = w.sourceHeight - 1 - j;
        if (fetch && i + kLinePixels < w.sourceWidth)
            for (int m = 0; m < 8; ++m) _mm_prefetch(reinterpret_cast<const char*>(SourceRow(w, top - m) + i + kLinePixels), _MM_HINT_T1);
        for (int m = 0; m < 8; ++m) q[m] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SourceRow(w, top - m) + i));
        Transpose8(q);
    } else {
        const int32_t left = w.sourceWidth - 8 - i;
        if (fetch && left >= kLinePixels)
            for (int m = 0; m < 8; ++m) _mm_prefetch(reinterpret_cast<const char*>(SourceRow(w, j + m) + left - kLinePixels), _MM_HINT_T1);
        __m256i in[8];
        for (int m = 0; m < 8; ++m) in[m] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SourceRow(w, j + m) + left));
        Transpose8(in);
        for (int k = 0; k < 8; ++k) q[k] = in[7 - k];
    }
}

template <bool Like90>
RB_AVX2 void Turn(const RotateWork& w, int32_t first, int32_t end) {
    const int32_t columns = w.head.columns;
    const bool stream = StreamsInto(w.head) && reinterpret_cast<uintptr_t>(w.head.destinationPixels) % 32 == 0 &&
                        w.head.destinationStride % 32 == 0;
    __m256i q[8];
    for (int32_t i0 = first; i0 < end; i0 += kRowBlock) {
        const int32_t i1 = i0 + kRowBlock < end ? i0 + kRowBlock : end;
        const int32_t i8 = i0 + (i1 - i0) / 8 * 8;
        for (int32_t j0 = 0; j0 < columns; j0 += kColumnBlock) {
            const int32_t j1 = j0 + kColumnBlock < columns ? j0 + kColumnBlock : columns;
            const int32_t j8 = j0 + (j1 - j0) / 8 * 8;
            for (int32_t i = i0; i < i8; i += 8) {
                const bool fetch = i % kLinePixels == 0;
                for (int32_t j = j0; j < j8; j += 8) {
                    LoadBlock<Like90>(w, i, j, fetch, q);
                    for (int k = 0; k < 8; ++k) {
                        auto* to = reinterpret_cast<__m256i*>(DestinationRow(w, i + k) + j);
                        if (stream)
                            _mm256_stream_si256(to, q[k]);
                        else
                            _mm256_storeu_si256(to, q[k]);
                    }
                }
            }
            for (int32_t i = i0; i < i1; ++i) {
                uint32_t* out = DestinationRow(w, i);
                for (int32_t j = i < i8 ? j8 : j0; j < j1; ++j) out[j] = SourcePixel<Like90>(w, i, j);
            }
        }
    }
    _mm_sfence();
}

}  // namespace

bool WideTurnsAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available && !gWideOff.load(std::memory_order_relaxed);
}

void WideQuarterTurn(const RotateWork& w, int32_t first, int32_t end, bool likeRotate90) {
    if (likeRotate90)
        Turn<true>(w, first, end);
    else
        Turn<false>(w, first, end);
}

#else

bool WideTurnsAvailable() { return false; }
void WideQuarterTurn(const RotateWork&, int32_t, int32_t, bool) {}

#endif

}  // namespace rotation
