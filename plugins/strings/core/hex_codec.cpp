#include "hex_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace strcore {
namespace {

// Both digits of every byte, high first, as they lie in memory.
constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = {kUpperHex[b >> 4], kUpperHex[b & 15]};
    return t;
}();

#if defined(__SSE2__)
// Nibbles 0-15 to "0"-"9", "A"-"F".
inline __m128i NibblesToDigits(__m128i v) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(v, _mm_set1_epi8('0')), letters);
}

// Digit values of 16 characters, 0 for non-digits. All digit ranges lie
// below 0x80, so signed comparisons classify every byte correctly.
inline __m128i DigitValues(__m128i c) {
    auto in = [&](char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    const __m128i dec = _mm_and_si128(in('0', '9'), _mm_sub_epi8(c, _mm_set1_epi8('0')));
    const __m128i upper = _mm_and_si128(in('A', 'F'), _mm_sub_epi8(c, _mm_set1_epi8('A' - 10)));
    const __m128i lower = _mm_and_si128(in('a', 'f'), _mm_sub_epi8(c, _mm_set1_epi8('a' - 10)));
    return _mm_or_si128(dec, _mm_or_si128(upper, lower));
}

// 16 digit values as 8 pairs to 8 bytes in the low halves of 16-bit lanes.
inline __m128i JoinPairs(__m128i v) {
    const __m128i high = _mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi16(0x00F0));
    return _mm_or_si128(high, _mm_srli_epi16(v, 8));
}
#endif

}  // namespace

void EncodeHexInto(const unsigned char* in, size_t n, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i low4 = _mm_set1_epi8(0x0F);
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = NibblesToDigits(_mm_and_si128(_mm_srli_epi16(x, 4), low4));
        const __m128i lo = NibblesToDigits(_mm_and_si128(x, low4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(hi, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(hi, lo));
    }
#endif
    for (; i < n; ++i) std::memcpy(out + 2 * i, kPairs[in[i]].data(), 2);
}

void DecodeHexInto(const unsigned char* in, size_t pairs, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= pairs; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        const __m128i bytes = _mm_packus_epi16(JoinPairs(DigitValues(a)), JoinPairs(DigitValues(b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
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
