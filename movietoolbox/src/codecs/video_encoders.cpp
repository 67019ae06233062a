#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/video_encoder.h"
#include "quickdraw/gworld.h"

namespace mtb {
namespace {

// A unit: one pixel from 16 bits on; four bytes of indexes at 2, 4 and 8
// bits; two bytes (16 pixels) at 1 bit.
int UnitBytes(int depth) { return depth == 1 ? 2 : depth <= 8 ? 4 : depth / 8; }
int UnitPixels(int depth) { return depth == 1 ? 16 : depth <= 8 ? 32 / depth : 1; }
int Units(int width, int depth) { return (width + UnitPixels(depth) - 1) / UnitPixels(depth); }

// The stored bytes of one line at `depth`, padded to whole units (indexes
// most significant bits first, padding 0).
void StoreLine(const ArgbFrame& image, int y, int depth, std::vector<uint8_t>* line) {
    const int units = Units(image.width, depth), ub = UnitBytes(depth);
    line->resize(size_t(units) * size_t(ub));
    const uint8_t* s = image.Row(y);
    if (depth == 32) {
        std::memcpy(line->data(), s, size_t(image.width) * 4);
        return;
    }
    std::fill(line->begin(), line->end(), 0);
    uint8_t* d = line->data();
    for (int x = 0; x < image.width; ++x, s += 4) {
        switch (depth) {
        case 24: std::memcpy(d + 3 * x, s + 1, 3); break;
        case 16: {
            const uint16_t v = uint16_t((s[1] >> 3) << 10 | (s[2] >> 3) << 5 | (s[3] >> 3));
            d[2 * x] = uint8_t(v >> 8), d[2 * x + 1] = uint8_t(v);
            break;
        }
        case 8: d[x] = qd::NearestIndex8(s[1], s[2], s[3]); break;
        default: {
            const int perByte = 8 / depth;
            d[x / perByte] |= uint8_t(qd::IndexFor(depth, s[1], s[2], s[3]) << (8 - depth * (x % perByte + 1)));
        }
        }
    }
}

// Into `dst`, which holds the worst case; returns the size. Every line is
// coded: from 2 bits on a skip byte of 1 and codes up to -1; at 1 bit each
// packet has a skip byte of its own (0x80 starts the next line) and a
// packet of code 0 ends the frame.
size_t EncodeRle(const ArgbFrame& image, int depth, uint8_t* dst) {
    const int ub = UnitBytes(depth);
    const int units = Units(image.width, depth);
    const bool oneBit = depth == 1;
    uint8_t* o = dst + 6;  // after the chunk size and header 0: every line
    std::memset(dst, 0, 6);
    static std::vector<uint8_t> line;
    for (int y = 0; y < image.height; ++y) {
        StoreLine(image, y, depth, &line);
        const uint8_t* u = line.data();
        auto same = [&](int a, int b) { return std::memcmp(u + size_t(a) * ub, u + size_t(b) * ub, size_t(ub)) == 0; };
        bool lineStart = true;
        auto packet = [&]() {
            if (oneBit) *o++ = lineStart ? 0x80 : 0;
            lineStart = false;
        };
        if (!oneBit) *o++ = 1;  // no skip
        int i = 0;
        while (i < units) {
            int run = 1;
            while (i + run < units && run < 128 && same(i, i + run)) ++run;
            if (run >= 2) {
                packet();
                *o++ = uint8_t(int8_t(-run));
                std::memcpy(o, u + size_t(i) * ub, size_t(ub));
                o += ub;
                i += run;
                continue;
            }
            // Literal units up to the next run of two.
            int n = 1;
            while (i + n < units && n < 127 && !(i + n + 1 < units && same(i + n, i + n + 1))) ++n;
            packet();
            *o++ = uint8_t(n);
            std::memcpy(o, u + size_t(i) * ub, size_t(n) * size_t(ub));
            o += size_t(n) * size_t(ub);
            i += n;
        }
        if (!oneBit) *o++ = 0xFF;
    }
    if (oneBit) *o++ = 0, *o++ = 0;
    const size_t size = size_t(o - dst);
    dst[0] = uint8_t(size >> 24), dst[1] = uint8_t(size >> 16), dst[2] = uint8_t(size >> 8), dst[3] = uint8_t(size);
    return size;
}

size_t EncodeRaw(const ArgbFrame& image, int depth, uint8_t* dst) {
    static std::vector<uint8_t> line;
    const size_t rowBytes = (size_t(image.width) * size_t(depth) + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        StoreLine(image, y, depth, &line);
        std::memcpy(dst + size_t(y) * rowBytes, line.data(), rowBytes);
    }
    return rowBytes * size_t(image.height);
}

int JpegQuality(uint32_t q) {
    return std::clamp(int(std::lround(double(std::min<uint32_t>(q, 1023)) * 100.0 / 1023.0)), 1, 100);
}
int JpegSubsampling(uint32_t q) { return q >= 0x300 ? TJSAMP_444 : TJSAMP_420; }

}  // namespace

int StoredDepth(OSType codec, int depth) {
    if (codec == FourCC("jpeg")) return 24;
    if (depth == 16 || depth == 24 || depth == 32) return depth;
    if (codec == FourCC("rle ") && (depth == 1 || depth == 2 || depth == 4)) return depth;
    return 8;
}

const char* CodecName(OSType codec) {
    if (codec == FourCC("rle ")) return "Animation";
    if (codec == FourCC("jpeg")) return "Photo - JPEG";
    if (codec == FourCC("raw ")) return "None";
    return "";
}

int64_t MaxCompressedSize(OSType codec, int width, int height, int depth, uint32_t quality) {
    if (width <= 0 || height <= 0) return 0;
    const int stored = StoredDepth(codec, depth);
    if (codec == FourCC("rle "))
        return 8 + int64_t(height) * (3 + int64_t(Units(width, stored)) * (UnitBytes(stored) + (stored == 1 ? 2 : 1)));
    if (codec == FourCC("raw ")) return int64_t(height) * int64_t((size_t(width) * size_t(stored) + 7) / 8);
    if (codec == FourCC("jpeg")) return int64_t(tjBufSize(width, height, JpegSubsampling(quality)));
    return 0;
}

OSErr CompressInto(OSType codec, const ArgbFrame& image, int depth, uint32_t quality, uint8_t* dst, size_t capacity,
                   size_t* written) {
    const int stored = StoredDepth(codec, depth);
    const int64_t bound = MaxCompressedSize(codec, image.width, image.height, depth, quality);
    if (bound <= 0) return noCodecErr;
    if (capacity < size_t(bound)) return codecSizeErr;
    if (codec == FourCC("rle ")) return *written = EncodeRle(image, stored, dst), noErr;
    if (codec == FourCC("raw ")) return *written = EncodeRaw(image, stored, dst), noErr;
    tjhandle tj = tjInitCompress();
    if (!tj) return memFullErr;
    unsigned char* buf = dst;
    unsigned long size = static_cast<unsigned long>(capacity);
    const int r = tjCompress2(tj, image.pixels.data(), image.width, image.width * 4, image.height, TJPF_ARGB, &buf,
                              &size, JpegSubsampling(quality), JpegQuality(quality), TJFLAG_NOREALLOC);
    tjDestroy(tj);
    if (r != 0) return codecErr;
    *written = size;
    return noErr;
}

OSErr Compress(OSType codec, const ArgbFrame& image, int depth, uint32_t quality, std::vector<uint8_t>* out) {
    const int64_t bound = MaxCompressedSize(codec, image.width, image.height, depth, quality);
    if (bound <= 0) return noCodecErr;
    out->resize(size_t(bound));
    size_t n = 0;
    const OSErr e = CompressInto(codec, image, depth, quality, out->data(), out->size(), &n);
    out->resize(e ? 0 : n);
    return e;
}

}  // namespace mtb
