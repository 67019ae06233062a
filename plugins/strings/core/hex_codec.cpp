#include "hex_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex_digits.h"

#include "simd.h"

namespace strcore {
namespace {

// Both digits of every byte, high first, as they lie in memory.
constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = {kUpperHex[b >> 4], kUpperHex[b & 15]};
    return t;
}();

#if defined(STRCORE_X86)
// Nibbles 0-15 to "0"-"9", "A"-"F".
inline __m128i NibblesToDigits(__m128i v) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(v, _mm_set1_epi8('0')), letters);
}

// 16 digit values as 8 pairs to 8 bytes in the low halves of 16-bit lanes.
inline __m128i JoinPairs(__m128i v) {
    const __m128i high = _mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi16(0x00F0));
    return _mm_or_si128(high, _mm_srli_epi16(v, 8));
}

size_t EncodeSse2(const unsigned char* in, size_t n, char* out) {
    const __m128i low4 = _mm_set1_epi8(0x0F);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = NibblesToDigits(_mm_and_si128(_mm_srli_epi16(x, 4), low4));
        const __m128i lo = NibblesToDigits(_mm_and_si128(x, low4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(hi, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(hi, lo));
    }
    return i;
}

size_t DecodeSse2(const unsigned char* in, size_t pairs, char* out) {
    size_t i = 0;
    for (; i + 16 <= pairs; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        const __m128i bytes = _mm_packus_epi16(JoinPairs(simd::HexDigitValues(a, nullptr)),
                                               JoinPairs(simd::HexDigitValues(b, nullptr)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    return i;
}

__attribute__((target("avx2"))) size_t EncodeAvx2(const unsigned char* in, size_t n, char* out) {
    const __m256i digits = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUpperHex)));
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i hi = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(x, 4), low4));
        const __m256i lo = _mm256_shuffle_epi8(digits, _mm256_and_si256(x, low4));
        // Interleaving works per 128-bit lane; the permutes put lanes in order.
        const __m256i a = _mm256_unpacklo_epi8(hi, lo);
        const __m256i b = _mm256_unpackhi_epi8(hi, lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 32), _mm256_permute2x128_si256(a, b, 0x31));
    }
    return i;
}

__attribute__((target("avx2"))) size_t DecodeAvx2(const unsigned char* in, size_t pairs, char* out) {
    // Each pair of digit values becomes 16 * high + low.
    const __m256i weights = _mm256_set1_epi16(0x0110);
    size_t i = 0;
    for (; i + 32 <= pairs; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
        const __m256i wa = _mm256_maddubs_epi16(simd::HexDigitValues256(a, nullptr), weights);
        const __m256i wb = _mm256_maddubs_epi16(simd::HexDigitValues256(b, nullptr), weights);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(wa, wb), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    return i;
}
#endif

}  // namespace

void EncodeHexInto(const unsigned char* in, size_t n, char* out) {
    size_t i = 0;
#if defined(STRCORE_X86)
    i = simd::HasAvx2() ? EncodeAvx2(in, n, out) : 0;
    i += EncodeSse2(in + i, n - i, out + 2 * i);
#endif
    for (; i < n; ++i) std::memcpy(out + 2 * i, kPairs[in[i]].data(), 2);
}

void DecodeHexInto(const unsigned char* in, size_t pairs, char* out) {
    size_t i = 0;
#if defined(STRCORE_X86)
    i = simd::HasAvx2() ? DecodeAvx2(in, pairs, out) : 0;
    i += DecodeSse2(in + 2 * i, pairs - i, out + i);
#endif
    for (; i < pairs; ++i)
        out[i] = static_cast<char>(HexValueOrZero(in[2 * i]) * 16 + HexValueOrZero(in[2 * i + 1]));
}

Bytes EncodeHex(std::string_view bytes) {
    Bytes out;
    EncodeHexInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                  out.extend(2 * bytes.size()));
    return out;
}

Bytes DecodeHex(std::string_view text) {
    const size_t pairs = text.size() / 2;
    Bytes out;
    DecodeHexInto(reinterpret_cast<const unsigned char*>(text.data()), pairs, out.extend(pairs));
    return out;
}

namespace {

using Wide = unsigned __int128;
constexpr Wide kMaxDump = 0x7FFFFFFF;

// Writes pieces until the budget (the length of the dump up to its first
// zero byte) is spent.
class BudgetWriter {
public:
    BudgetWriter(Bytes& out, size_t budget) : out_(out), left_(budget) { out_.reserve(budget); }
    bool spent() const { return left_ == 0; }
    void put(std::string_view piece) {
        const size_t n = std::min(piece.size(), left_);
        out_.append(piece.data(), n);
        left_ -= n;
    }
    // count characters of the endless repetition of p, from index offset.
    void putRepeated(std::string_view p, size_t offset, size_t count) {
        count = std::min(count, left_);
        left_ -= count;
        char* o = out_.extend(count);
        offset %= p.size();
        while (count) {
            const size_t n = std::min(count, p.size() - offset);
            std::memcpy(o, p.data() + offset, n);
            o += n;
            count -= n;
            offset = 0;
        }
    }

private:
    Bytes& out_;
    size_t left_;
};

}  // namespace

std::optional<Bytes> HexDump(std::string_view bytes, const HexDumpLayout& layout) {
    if (layout.hexlen < 1 || layout.linelen < 1) return std::nullopt;
    Bytes out;
    if (bytes.empty()) return out;
    const std::string_view fill = layout.filler.empty() ? std::string_view("0") : layout.filler;
    const Wide hexlen = static_cast<Wide>(layout.hexlen);
    const Wide linelen = static_cast<Wide>(layout.linelen);
    const Wide digits = 2 * static_cast<Wide>(bytes.size());
    const Wide perLine = hexlen * linelen;
    const Wide lines = (digits + perLine - 1) / perLine;
    const Wide lineLength = layout.linestart.size() + perLine +
                            (linelen - 1) * layout.spacer.size() + layout.lineend.size();

    // The dump ends at its first zero byte; each piece's first zero is
    // found at a known place, so the kept length is the least of them.
    Wide length = lines * lineLength;
    auto zeroAt = [](std::string_view s) { return s.find('\0'); };
    if (size_t z = zeroAt(layout.linestart); z != std::string_view::npos) length = std::min<Wide>(length, z);
    if (size_t z = zeroAt(layout.spacer); z != std::string_view::npos && linelen > 1)
        length = std::min<Wide>(length, layout.linestart.size() + hexlen + z);
    if (size_t z = zeroAt(layout.lineend); z != std::string_view::npos)
        length = std::min<Wide>(length, lineLength - layout.lineend.size() + z);
    if (size_t z = zeroAt(fill); z != std::string_view::npos && digits + z < lines * perLine) {
        const Wide t = digits + z;
        const Wide group = t / hexlen;
        length = std::min<Wide>(length, group / linelen * lineLength + layout.linestart.size() +
                                            group % linelen * (hexlen + layout.spacer.size()) +
                                            t % hexlen);
    }
    if (length > kMaxDump) return std::nullopt;

    Bytes hex = EncodeHex(bytes);
    const std::string_view d = hex.view();
    BudgetWriter w(out, static_cast<size_t>(length));
    const size_t group = static_cast<size_t>(hexlen);
    size_t t = 0;  // next character of the digits-then-filler sequence
    while (!w.spent()) {
        w.put(layout.linestart);
        for (int32_t g = 0; g < layout.linelen && !w.spent(); ++g) {
            if (g > 0) w.put(layout.spacer);
            if (t < d.size()) w.put(d.substr(t, group));
            const size_t fromDigits = t < d.size() ? std::min(group, d.size() - t) : 0;
            if (fromDigits < group) {
                const size_t fillStart = t + fromDigits - d.size();
                w.putRepeated(fill, fillStart, group - fromDigits);
            }
            t += group;
        }
        w.put(layout.lineend);
    }
    return out;
}

}  // namespace strcore
