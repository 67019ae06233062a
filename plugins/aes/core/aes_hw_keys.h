// Round keys for the AES instructions: the state's 32-bit schedule words hold
// the key bytes most significant first; the instructions want them in order.
#pragma once
#include <immintrin.h>

#include <cstdint>

#define AES_NI_TARGET gnu::target("aes,ssse3")

namespace aes::hw::detail {

[[AES_NI_TARGET, gnu::always_inline]] inline __m128i RoundKey(const uint32_t* words) {
    const __m128i swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), swap);
}

template <int Rounds>
[[AES_NI_TARGET, gnu::always_inline]] inline void LoadRoundKeys(const uint32_t* words,
                                                                __m128i k[Rounds + 1]) {
#pragma GCC unroll 15
    for (int i = 0; i <= Rounds; ++i) k[i] = RoundKey(words + 4 * i);
}

}  // namespace aes::hw::detail
