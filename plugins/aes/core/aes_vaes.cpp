// ECB and CBC decryption on the 256-bit AES instructions: two blocks per
// register, eight registers (sixteen blocks) in flight; the last few blocks
// go through the 128-bit code.
#include <immintrin.h>

#include "aes_hw.h"
#include "aes_hw_keys.h"

#define AES_WIDE_TARGET gnu::target("vaes,avx2,aes,ssse3")

namespace aes::hw {
namespace {

constexpr int kLanes = 8;
constexpr size_t kGroup = 2 * kLanes;  // blocks per pass

template <int Rounds>
[[AES_WIDE_TARGET, gnu::always_inline]] inline void LoadWideKeys(const uint32_t* words,
                                                                 __m256i k[Rounds + 1]) {
#pragma GCC unroll 15
    for (int i = 0; i <= Rounds; ++i) k[i] = _mm256_broadcastsi128_si256(detail::RoundKey(words + 4 * i));
}

[[AES_WIDE_TARGET, gnu::always_inline]] inline __m256i Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[AES_WIDE_TARGET, gnu::always_inline]] inline void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

template <int Rounds>
[[AES_WIDE_TARGET, gnu::always_inline]] inline void Encrypt(const __m256i* k, __m256i* b) {
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm256_xor_si256(b[j], k[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = _mm256_aesenc_epi128(b[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm256_aesenclast_epi128(b[j], k[Rounds]);
}

template <int Rounds>
[[AES_WIDE_TARGET, gnu::always_inline]] inline void Decrypt(const __m256i* k, __m256i* b) {
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm256_xor_si256(b[j], k[Rounds]);
#pragma GCC unroll 14
    for (int r = Rounds - 1; r > 0; --r) {
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = _mm256_aesdec_epi128(b[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm256_aesdeclast_epi128(b[j], k[0]);
}

// Returns the blocks left over for the 128-bit code.
template <int Rounds, bool Enc>
[[AES_WIDE_TARGET]] size_t Ecb(const uint32_t* words, const uint8_t*& in, uint8_t*& out,
                               size_t blocks) {
    __m256i k[Rounds + 1];
    LoadWideKeys<Rounds>(words, k);
    for (; blocks >= kGroup; blocks -= kGroup, in += 16 * kGroup, out += 16 * kGroup) {
        __m256i b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = Load(in + 32 * j);
        if constexpr (Enc) Encrypt<Rounds>(k, b);
        else Decrypt<Rounds>(k, b);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) Store(out + 32 * j, b[j]);
    }
    _mm256_zeroupper();
    return blocks;
}

template <int Rounds>
[[AES_WIDE_TARGET]] size_t CbcDec(CipherState& st, const uint8_t*& in, uint8_t*& out,
                                  size_t blocks) {
    if (blocks < kGroup) return blocks;
    __m256i k[Rounds + 1];
    LoadWideKeys<Rounds>(st.decKeys, k);
    __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(st.chain));
    for (; blocks >= kGroup; blocks -= kGroup, in += 16 * kGroup, out += 16 * kGroup) {
        // Every ciphertext block of the pass is read before `out` is written.
        __m256i b[kLanes], x[kLanes];
        x[0] = _mm256_inserti128_si256(_mm256_castsi128_si256(prev),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), 1);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = Load(in + 32 * j);
#pragma GCC unroll 8
        for (int j = 1; j < kLanes; ++j) x[j] = Load(in + 32 * j - 16);
        prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (kGroup - 1)));
        Decrypt<Rounds>(k, b);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) Store(out + 32 * j, _mm256_xor_si256(b[j], x[j]));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(st.chain), prev);
    _mm256_zeroupper();
    return blocks;
}

template <bool Enc>
size_t EcbRounds(const CipherState& st, const uint8_t*& in, uint8_t*& out, size_t blocks) {
    const uint32_t* words = Enc ? st.encKeys : st.decKeys;
    switch (Rounds(st)) {
        case 14: return Ecb<14, Enc>(words, in, out, blocks);
        case 12: return Ecb<12, Enc>(words, in, out, blocks);
        default: return Ecb<10, Enc>(words, in, out, blocks);
    }
}

}  // namespace

void EcbEncryptWide(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    blocks = EcbRounds<true>(st, in, out, blocks);
    if (blocks) EcbEncryptNi(st, in, out, blocks);
}

void EcbDecryptWide(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    blocks = EcbRounds<false>(st, in, out, blocks);
    if (blocks) EcbDecryptNi(st, in, out, blocks);
}

void CbcDecryptWide(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    switch (Rounds(st)) {
        case 14: blocks = CbcDec<14>(st, in, out, blocks); break;
        case 12: blocks = CbcDec<12>(st, in, out, blocks); break;
        default: blocks = CbcDec<10>(st, in, out, blocks); break;
    }
    if (blocks) CbcDecryptNi(st, in, out, blocks);
}

}  // namespace aes::hw
