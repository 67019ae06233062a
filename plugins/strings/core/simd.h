// Vector helpers the codecs share, and which instruction sets this machine
// has. x86-64 always has SSE2; SSSE3 and AVX2 paths are chosen at run time.
#pragma once
#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define STRCORE_X86 1
#include <immintrin.h>
#endif

namespace strcore::simd {

#if defined(STRCORE_X86)
inline bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Values of 16 hexadecimal digit characters (0 for other bytes) and a mask
// of the bytes that are digits. Every digit lies below 0x80, so signed
// comparisons classify all bytes correctly.
inline __m128i HexDigitValues(__m128i c, __m128i* isDigit) {
    auto in = [&](char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    const __m128i dec = in('0', '9');
    const __m128i upper = in('A', 'F');
    const __m128i lower = in('a', 'f');
    if (isDigit) *isDigit = _mm_or_si128(dec, _mm_or_si128(upper, lower));
    return _mm_or_si128(_mm_and_si128(dec, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                        _mm_or_si128(_mm_and_si128(upper, _mm_sub_epi8(c, _mm_set1_epi8('A' - 10))),
                                     _mm_and_si128(lower, _mm_sub_epi8(c, _mm_set1_epi8('a' - 10)))));
}

// The same for 32 bytes; needs AVX2 (callers carry the target attribute).
__attribute__((target("avx2"))) inline __m256i InRange256(__m256i c, char lo, char hi) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(static_cast<char>(lo - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(hi + 1)), c));
}

__attribute__((target("avx2"))) inline __m256i HexDigitValues256(__m256i c, __m256i* isDigit) {
    const __m256i dec = InRange256(c, '0', '9');
    const __m256i upper = InRange256(c, 'A', 'F');
    const __m256i lower = InRange256(c, 'a', 'f');
    if (isDigit) *isDigit = _mm256_or_si256(dec, _mm256_or_si256(upper, lower));
    return _mm256_or_si256(
        _mm256_and_si256(dec, _mm256_sub_epi8(c, _mm256_set1_epi8('0'))),
        _mm256_or_si256(_mm256_and_si256(upper, _mm256_sub_epi8(c, _mm256_set1_epi8('A' - 10))),
                        _mm256_and_si256(lower, _mm256_sub_epi8(c, _mm256_set1_epi8('a' - 10)))));
}

__attribute__((target("avx2"))) inline uint32_t Mask256(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// Shuffle controls that move the bytes whose bits are set in an 8-bit mask
// to the front, in order (for pshufb).
inline constexpr auto kLeftPack = [] {
    std::array<std::array<uint8_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b)
            if (m & (1 << b)) t[m][k++] = static_cast<uint8_t>(b);
        while (k < 8) t[m][k++] = 0x80;
    }
    return t;
}();
#endif

}  // namespace strcore::simd
