// Timing loops for round_limits.h.
#include "round_limits.h"

#include <immintrin.h>

#include <chrono>
#include <cstdint>

namespace aes_bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long kIterations = 4'000'000;

template <typename Body>
double BestNs(Body body) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        body();
        const std::chrono::duration<double, std::nano> t = Clock::now() - start;
        if (t.count() < best) best = t.count();
    }
    return best;
}

// 64 dependent one-cycle adds per pass.
double NsPerCycle() {
    uint64_t x = 1;
    const double ns = BestNs([&] {
        for (long i = 0; i < kIterations; ++i)
            asm volatile(".rept 64\n\taddq %0, %0\n\t.endr" : "+r"(x));
    });
    return ns / (kIterations * 64.0);
}

// The loops carry their own target; the lambdas that time them do not.
[[gnu::target("aes")]] void Chain(long n) {
    __m128i x = _mm_set1_epi32(1);
    const __m128i k = _mm_set1_epi32(7);
    for (long i = 0; i < n; ++i) {
#pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) x = _mm_aesenc_si128(x, k);
        asm volatile("" : "+x"(x));
    }
}

constexpr int kChains = 12;
volatile int gSink;  // keeps the chains' results alive

[[gnu::target("aes")]] void Chains(long n) {
    __m128i x[kChains];
    for (int j = 0; j < kChains; ++j) x[j] = _mm_set1_epi32(j);
    const __m128i k = _mm_set1_epi32(7);
    for (long i = 0; i < n; ++i) {
#pragma GCC unroll 12
        for (int j = 0; j < kChains; ++j) {
            x[j] = _mm_aesenc_si128(x[j], k);
        }
    }
    for (int j = 0; j < kChains; ++j) gSink = _mm_cvtsi128_si32(x[j]);
}

[[gnu::target("vaes,avx2")]] void WideChains(long n) {
    __m256i x[kChains];
    for (int j = 0; j < kChains; ++j) x[j] = _mm256_set1_epi32(j);
    const __m256i k = _mm256_set1_epi32(7);
    for (long i = 0; i < n; ++i) {
#pragma GCC unroll 12
        for (int j = 0; j < kChains; ++j) {
            x[j] = _mm256_aesenc_epi128(x[j], k);
        }
    }
    for (int j = 0; j < kChains; ++j) gSink = _mm256_cvtsi256_si32(x[j]);
    _mm256_zeroupper();
}

double LatencyNs() { return BestNs([] { Chain(kIterations); }) / (kIterations * 16.0); }

double PerBlockNs() { return BestNs([] { Chains(kIterations); }) / (kIterations * double(kChains)); }

double PerBlockWideNs() {
    return BestNs([] { WideChains(kIterations); }) / (kIterations * 2.0 * kChains);
}

}  // namespace

RoundLimits MeasureRoundLimits() {
    RoundLimits r;
    __builtin_cpu_init();
    r.nsPerCycle = NsPerCycle();
    if (!__builtin_cpu_supports("aes")) return r;
    r.latencyNs = LatencyNs();
    r.perBlockNs = PerBlockNs();
    if (__builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx2"))
        r.perBlockWideNs = PerBlockWideNs();
    return r;
}

}  // namespace aes_bench
