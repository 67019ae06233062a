#include <cstring>

#include "hex_digits.h"
#include "quoted_printable.h"
#include "simd.h"

namespace strcore {
namespace {

inline bool IsBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// Decodes the token at in[i]: one ordinary byte, one line break, or one
// "=" sequence. Every rule of the decoder lives here; the vector path only
// takes blocks that these rules would decode the same way.
inline __attribute__((always_inline)) void DecodeToken(const unsigned char* in, size_t n,
                                                       size_t& i, char*& o) {
    // Consumes the line break at k and its partner (CR LF or LF CR).
    auto skipBreak = [&](size_t k) {
        const unsigned char c = in[k++];
        if (k < n && IsBreak(in[k]) && in[k] != c) ++k;
        return k;
    };
    const unsigned char c = in[i];
    if (c == '=') {
        if (i + 2 < n) {
            const int hi = kHexValue[in[i + 1]];
            const int lo = kHexValue[in[i + 2]];
            if ((hi | lo) >= 0) {
                *o++ = static_cast<char>(hi * 16 + lo);
                i += 3;
                return;
            }
        }
        if (i + 1 < n && IsBreak(in[i + 1])) {
            i = skipBreak(i + 1);  // soft line break
        } else if (i + 1 < n && (in[i + 1] == ' ' || in[i + 1] == '\t')) {
            i += 2;
            while (i < n && !IsBreak(in[i])) ++i;
            if (i < n) i = skipBreak(i);
        } else if (i + 2 < n) {
            i += 3;  // not an escape: both bytes go
        } else {
            i = n;  // "=" with fewer than two bytes after it
        }
    } else if (IsBreak(c)) {
        *o++ = '\n';
        i = skipBreak(i);
    } else {
        *o++ = static_cast<char>(c);
        ++i;
    }
}

void DecodeScalar(const unsigned char* in, size_t n, size_t& i, char*& o) {
    while (i < n) DecodeToken(in, n, i, o);
}

#if defined(STRCORE_X86)
// Sixteen bytes at a time: ordinary bytes, "=XY" escapes, "=" CR LF soft
// breaks and CR LF pairs are decoded with masks and packed with pshufb. A
// block stops before anything else (which the token rules then take), and
// before an escape or pair that runs past its end.
__attribute__((target("ssse3"))) void DecodeSsse3(const unsigned char* in, size_t n, size_t& i,
                                                 char*& o) {
    const __m128i eqChar = _mm_set1_epi8('=');
    const __m128i crChar = _mm_set1_epi8('\r');
    const __m128i lfChar = _mm_set1_epi8('\n');
    const __m128i eight = _mm_set1_epi8(8);
    while (i + 18 <= n) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i eq = _mm_cmpeq_epi8(v0, eqChar);
        const uint32_t eqm = static_cast<uint32_t>(_mm_movemask_epi8(eq));
        const uint32_t crm = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, crChar)));
        const uint32_t lfm = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, lfChar)));
        if ((eqm | crm | lfm) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v0);
            i += 16;
            o += 16;
            continue;
        }
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2));
        __m128i ok1, ok2;
        const __m128i d1 = simd::HexDigitValues(v1, &ok1);
        const __m128i d2 = simd::HexDigitValues(v2, &ok2);
        const uint32_t okm = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(ok1, ok2)));
        const uint32_t cr1 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, crChar)));
        const uint32_t lf1 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, lfChar)));
        const uint32_t lf2 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, lfChar)));

        const uint32_t hexm = eqm & okm;
        const uint32_t softm = eqm & cr1 & lf2 & ~hexm;
        const uint32_t crlfm = crm & lf1;
        const uint32_t drop = ((hexm << 1) | (hexm << 2) | softm | (softm << 1) | (softm << 2)) & 0xFFFF;
        const uint32_t pairCr = crlfm & ~drop;
        const uint32_t bad = (eqm & ~hexm & ~softm) | (crm & ~drop & ~crlfm) |
                             (lfm & ~drop & ~(pairCr << 1));
        const uint32_t boundary = (eqm & 0xC000) | (pairCr & 0x8000);
        const uint32_t stop = bad | boundary;
        const int length = stop ? __builtin_ctz(stop) : 16;
        if (length == 0) {
            DecodeToken(in, n, i, o);
            continue;
        }
        const uint32_t keep = ~(drop | crm) & ((1u << length) - 1);
        const __m128i values =
            _mm_or_si128(_mm_and_si128(_mm_slli_epi16(d1, 4), _mm_set1_epi8(static_cast<char>(0xF0))), d2);
        const __m128i bytes = _mm_or_si128(_mm_and_si128(eq, values), _mm_andnot_si128(eq, v0));
        const __m128i lowPack =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kLeftPack[keep & 0xFF].data()));
        const __m128i highPack = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(simd::kLeftPack[keep >> 8].data())), eight);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, lowPack));
        o += __builtin_popcount(keep & 0xFF);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, highPack));
        o += __builtin_popcount(keep >> 8);
        i += static_cast<size_t>(length);
    }
    DecodeScalar(in, n, i, o);
}

// The same rules over 32 bytes, packed as four groups of eight.
__attribute__((target("avx2,popcnt"))) void DecodeAvx2(const unsigned char* in, size_t n, size_t& i,
                                                      char*& o) {
    const __m256i eqChar = _mm256_set1_epi8('=');
    const __m256i crChar = _mm256_set1_epi8('\r');
    const __m256i lfChar = _mm256_set1_epi8('\n');
    const __m128i eight = _mm_set1_epi8(8);
    while (i + 34 <= n) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i eq = _mm256_cmpeq_epi8(v0, eqChar);
        const uint32_t eqm = simd::Mask256(eq);
        const uint32_t crm = simd::Mask256(_mm256_cmpeq_epi8(v0, crChar));
        const uint32_t lfm = simd::Mask256(_mm256_cmpeq_epi8(v0, lfChar));
        if ((eqm | crm | lfm) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v0);
            i += 32;
            o += 32;
            continue;
        }
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 2));
        __m256i ok1, ok2;
        const __m256i d1 = simd::HexDigitValues256(v1, &ok1);
        const __m256i d2 = simd::HexDigitValues256(v2, &ok2);
        const uint32_t okm = simd::Mask256(_mm256_and_si256(ok1, ok2));
        const uint32_t cr1 = simd::Mask256(_mm256_cmpeq_epi8(v1, crChar));
        const uint32_t lf1 = simd::Mask256(_mm256_cmpeq_epi8(v1, lfChar));
        const uint32_t lf2 = simd::Mask256(_mm256_cmpeq_epi8(v2, lfChar));

        const uint64_t hexm = eqm & okm;
        const uint64_t softm = eqm & cr1 & lf2 & ~hexm;
        const uint64_t crlfm = crm & lf1;
        const uint64_t drop = ((hexm << 1) | (hexm << 2) | softm | (softm << 1) | (softm << 2)) & 0xFFFFFFFFu;
        const uint64_t pairCr = crlfm & ~drop;
        const uint64_t bad = (eqm & ~hexm & ~softm) | (crm & ~drop & ~crlfm) |
                             (lfm & ~drop & ~(pairCr << 1));
        const uint64_t boundary = (eqm & 0xC0000000u) | (pairCr & 0x80000000u);
        const uint64_t stop = (bad | boundary) & 0xFFFFFFFFu;
        const int length = stop ? __builtin_ctzll(stop) : 32;
        if (length == 0) {
            DecodeToken(in, n, i, o);
            continue;
        }
        const uint64_t keep = ~(drop | crm) & ((uint64_t{1} << length) - 1);
        const __m256i values = _mm256_or_si256(
            _mm256_and_si256(_mm256_slli_epi16(d1, 4), _mm256_set1_epi8(static_cast<char>(0xF0))), d2);
        const __m256i bytes = _mm256_blendv_epi8(v0, values, eq);
        auto pack = [&](int group) {
            return _mm_loadl_epi64(
                reinterpret_cast<const __m128i*>(simd::kLeftPack[(keep >> (8 * group)) & 0xFF].data()));
        };
        const __m128i low = _mm_unpacklo_epi64(pack(0), _mm_add_epi8(pack(1), eight));
        const __m128i high = _mm_unpacklo_epi64(pack(2), _mm_add_epi8(pack(3), eight));
        const __m256i packed = _mm256_shuffle_epi8(bytes, _mm256_set_m128i(high, low));
        alignas(32) uint64_t groups[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(groups), packed);
        for (int g = 0; g < 4; ++g) {
            std::memcpy(o, &groups[g], 8);
            o += _mm_popcnt_u32(static_cast<uint32_t>((keep >> (8 * g)) & 0xFF));
        }
        i += static_cast<size_t>(length);
    }
}
#endif

}  // namespace

Bytes DecodeQuotedPrintable(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    Bytes out;
    // The text never grows; the slack takes whole-block stores at the end.
    char* const start = out.extend(n + 32);
    char* o = start;
    size_t i = 0;
#if defined(STRCORE_X86)
    if (simd::HasAvx2()) DecodeAvx2(in, n, i, o);
    if (simd::HasSsse3()) DecodeSsse3(in, n, i, o);
#endif
    DecodeScalar(in, n, i, o);
    out.shrinkTo(static_cast<size_t>(o - start));
    return out;
}

}  // namespace strcore
