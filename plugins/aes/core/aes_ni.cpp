// ECB and CBC on AES-NI: eight independent blocks in flight where the mode
// allows it (the instructions' latency is several cycles, their throughput
// one or two per cycle), one chain with its XORs folded into the round keys
// for CBC encryption.
#include <immintrin.h>

#include "aes_hw.h"
#include "aes_hw_keys.h"

namespace aes::hw {
namespace {

using detail::LoadRoundKeys;

constexpr int kLanes = 8;

[[AES_NI_TARGET, gnu::always_inline]] inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

[[AES_NI_TARGET, gnu::always_inline]] inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

template <int Rounds, int N>
[[AES_NI_TARGET, gnu::always_inline]] inline void Encrypt(const __m128i* k, __m128i* b) {
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) b[j] = _mm_xor_si128(b[j], k[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) b[j] = _mm_aesenc_si128(b[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) b[j] = _mm_aesenclast_si128(b[j], k[Rounds]);
}

// `k` holds the equivalent inverse cipher's keys in encryption order, so the
// rounds walk it backwards.
template <int Rounds, int N>
[[AES_NI_TARGET, gnu::always_inline]] inline void Decrypt(const __m128i* k, __m128i* b) {
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) b[j] = _mm_xor_si128(b[j], k[Rounds]);
#pragma GCC unroll 14
    for (int r = Rounds - 1; r > 0; --r) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) b[j] = _mm_aesdec_si128(b[j], k[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) b[j] = _mm_aesdeclast_si128(b[j], k[0]);
}

template <int Rounds, bool Enc>
[[AES_NI_TARGET]] void Ecb(const uint32_t* words, const uint8_t* in, uint8_t* out,
                           size_t blocks) {
    __m128i k[Rounds + 1];
    LoadRoundKeys<Rounds>(words, k);
    for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
        __m128i b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = Load(in + 16 * j);
        if constexpr (Enc) Encrypt<Rounds, kLanes>(k, b);
        else Decrypt<Rounds, kLanes>(k, b);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) Store(out + 16 * j, b[j]);
    }
    for (; blocks; --blocks, in += 16, out += 16) {
        __m128i b = Load(in);
        if constexpr (Enc) Encrypt<Rounds, 1>(k, &b);
        else Decrypt<Rounds, 1>(k, &b);
        Store(out, b);
    }
}

// The chain runs through the rounds only: the last round's key carries the
// next plaintext block and the first round key, so aesenclast hands over the
// next block's input directly; the ciphertext comes off the chain.
template <int Rounds>
[[AES_NI_TARGET]] void CbcEnc(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    __m128i k[Rounds + 1];
    LoadRoundKeys<Rounds>(st.encKeys, k);
    __m128i x = _mm_xor_si128(_mm_xor_si128(Load(in), Load(st.chain)), k[0]);
    for (;; in += 16, out += 16) {
#pragma GCC unroll 14
        for (int r = 1; r < Rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
        if (--blocks == 0) {
            x = _mm_aesenclast_si128(x, k[Rounds]);
            Store(out, x);
            Store(st.chain, x);
            return;
        }
        const __m128i next = _mm_xor_si128(Load(in + 16), k[0]);  // read before `out` is written
        x = _mm_aesenclast_si128(x, _mm_xor_si128(next, k[Rounds]));
        Store(out, _mm_xor_si128(x, next));
    }
}

template <int Rounds>
[[AES_NI_TARGET]] void CbcDec(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    __m128i k[Rounds + 1];
    LoadRoundKeys<Rounds>(st.decKeys, k);
    __m128i prev = Load(st.chain);
    for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
        __m128i c[kLanes], b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = c[j] = Load(in + 16 * j);
        Decrypt<Rounds, kLanes>(k, b);
        Store(out, _mm_xor_si128(b[0], prev));
#pragma GCC unroll 8
        for (int j = 1; j < kLanes; ++j) Store(out + 16 * j, _mm_xor_si128(b[j], c[j - 1]));
        prev = c[kLanes - 1];
    }
    for (; blocks; --blocks, in += 16, out += 16) {
        const __m128i c = Load(in);
        __m128i b = c;
        Decrypt<Rounds, 1>(k, &b);
        Store(out, _mm_xor_si128(b, prev));
        prev = c;
    }
    Store(st.chain, prev);
}

}  // namespace

void EcbEncryptNi(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    switch (Rounds(st)) {
        case 14: Ecb<14, true>(st.encKeys, in, out, blocks); break;
        case 12: Ecb<12, true>(st.encKeys, in, out, blocks); break;
        default: Ecb<10, true>(st.encKeys, in, out, blocks); break;
    }
}

void EcbDecryptNi(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    switch (Rounds(st)) {
        case 14: Ecb<14, false>(st.decKeys, in, out, blocks); break;
        case 12: Ecb<12, false>(st.decKeys, in, out, blocks); break;
        default: Ecb<10, false>(st.decKeys, in, out, blocks); break;
    }
}

void CbcEncryptNi(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    if (blocks == 0) return;
    switch (Rounds(st)) {
        case 14: CbcEnc<14>(st, in, out, blocks); break;
        case 12: CbcEnc<12>(st, in, out, blocks); break;
        default: CbcEnc<10>(st, in, out, blocks); break;
    }
}

void CbcDecryptNi(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    switch (Rounds(st)) {
        case 14: CbcDec<14>(st, in, out, blocks); break;
        case 12: CbcDec<12>(st, in, out, blocks); break;
        default: CbcDec<10>(st, in, out, blocks); break;
    }
}

}  // namespace aes::hw
