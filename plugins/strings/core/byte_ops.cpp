#include "byte_ops.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace strcore {
namespace {

// A repeating key is first laid out to at least this many bytes so that the
// inner loop runs over long runs of plain arrays.
constexpr size_t kPatternBytes = 4096;

template <BitOp op>
inline unsigned char Apply(unsigned char x, unsigned char k) {
    if constexpr (op == BitOp::And) return x & k;
    else if constexpr (op == BitOp::Or) return x | k;
    else return x ^ k;
}

#if defined(__SSE2__)
template <BitOp op>
inline __m128i Apply(__m128i x, __m128i k) {
    if constexpr (op == BitOp::And) return _mm_and_si128(x, k);
    else if constexpr (op == BitOp::Or) return _mm_or_si128(x, k);
    else return _mm_xor_si128(x, k);
}
#endif

template <BitOp op>
void CombineRun(const unsigned char* a, const unsigned char* k, size_t n, unsigned char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Apply<op>(x, y));
    }
#endif
    for (; i < n; ++i) out[i] = Apply<op>(a[i], k[i]);
}

template <BitOp op>
void Combine(std::string_view a, std::string_view key, unsigned char* out) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const size_t n = a.size();
    const unsigned char zero = 0;
    const auto* k = key.empty() ? &zero : reinterpret_cast<const unsigned char*>(key.data());
    const size_t kn = key.empty() ? 1 : key.size();
    if (kn >= n) {
        CombineRun<op>(x, k, n, out);
        return;
    }
    // The key repeated to a whole number of copies of at least kPatternBytes.
    const size_t copies = (kPatternBytes + kn - 1) / kn;
    Bytes pattern;
    unsigned char* p = reinterpret_cast<unsigned char*>(pattern.extend(copies * kn));
    for (size_t c = 0; c < copies; ++c) std::memcpy(p + c * kn, k, kn);
    const size_t period = copies * kn;
    for (size_t i = 0; i < n; i += period) CombineRun<op>(x + i, p, std::min(period, n - i), out + i);
}

}  // namespace

Bytes CombineBytes(BitOp op, std::string_view a, std::string_view key) {
    Bytes out;
    auto* o = reinterpret_cast<unsigned char*>(out.extend(a.size()));
    switch (op) {
        case BitOp::And: Combine<BitOp::And>(a, key, o); break;
        case BitOp::Or: Combine<BitOp::Or>(a, key, o); break;
        case BitOp::Xor: Combine<BitOp::Xor>(a, key, o); break;
    }
    return out;
}

namespace {

size_t CountByte(const unsigned char* s, size_t n, unsigned char c) {
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
    while (i + 16 <= n) {
        // Per-lane counters of up to 255 blocks, then summed.
        __m128i lanes = _mm_setzero_si128();
        const size_t blocks = std::min<size_t>((n - i) / 16, 255);
        for (size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(x, needle));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < n; ++i) count += s[i] == c;
    return count;
}

}  // namespace

size_t CountOccurrences(std::string_view s, std::string_view find) {
    const size_t n = s.size();
    const size_t m = find.size();
    if (m == 0 || m > n) return 0;
    const auto* h = reinterpret_cast<const unsigned char*>(s.data());
    const auto* f = reinterpret_cast<const unsigned char*>(find.data());
    if (m == 1) return CountByte(h, n, f[0]);

    size_t count = 0;
    size_t next = 0;  // matches may not start before the end of the last one
    size_t i = 0;
    auto matchesAt = [&](size_t p) { return std::memcmp(h + p + 1, f + 1, m - 2) == 0; };
#if defined(__SSE2__)
    // Candidates are positions whose first and last bytes both match.
    const __m128i first = _mm_set1_epi8(static_cast<char>(f[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(f[m - 1]));
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const size_t p = i + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (p >= next && matchesAt(p)) {
                ++count;
                next = p + m;
            }
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (i >= next && h[i] == f[0] && h[i + m - 1] == f[m - 1] && matchesAt(i)) {
            ++count;
            next = i + m;
        }
    }
    return count;
}

Bytes ReplaceNonPrintable(std::string_view s, unsigned char replacement) {
    Bytes out;
    auto* o = reinterpret_cast<unsigned char*>(out.extend(s.size()));
    const auto* in = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size(); ++i) o[i] = (in[i] < 32 || in[i] > 127) ? replacement : in[i];
    return out;
}

bool IsAsciiString(std::string_view s, int32_t mode) {
    if (s.empty()) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    switch (mode) {
        case 0: return std::all_of(in, in + n, [](unsigned char b) { return b < 128; });
        case 1: return std::all_of(in, in + n, [](unsigned char b) { return b >= 32 && b <= 127; });
        case 2: return std::all_of(in, in + n, [](unsigned char b) { return b >= 32; });
        default: return false;
    }
}

Bytes ConcatBytes(std::span<const std::string_view> parts) {
    size_t total = 0;
    for (std::string_view p : parts) total += p.size();
    Bytes out(total);
    for (std::string_view p : parts) out.append(p);
    return out;
}

}  // namespace strcore
