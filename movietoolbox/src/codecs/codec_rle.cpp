// 'rle ' (Animation) decoder, every depth. A sample is a 4-byte chunk
// size, a 2-byte header (bit 3: a start line and a line count follow),
// then per line a skip byte and codes: -1 ends the line, 0 another skip,
// a negative n a run of one unit n times, a positive n n literal units.
// A unit is one pixel at 16, 24 and 32 bits, four bytes of indexes at 2, 4
// and 8 bits; 1 bit has codes of its own (two bytes a unit, bit 7 of the
// skip starts a line). Lines outside the changed range, and pixels a
// sample skips, keep the previous picture. Damaged data stops decoding
// where it runs out; what was decoded stays.
#include "codecs/pixel_formats.h"
#include "codecs/qt_palettes.h"
#include "codecs/video_decoder.h"

namespace mtb {
namespace {

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    bool Has(size_t n) const { return size_t(end_ - p_) >= n; }
    uint8_t U8() { return p_ < end_ ? *p_++ : (bad_ = true, 0); }
    uint16_t U16() { return uint16_t(U8() << 8 | U8()); }
    const uint8_t* Take(size_t n) {
        if (!Has(n)) {
            bad_ = true;
            p_ = end_;
            return nullptr;
        }
        const uint8_t* r = p_;
        p_ += n;
        return r;
    }
    bool bad() const { return bad_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool bad_ = false;
};

class RleDecoder final : public IntraDecoder {
public:
    RleDecoder(int w, int h, int depth, std::vector<uint32_t> palette) : depth_(depth), palette_(std::move(palette)) {
        frame_.Resize(w, h);
        Clear();
    }
    void Flush() override {
        IntraDecoder::Flush();
        Clear();
    }

protected:
    OSErr Decode(const uint8_t* data, size_t size) override {
        if (size < 8) return noErr;  // no change
        Reader r(data, size);
        r.U16(), r.U16();  // chunk size
        const uint16_t header = r.U16();
        int start = 0, lines = frame_.height;
        if (header & 0x0008) {
            if (size < 14) return noErr;
            start = r.U16();
            r.U16();
            lines = r.U16();
            r.U16();
            if (start >= frame_.height) return noErr;
            if (lines > frame_.height - start) lines = frame_.height - start;
        }
        const int bits = depth_ > 32 ? depth_ - 32 : depth_;
        if (bits == 1)
            DecodeOneBit(r, start, lines);
        else
            DecodeLines(r, start, lines, bits);
        return noErr;
    }

private:
    void Clear() {
        // Before the first key frame: black, opaque (what a fresh port shows).
        for (size_t i = 0; i < frame_.pixels.size(); i += 4) frame_.pixels[i] = 0xFF;
        for (size_t i = 0; i < frame_.pixels.size(); i += 4) frame_.pixels[i + 1] = frame_.pixels[i + 2] = frame_.pixels[i + 3] = 0;
    }
    void PutIndex(uint8_t* row, int x, unsigned index) {
        if (x < 0 || x >= frame_.width) return;
        PutRgb(index < palette_.size() ? palette_[index] : 0, row + 4 * x);
    }
    // One unit of `bits` (2, 4, 8: four bytes of indexes; else one pixel).
    void PutUnit(uint8_t* row, int x, const uint8_t* u, int bits) {
        switch (bits) {
        case 16:
            if (x < frame_.width) Put555(uint16_t(u[0] << 8 | u[1]), row + 4 * x);
            return;
        case 24:
            if (x < frame_.width) {
                uint8_t* d = row + 4 * x;
                d[0] = 0xFF, d[1] = u[0], d[2] = u[1], d[3] = u[2];
            }
            return;
        case 32:
            if (x < frame_.width) {
                uint8_t* d = row + 4 * x;
                d[0] = u[0], d[1] = u[1], d[2] = u[2], d[3] = u[3];
            }
            return;
        default: {
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int i = 0; i < 4 * perByte; ++i)
                PutIndex(row, x + i, unsigned(u[i / perByte] >> (8 - bits * (i % perByte + 1))) & mask);
        }
        }
    }
    void DecodeLines(Reader& r, int start, int lines, int bits) {
        const int unitBytes = bits >= 16 ? bits / 8 : 4;
        const int unitPixels = bits >= 16 ? 1 : 32 / bits;
        for (int y = start; y < start + lines && !r.bad(); ++y) {
            uint8_t* row = frame_.Row(y);
            long x = long(r.U8() - 1) * unitPixels;
            for (;;) {
                if (r.bad()) return;
                const int8_t code = int8_t(r.U8());
                if (code == -1) break;
                if (code == 0) {
                    x += long(r.U8() - 1) * unitPixels;
                } else if (code < 0) {
                    const uint8_t* u = r.Take(size_t(unitBytes));
                    if (!u) return;
                    for (int n = -code; n > 0; --n, x += unitPixels)
                        if (x >= 0 && x < frame_.width) PutUnit(row, int(x), u, bits);
                } else {
                    for (int n = code; n > 0; --n, x += unitPixels) {
                        const uint8_t* u = r.Take(size_t(unitBytes));
                        if (!u) return;
                        if (x >= 0 && x < frame_.width) PutUnit(row, int(x), u, bits);
                    }
                }
                if (x > frame_.width + 4096L * unitPixels) x = frame_.width;  // keeps skips bounded
            }
        }
    }
    void PutEight(uint8_t* row, long x, uint8_t bitsOf8) {
        for (int i = 0; i < 8; ++i)
            if (x + i >= 0 && x + i < frame_.width) PutIndex(row, int(x + i), bitsOf8 >> (7 - i) & 1);
    }
    void DecodeOneBit(Reader& r, int start, int lines) {
        // The first line-start code moves onto the first line.
        int y = start - 1;
        long x = 0;
        for (int left = lines + 1; left > 0 && !r.bad();) {
            const uint8_t skip = r.U8();
            const int8_t code = int8_t(r.U8());
            if (code == 0 || r.bad()) break;
            if (skip & 0x80) {
                --left;
                ++y;
                x = 16L * (skip & 0x7F);
            } else {
                x += 16L * skip;
            }
            if (code == -1) continue;
            if (y < 0 || y >= frame_.height || y >= start + lines) break;
            uint8_t* row = frame_.Row(y);
            if (code < 0) {
                const uint8_t* u = r.Take(2);
                if (!u) return;
                for (int n = -code; n > 0; --n, x += 16) PutEight(row, x, u[0]), PutEight(row, x + 8, u[1]);
            } else {
                for (int n = 2 * code; n > 0; --n, x += 8) {
                    const uint8_t* u = r.Take(1);
                    if (!u) return;
                    PutEight(row, x, u[0]);
                }
            }
            if (x > frame_.width + 65536L) x = frame_.width;
        }
    }

    int depth_;
    std::vector<uint32_t> palette_;
};

}  // namespace

std::unique_ptr<VideoDecoder> MakeRleDecoder(const SampleDescription& d, OSErr* err) {
    const int depth = d.video.depth;
    const bool known = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
                       depth == 32 || depth == 33 || depth == 34 || depth == 36 || depth == 40;
    if (!known || d.video.width == 0 || d.video.height == 0) {
        *err = badImageDescription;
        return nullptr;
    }
    std::vector<uint32_t> palette;
    if (depth <= 8 || depth > 32)
        palette = d.video.clutId == 0 ? PaletteOf(depth, d.extensions) : DefaultPalette(depth);
    *err = noErr;
    return std::make_unique<RleDecoder>(d.video.width, d.video.height, depth, std::move(palette));
}

}  // namespace mtb
