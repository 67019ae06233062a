// The unrolled round functions, kept inline so the bulk loops of each mode
// pick the round count once per call rather than once per block.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "aes_tables.h"

namespace aes::detail {

inline uint32_t Load(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
}

inline void Store(uint8_t* p, uint32_t w) {
    w = __builtin_bswap32(w);
    std::memcpy(p, &w, 4);
}

inline uint32_t B0(uint32_t w) { return w >> 24; }
inline uint32_t B1(uint32_t w) { return (w >> 16) & 0xFF; }
inline uint32_t B2(uint32_t w) { return (w >> 8) & 0xFF; }
inline uint32_t B3(uint32_t w) { return w & 0xFF; }

struct State {
    uint32_t s0, s1, s2, s3;
};

inline State LoadState(const uint8_t* in, const uint32_t* rk) {
    return {Load(in) ^ rk[0], Load(in + 4) ^ rk[1], Load(in + 8) ^ rk[2], Load(in + 12) ^ rk[3]};
}

inline void StoreState(uint8_t* out, const State& s) {
    Store(out, s.s0);
    Store(out + 4, s.s1);
    Store(out + 8, s.s2);
    Store(out + 12, s.s3);
}

[[gnu::always_inline]] inline State EncryptRound(const State& s, const uint32_t* rk) {
    const auto& t = kTables.te;
    return {t[0][B0(s.s0)] ^ t[1][B1(s.s1)] ^ t[2][B2(s.s2)] ^ t[3][B3(s.s3)] ^ rk[0],
            t[0][B0(s.s1)] ^ t[1][B1(s.s2)] ^ t[2][B2(s.s3)] ^ t[3][B3(s.s0)] ^ rk[1],
            t[0][B0(s.s2)] ^ t[1][B1(s.s3)] ^ t[2][B2(s.s0)] ^ t[3][B3(s.s1)] ^ rk[2],
            t[0][B0(s.s3)] ^ t[1][B1(s.s0)] ^ t[2][B2(s.s1)] ^ t[3][B3(s.s2)] ^ rk[3]};
}

[[gnu::always_inline]] inline State EncryptLastRound(const State& s, const uint32_t* rk) {
    const uint8_t* t = kTables.sbox;
    auto col = [t](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return (uint32_t{t[B0(a)]} << 24) | (uint32_t{t[B1(b)]} << 16) |
               (uint32_t{t[B2(c)]} << 8) | uint32_t{t[B3(d)]};
    };
    return {col(s.s0, s.s1, s.s2, s.s3) ^ rk[0], col(s.s1, s.s2, s.s3, s.s0) ^ rk[1],
            col(s.s2, s.s3, s.s0, s.s1) ^ rk[2], col(s.s3, s.s0, s.s1, s.s2) ^ rk[3]};
}

[[gnu::always_inline]] inline State DecryptRound(const State& s, const uint32_t* rk) {
    const auto& t = kTables.td;
    return {t[0][B0(s.s0)] ^ t[1][B1(s.s3)] ^ t[2][B2(s.s2)] ^ t[3][B3(s.s1)] ^ rk[0],
            t[0][B0(s.s1)] ^ t[1][B1(s.s0)] ^ t[2][B2(s.s3)] ^ t[3][B3(s.s2)] ^ rk[1],
            t[0][B0(s.s2)] ^ t[1][B1(s.s1)] ^ t[2][B2(s.s0)] ^ t[3][B3(s.s3)] ^ rk[2],
            t[0][B0(s.s3)] ^ t[1][B1(s.s2)] ^ t[2][B2(s.s1)] ^ t[3][B3(s.s0)] ^ rk[3]};
}

[[gnu::always_inline]] inline State DecryptLastRound(const State& s, const uint32_t* rk) {
    const uint8_t* t = kTables.invSbox;
    auto col = [t](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return (uint32_t{t[B0(a)]} << 24) | (uint32_t{t[B1(b)]} << 16) |
               (uint32_t{t[B2(c)]} << 8) | uint32_t{t[B3(d)]};
    };
    return {col(s.s0, s.s3, s.s2, s.s1) ^ rk[0], col(s.s1, s.s0, s.s3, s.s2) ^ rk[1],
            col(s.s2, s.s1, s.s0, s.s3) ^ rk[2], col(s.s3, s.s2, s.s1, s.s0) ^ rk[3]};
}

// Rounds 1 .. Rounds-1 written out one after another.
template <int Rounds, size_t... R>
[[gnu::always_inline]] inline State EncryptMiddle(State s, const uint32_t* rk,
                                                  std::index_sequence<R...>) {
    ((s = EncryptRound(s, rk + 4 * (R + 1))), ...);
    return s;
}

template <int Rounds, size_t... R>
[[gnu::always_inline]] inline State DecryptMiddle(State s, const uint32_t* dk,
                                                  std::index_sequence<R...>) {
    ((s = DecryptRound(s, dk + 4 * (Rounds - 1 - R))), ...);
    return s;
}

// Encrypts the state that already holds the first round key.
template <int Rounds>
[[gnu::always_inline]] inline State EncryptRounds(State s, const uint32_t* rk) {
    s = EncryptMiddle<Rounds>(s, rk, std::make_index_sequence<Rounds - 1>{});
    return EncryptLastRound(s, rk + 4 * Rounds);
}

// Decrypts the state that already holds the last round key (dk + 4 * Rounds).
template <int Rounds>
[[gnu::always_inline]] inline State DecryptRounds(State s, const uint32_t* dk) {
    s = DecryptMiddle<Rounds>(s, dk, std::make_index_sequence<Rounds - 1>{});
    return DecryptLastRound(s, dk);
}

// Two independent blocks at once: their rounds interleave, which keeps more
// table loads in flight than one block's dependency chain allows.
struct Pair {
    State a, b;
};

template <int Rounds, size_t... R>
[[gnu::always_inline]] inline Pair EncryptMiddle2(Pair p, const uint32_t* rk,
                                                  std::index_sequence<R...>) {
    ((p.a = EncryptRound(p.a, rk + 4 * (R + 1)), p.b = EncryptRound(p.b, rk + 4 * (R + 1))), ...);
    return p;
}

template <int Rounds, size_t... R>
[[gnu::always_inline]] inline Pair DecryptMiddle2(Pair p, const uint32_t* dk,
                                                  std::index_sequence<R...>) {
    ((p.a = DecryptRound(p.a, dk + 4 * (Rounds - 1 - R)),
      p.b = DecryptRound(p.b, dk + 4 * (Rounds - 1 - R))),
     ...);
    return p;
}

template <int Rounds>
[[gnu::always_inline]] inline Pair EncryptRounds2(Pair p, const uint32_t* rk) {
    p = EncryptMiddle2<Rounds>(p, rk, std::make_index_sequence<Rounds - 1>{});
    return {EncryptLastRound(p.a, rk + 4 * Rounds), EncryptLastRound(p.b, rk + 4 * Rounds)};
}

template <int Rounds>
[[gnu::always_inline]] inline Pair DecryptRounds2(Pair p, const uint32_t* dk) {
    p = DecryptMiddle2<Rounds>(p, dk, std::make_index_sequence<Rounds - 1>{});
    return {DecryptLastRound(p.a, dk), DecryptLastRound(p.b, dk)};
}

}  // namespace aes::detail
