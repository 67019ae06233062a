#include "quoted_printable.h"

#include <algorithm>
#include <array>

#include "hex_digits.h"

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
    size_t i = 0;
    while (i < n) {
        const size_t end = std::min(n, i + kBlock);
        w.begin(end - i + 1);
        while (i < end) {
            const unsigned char b = in[i++];
            switch (kClass[b]) {
                case QpClass::Plain:
                    if (held >= 0) w.plain(static_cast<char>(held)), held = -1;
                    w.plain(static_cast<char>(b));
                    break;
                case QpClass::Escaped:
                    if (held >= 0) w.plain(static_cast<char>(held)), held = -1;
                    w.escaped(b);
                    break;
                case QpClass::Blank:
                    if (held >= 0) w.plain(static_cast<char>(held));
                    held = b;
                    break;
                case QpClass::LineBreak:
                    if (i < n && (in[i] == '\r' || in[i] == '\n') && in[i] != b) ++i;
                    if (held >= 0) w.escaped(static_cast<unsigned char>(held)), held = -1;
                    w.lineBreak();
                    break;
            }
        }
        w.end();
    }
    w.begin(1);
    if (held >= 0) w.plain(static_cast<char>(held));
    if (w.lineOpen()) w.softBreak();
    w.end();
    return out;
}

Bytes DecodeQuotedPrintable(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    Bytes out(n);
    char* const start = out.extend(n);
    char* o = start;
    auto isBreak = [](unsigned char c) { return c == '\r' || c == '\n'; };
    // Consumes the line break at i and its partner (CR LF or LF CR).
    auto skipBreak = [&](size_t i) {
        const unsigned char c = in[i++];
        if (i < n && isBreak(in[i]) && in[i] != c) ++i;
        return i;
    };
    size_t i = 0;
    while (i < n) {
        const unsigned char c = in[i];
        if (c != '=' && !isBreak(c)) {
            *o++ = static_cast<char>(c);
            ++i;
        } else if (isBreak(c)) {
            *o++ = '\n';
            i = skipBreak(i);
        } else if (i + 1 < n && isBreak(in[i + 1])) {
            i = skipBreak(i + 1);
        } else if (i + 1 < n && (in[i + 1] == ' ' || in[i + 1] == '\t')) {
            i += 2;
            while (i < n && !isBreak(in[i])) ++i;
            if (i < n) i = skipBreak(i);
        } else if (i + 2 < n) {
            const int hi = kHexValue[in[i + 1]];
            const int lo = kHexValue[in[i + 2]];
            if (hi >= 0 && lo >= 0) *o++ = static_cast<char>(hi * 16 + lo);
            i += 3;
        } else {
            i = n;  // "=" with fewer than two bytes after it
        }
    }
    out.shrinkTo(static_cast<size_t>(o - start));
    return out;
}

}  // namespace strcore
