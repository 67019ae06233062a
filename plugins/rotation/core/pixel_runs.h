// Runs of 32-bit pixels moved four at a time where SSE2 is there: a 4-pixel
// reversal, a 4x4 transpose and stores that bypass the cache, with plain
// fallbacks. Host-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rotation {

#ifdef __SSE2__
using Quad = __m128i;
inline Quad LoadQuad(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreQuad(uint32_t* p, Quad q) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q); }
inline Quad Reversed(Quad q) { return _mm_shuffle_epi32(q, _MM_SHUFFLE(0, 1, 2, 3)); }
// p on a 16-byte boundary; the quad goes to memory without filling the cache.
inline void StreamQuad(uint32_t* p, Quad q) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), q); }
// Orders the streamed stores before whatever the thread does next.
inline void StreamFence() { _mm_sfence(); }
inline void PrefetchLine(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T1); }
// Rows a, b, c, d become columns.
inline void Transpose(Quad& a, Quad& b, Quad& c, Quad& d) {
    const Quad ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const Quad cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0), b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1), d = _mm_unpackhi_epi64(ab1, cd1);
}
#else
struct Quad {
    uint32_t v[4];
};
inline Quad LoadQuad(const uint32_t* p) { Quad q; std::memcpy(q.v, p, 16); return q; }
inline void StoreQuad(uint32_t* p, Quad q) { std::memcpy(p, q.v, 16); }
inline Quad Reversed(Quad q) { return Quad{{q.v[3], q.v[2], q.v[1], q.v[0]}}; }
inline void StreamQuad(uint32_t* p, Quad q) { StoreQuad(p, q); }
inline void StreamFence() {}
inline void PrefetchLine(const void*) {}
inline void Transpose(Quad& a, Quad& b, Quad& c, Quad& d) {
    Quad* r[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const uint32_t t = r[i]->v[j];
            r[i]->v[j] = r[j]->v[i];
            r[j]->v[i] = t;
        }
}
#endif

// out[j] = in[n - 1 - j] for a row of n pixels; `out` may be `in` itself
// (each pair is read before either is written) or a row apart from it.
inline void MirrorRun(const uint32_t* in, uint32_t* out, int32_t n) {
    int32_t i = 0, k = n;
    for (; k - i >= 8; i += 4, k -= 4) {
        const Quad left = LoadQuad(in + i), right = LoadQuad(in + k - 4);
        StoreQuad(out + i, Reversed(right));
        StoreQuad(out + k - 4, Reversed(left));
    }
    for (; i < k; ++i, --k) {
        const uint32_t left = in[i], right = in[k - 1];
        out[i] = right;
        out[k - 1] = left;
    }
}

// Destinations at least this big are written with streamed stores: they do
// not fit in the caches, so filling the cache with them would only evict the
// source and cost a read of every destination line first.
constexpr size_t kStreamBytes = size_t{4} << 20;

inline bool QuadAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

// Copies into a row apart from `in`, streaming whole quads. The source is
// read forward or backward as asked: walking rows down, read them forward,
// walking up, backward, so that all reads form one stream in memory order
// (a sawtooth of reads defeats the prefetcher and costs twice the time).

// out[j] = in[n - 1 - j].
template <bool Forward>
inline void MirrorRunApart(const uint32_t* in, uint32_t* out, int32_t n) {
    if (Forward) {
        int32_t j = 0;  // source pixels done
        for (; j < n && !QuadAligned(out + n - j); ++j) out[n - 1 - j] = in[j];
        for (; j + 4 <= n; j += 4) StreamQuad(out + n - 4 - j, Reversed(LoadQuad(in + j)));
        for (; j < n; ++j) out[n - 1 - j] = in[j];
    } else {
        int32_t j = 0;  // destination pixels done
        for (; j < n && !QuadAligned(out + j); ++j) out[j] = in[n - 1 - j];
        for (; j + 4 <= n; j += 4) StreamQuad(out + j, Reversed(LoadQuad(in + n - 4 - j)));
        for (; j < n; ++j) out[j] = in[n - 1 - j];
    }
}

// out[j] = in[j].
template <bool Forward>
inline void CopyRunApart(const uint32_t* in, uint32_t* out, int32_t n) {
    if (Forward) {
        int32_t j = 0;
        for (; j < n && !QuadAligned(out + j); ++j) out[j] = in[j];
        for (; j + 4 <= n; j += 4) StreamQuad(out + j, LoadQuad(in + j));
        for (; j < n; ++j) out[j] = in[j];
    } else {
        int32_t e = n;  // pixels from e on are done
        for (; e > 0 && !QuadAligned(out + e); --e) out[e - 1] = in[e - 1];
        for (; e >= 4; e -= 4) StreamQuad(out + e - 4, LoadQuad(in + e - 4));
        for (; e > 0; --e) out[e - 1] = in[e - 1];
    }
}

}  // namespace rotation
