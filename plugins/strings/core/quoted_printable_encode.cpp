#include "quoted_printable.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex_digits.h"
#include "simd.h"

namespace strcore {
namespace {

enum class QpClass : uint8_t { Plain, Blank, LineBreak, Escaped };

constexpr std::array<QpClass, 256> kClass = [] {
    std::array<QpClass, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 33 && c <= 60) || (c >= 62 && c <= 126)) t[c] = QpClass::Plain;
        else if (c == 9 || c == 32) t[c] = QpClass::Blank;
        else if (c == 10 || c == 13) t[c] = QpClass::LineBreak;
        else t[c] = QpClass::Escaped;
    }
    return t;
}();

constexpr size_t kBlock = 32768;
// One input byte writes at most a soft break and an escape (6 bytes), or a
// held blank's escape and CR LF (5 bytes).
constexpr size_t kMaxPerByte = 6;

class QpWriter {
public:
    QpWriter(Bytes& out, int32_t lineLength) : out_(out), limit_(int64_t{lineLength} - 1) {}

    void begin(size_t inputBytes) { o_ = out_.extend(inputBytes * kMaxPerByte + 8); }
    void end() { out_.shrinkTo(static_cast<size_t>(o_ - out_.data())); }

    void plain(char b) {
        if (cur_ + 1 >= limit_) softBreak();
        *o_++ = b;
        cur_ += 1;
    }
    void escaped(unsigned char b) {
        if (cur_ + 3 >= limit_) softBreak();
        *o_++ = '=';
        *o_++ = kUpperHex[b >> 4];
        *o_++ = kUpperHex[b & 15];
        cur_ += 3;
    }
    void lineBreak() {
        *o_++ = '\r';
        *o_++ = '\n';
        cur_ = 0;
    }
    void softBreak() {
        *o_++ = '=';
        lineBreak();
    }
    bool lineOpen() const { return cur_ > 0; }

    // Writes the leading plain and blank bytes of the 16 at p that fit on
    // the line, except a last blank, which waits to see what follows it.
    // Returns how many it wrote.
    size_t plainRun(const unsigned char* p) {
        const int64_t room = limit_ - cur_ - 1;
        if (room <= 0) return 0;
#if defined(STRCORE_X86)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)),
                                                _mm_cmplt_epi8(v, _mm_set1_epi8(127)));
        const __m128i ok = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), printable),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(ok)) | 0x10000u;
        size_t run = static_cast<size_t>(__builtin_ctz(stop));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o_), v);
#else
        size_t run = 0;
        while (run < 16 && (kClass[p[run]] == QpClass::Plain || kClass[p[run]] == QpClass::Blank)) ++run;
        std::memcpy(o_, p, 16);
#endif
        run = std::min(run, static_cast<size_t>(room));
        if (run > 0 && (p[run - 1] == ' ' || p[run - 1] == '\t')) --run;
        o_ += run;
        cur_ += static_cast<int64_t>(run);
        return run;
    }

private:
    Bytes& out_;
    char* o_ = nullptr;
    int64_t limit_;
    int64_t cur_ = 0;
};

}  // namespace

Bytes EncodeQuotedPrintable(std::string_view bytes, int32_t lineLength) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    Bytes out(n + n / 16 + 1024);
    QpWriter w(out, lineLength);
    int held = -1;  // a blank waiting to learn whether it ends a line
    auto putHeldPlain = [&] {
        if (held >= 0) w.plain(static_cast<char>(held));
        held = -1;
    };
    size_t i = 0;
    while (i < n) {
        const size_t end = std::min(n, i + kBlock);
        w.begin(end - i + 1);
        while (i < end) {
            // Runs of ordinary text, when nothing is held, go 16 bytes at a time.
            if (held < 0 && i + 16 <= end) {
                i += w.plainRun(in + i);
                if (i == end) break;
            }
            const unsigned char b = in[i++];
            switch (kClass[b]) {
                case QpClass::Plain:
                    putHeldPlain();
                    w.plain(static_cast<char>(b));
                    break;
                case QpClass::Escaped:
                    putHeldPlain();
                    w.escaped(b);
                    break;
                case QpClass::Blank:
                    putHeldPlain();
                    held = b;
                    break;
                case QpClass::LineBreak:
                    if (i < n && (in[i] == '\r' || in[i] == '\n') && in[i] != b) ++i;
                    // A blank at the end of a line is escaped so it survives.
                    if (held >= 0) w.escaped(static_cast<unsigned char>(held));
                    held = -1;
                    w.lineBreak();
                    break;
            }
        }
        w.end();
    }
    w.begin(1);
    putHeldPlain();
    if (w.lineOpen()) w.softBreak();
    w.end();
    return out;
}

}  // namespace strcore
