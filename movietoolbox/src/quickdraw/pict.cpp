#include "quickdraw/pict.h"

#include <algorithm>
#include <cstring>

#include "codecs/pixel_formats.h"

namespace mtb::qd {
namespace {

void U16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v >> 8));
    o.push_back(uint8_t(v));
}
void U32(std::vector<uint8_t>& o, uint32_t v) {
    U16(o, v >> 16);
    U16(o, v & 0xFFFF);
}
void RectOf(std::vector<uint8_t>& o, int w, int h) {
    U16(o, 0), U16(o, 0), U16(o, uint32_t(h)), U16(o, uint32_t(w));
}

void PackBits(const uint8_t* s, size_t n, std::vector<uint8_t>& o) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && s[i + run] == s[i]) ++run;
        if (run >= 2) {
            o.push_back(uint8_t(257 - run));
            o.push_back(s[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && s[i + lit] == s[i + lit + 1])) ++lit;
        o.push_back(uint8_t(lit - 1));
        const size_t at = o.size();
        o.resize(at + lit);
        std::memcpy(o.data() + at, s + i, lit);
        i += lit;
    }
}

// Unpacks into exactly `n` bytes; false when the data runs short.
bool UnpackBits(const uint8_t*& p, const uint8_t* end, uint8_t* out, size_t n) {
    size_t at = 0;
    while (at < n) {
        if (p >= end) return false;
        const int8_t c = int8_t(*p++);
        if (c >= 0) {
            const size_t k = size_t(c) + 1;
            if (size_t(end - p) < k) return false;
            const size_t take = std::min(k, n - at);
            std::memcpy(out + at, p, take);
            p += k;
            at += take;
        } else if (c != -128) {
            const size_t k = size_t(1 - c);
            if (p >= end) return false;
            std::memset(out + at, *p++, std::min(k, n - at));
            at += std::min(k, n - at);
        }
    }
    return true;
}

class In {
public:
    In(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    bool Has(size_t n) const { return size_t(end_ - p_) >= n; }
    uint32_t U16() {
        if (!Has(2)) return bad_ = true, 0;
        const uint32_t v = uint32_t(p_[0] << 8 | p_[1]);
        p_ += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t hi = U16();
        return hi << 16 | U16();
    }
    void Skip(size_t n) {
        if (!Has(n)) bad_ = true, p_ = end_;
        else p_ += n;
    }
    bool bad() const { return bad_; }
    const uint8_t*& at() { return p_; }
    const uint8_t* end() const { return end_; }
    size_t offset(const uint8_t* base) const { return size_t(p_ - base); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool bad_ = false;
};

int16_t S16(uint32_t v) { return int16_t(uint16_t(v)); }

}  // namespace

std::vector<uint8_t> EncodePict(const ArgbFrame& image) {
    return EncodePict(image.pixels.data(), size_t(image.width) * 4, image.width, image.height);
}

std::vector<uint8_t> EncodePict(const uint8_t* rows, size_t rowStride, int w, int h) {
    std::vector<uint8_t> o;
    o.reserve(size_t(w) * size_t(h) + 1024);
    U16(o, 0);  // size, patched below
    RectOf(o, w, h);
    U16(o, 0x0011), U16(o, 0x02FF);  // version 2
    U16(o, 0x0C00);                  // extended header
    U16(o, 0xFFFE), U16(o, 0);
    U32(o, 72u << 16), U32(o, 72u << 16);
    RectOf(o, w, h);
    U32(o, 0);
    U16(o, 0x001E);  // default highlight
    U16(o, 0x0001);  // clip: the frame
    U16(o, 10);
    RectOf(o, w, h);
    // Direct bits, in strips of at most 4095 columns: row bytes have 14 bits.
    constexpr int kStrip = 4095;
    std::vector<uint8_t> planes, packed;
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int sw = std::min(kStrip, w - x0);
        auto rect = [&] { U16(o, 0), U16(o, uint32_t(x0)), U16(o, uint32_t(h)), U16(o, uint32_t(x0 + sw)); };
        U16(o, 0x009A);
        U32(o, 0x000000FF);
        const uint32_t rowBytes = uint32_t(sw) * 4;
        U16(o, 0x8000 | rowBytes);
        rect();
        U16(o, 0), U16(o, 4), U32(o, 0);  // version, packType 4, packSize
        U32(o, 72u << 16), U32(o, 72u << 16);
        U16(o, 16), U16(o, 32), U16(o, 3), U16(o, 8);  // direct, 32 bits, 3 components of 8
        U32(o, 0), U32(o, 0), U32(o, 0);
        rect();
        rect();
        U16(o, 0);  // srcCopy
        planes.resize(size_t(sw) * 3);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = rows + size_t(y) * rowStride + 4 * size_t(x0);
            uint8_t* r = planes.data();
            uint8_t* g = r + sw;
            uint8_t* b = g + sw;
            for (int x = 0; x < sw; ++x) r[x] = s[4 * x + 1], g[x] = s[4 * x + 2], b[x] = s[4 * x + 3];
            if (rowBytes < 8) {
                o.insert(o.end(), planes.begin(), planes.end());
                continue;
            }
            packed.clear();
            PackBits(planes.data(), planes.size(), packed);
            if (rowBytes > 250) U16(o, uint32_t(packed.size()));
            else o.push_back(uint8_t(packed.size()));
            o.insert(o.end(), packed.begin(), packed.end());
        }
        if (o.size() & 1) o.push_back(0);
    }
    U16(o, 0x00FF);
    o[0] = uint8_t(o.size() >> 8), o[1] = uint8_t(o.size());
    return o;
}

bool DecodePict(const uint8_t* data, size_t size, ArgbFrame* image, uint64_t maxPixels) {
    In in(data, size);
    in.Skip(2);
    const int top = S16(in.U16()), left = S16(in.U16()), bottom = S16(in.U16()), right = S16(in.U16());
    if (in.bad() || bottom <= top || right <= left) return false;
    if (right - left > 32767 || bottom - top > 32767 || uint64_t(right - left) * uint64_t(bottom - top) > maxPixels) return false;
    if (in.U16() != 0x0011 || in.U16() != 0x02FF) return false;  // version 2 only
    image->width = right - left;
    image->height = bottom - top;
    image->pixels.clear();  // white once something is drawn into part of it
    bool drew = false;
    auto whiten = [&] {
        if (image->pixels.empty()) image->pixels.assign(size_t(image->width) * size_t(image->height) * 4, 0xFF);
    };
    for (int ops = 0; ops < 100000 && !in.bad(); ++ops) {
        if (in.offset(data) & 1) in.Skip(1);
        const uint32_t op = in.U16();
        switch (op) {
        case 0x0000: case 0x001E: continue;
        case 0x00FF: return drew && (whiten(), true);
        case 0x0C00: in.Skip(24); continue;
        case 0x0001: {
            const uint32_t n = in.U16();
            if (n < 2) return false;
            in.Skip(n - 2);
            continue;
        }
        case 0x00A0: in.Skip(2); continue;
        case 0x00A1: {
            in.Skip(2);
            in.Skip(in.U16());
            continue;
        }
        case 0x009A:
        case 0x009B: {
            in.Skip(4);  // base address
            const uint32_t rowBytes = in.U16() & 0x3FFF;
            const int bt = S16(in.U16()), bl = S16(in.U16()), bb = S16(in.U16()), br = S16(in.U16());
            in.Skip(2);
            const uint32_t packType = in.U16();
            in.Skip(4 + 8 + 2);
            const uint32_t pixelSize = in.U16(), cmpCount = in.U16();
            in.Skip(2 + 12);
            const int st = S16(in.U16()), sl = S16(in.U16()), sb = S16(in.U16()), sr = S16(in.U16());
            const int dt = S16(in.U16()), dl = S16(in.U16()), db = S16(in.U16()), dr = S16(in.U16());
            in.Skip(2);  // mode
            if (op == 0x009B) {
                const uint32_t n = in.U16();
                if (n < 2) return false;
                in.Skip(n - 2);
            }
            const int bw = br - bl, bh = bb - bt;
            if (in.bad() || bw <= 0 || bh <= 0 || uint64_t(bw) * uint64_t(bh) > maxPixels) return false;
            if (!(pixelSize == 32 && (cmpCount == 3 || cmpCount == 4)) && pixelSize != 16) return false;
            // Row layouts: 16-bit words; or at 32 bits component planes
            // (packType 4, packed unless rows are under 8 bytes), x,R,G,B
            // pixels (packType 1, never packed) or R,G,B pixels (packType 2).
            enum class Layout { Words, Planes, Xrgb, Rgb };
            const Layout layout = pixelSize == 16 ? Layout::Words
                                  : packType == 1 ? Layout::Xrgb
                                  : packType == 2 ? Layout::Rgb
                                                  : Layout::Planes;
            const size_t rowLen = layout == Layout::Words  ? size_t(bw) * 2
                                  : layout == Layout::Xrgb ? std::max<size_t>(size_t(bw) * 4, rowBytes)
                                  : layout == Layout::Rgb  ? size_t(bw) * 3
                                                           : size_t(bw) * cmpCount;
            const bool packed = rowBytes >= 8 && (layout == Layout::Planes || (layout == Layout::Words && packType != 1));
            std::vector<uint8_t> row(rowLen + 4);
            ArgbFrame src;
            src.Resize(bw, bh);
            for (int y = 0; y < bh; ++y) {
                if (!packed) {
                    if (!in.Has(rowLen)) return false;
                    std::memcpy(row.data(), in.at(), rowLen);
                    in.Skip(rowLen);
                } else {
                    const size_t n = rowBytes > 250 ? in.U16() : (in.Has(1) ? *in.at()++ : 0);
                    if (!in.Has(n)) return false;
                    const uint8_t* p = in.at();
                    const uint8_t* end = p + n;
                    if (layout == Layout::Words) {
                        // PackBits over 16-bit words
                        size_t at = 0;
                        while (at < rowLen && p < end) {
                            const int8_t c = int8_t(*p++);
                            if (c >= 0) {
                                for (int k = 0; k <= c && at < rowLen && end - p >= 2; ++k, at += 2) row[at] = p[0], row[at + 1] = p[1], p += 2;
                            } else if (c != -128 && end - p >= 2) {
                                for (int k = 0; k < 1 - c && at < rowLen; ++k, at += 2) row[at] = p[0], row[at + 1] = p[1];
                                p += 2;
                            }
                        }
                    } else if (!UnpackBits(p, end, row.data(), rowLen)) {
                        return false;
                    }
                    in.Skip(n);
                }
                uint8_t* d = src.Row(y);
                switch (layout) {
                case Layout::Words:
                    for (int x = 0; x < bw; ++x) Put555(uint16_t(row[2 * x] << 8 | row[2 * x + 1]), d + 4 * x);
                    break;
                case Layout::Xrgb:
                    for (int x = 0; x < bw; ++x) std::memcpy(d + 4 * x, row.data() + 4 * x, 4), d[4 * x] = 0xFF;
                    break;
                case Layout::Rgb:
                    for (int x = 0; x < bw; ++x) d[4 * x] = 0xFF, std::memcpy(d + 4 * x + 1, row.data() + 3 * x, 3);
                    break;
                case Layout::Planes: {
                    const uint8_t* r = row.data() + (cmpCount == 4 ? size_t(bw) : 0);
                    const uint8_t* g = r + bw;
                    const uint8_t* b = g + bw;
                    for (int x = 0; x < bw; ++x) d[4 * x] = 0xFF, d[4 * x + 1] = r[x], d[4 * x + 2] = g[x], d[4 * x + 3] = b[x];
                }
                }
            }
            // Source rectangle (bounds coordinates) onto the destination (frame coordinates), nearest pixel.
            const int sw = sr - sl, sh = sb - st, dw = dr - dl, dh = db - dt;
            if (!drew && sw == dw && sh == dh && sl == bl && st == bt && dl == left && dt == top && sw == bw && sh == bh &&
                dw == image->width && dh == image->height) {
                image->pixels.swap(src.pixels);  // the whole image onto the whole frame
            } else if (whiten(), sw > 0 && sh > 0 && dw > 0 && dh > 0)
                for (int y = std::max(dt, top); y < std::min(db, bottom); ++y)
                    for (int x = std::max(dl, left); x < std::min(dr, right); ++x) {
                        const int sx = sl + int(int64_t(x - dl) * sw / dw) - bl, sy = st + int(int64_t(y - dt) * sh / dh) - bt;
                        if (sx < 0 || sy < 0 || sx >= bw || sy >= bh) continue;
                        std::memcpy(image->Row(y - top) + 4 * (x - left), src.Row(sy) + 4 * sx, 4);
                    }
            drew = true;
            continue;
        }
        default: return drew && (whiten(), true);  // an opcode this reader does not know
        }
    }
    return drew && (whiten(), true);
}

}  // namespace mtb::qd
