#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/video_encoder.h"
#include "quickdraw/gworld.h"

namespace mtb {
namespace {

int UnitBytes(int depth) { return depth == 8 ? 4 : depth / 8; }
int Units(int width, int depth) { return depth == 8 ? (width + 3) / 4 : width; }

// The stored bytes of one line at `depth`, padded to whole units.
void StoreLine(const ArgbFrame& image, int y, int depth, std::vector<uint8_t>* line) {
    const int units = Units(image.width, depth), ub = UnitBytes(depth);
    line->assign(size_t(units) * size_t(ub), 0);
    const uint8_t* s = image.Row(y);
    uint8_t* d = line->data();
    for (int x = 0; x < image.width; ++x, s += 4) {
        switch (depth) {
        case 32: std::memcpy(d + 4 * x, s, 4); break;
        case 24: std::memcpy(d + 3 * x, s + 1, 3); break;
        case 16: {
            const uint16_t v = uint16_t((s[1] >> 3) << 10 | (s[2] >> 3) << 5 | (s[3] >> 3));
            d[2 * x] = uint8_t(v >> 8), d[2 * x + 1] = uint8_t(v);
            break;
        }
        default: d[x] = qd::NearestIndex8(s[1], s[2], s[3]);
        }
    }
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24), out[at + 1] = uint8_t(v >> 16), out[at + 2] = uint8_t(v >> 8), out[at + 3] = uint8_t(v);
}

void EncodeRle(const ArgbFrame& image, int depth, std::vector<uint8_t>* out) {
    out->assign(6, 0);  // chunk size, header 0: every line
    const int ub = UnitBytes(depth);
    std::vector<uint8_t> line;
    for (int y = 0; y < image.height; ++y) {
        StoreLine(image, y, depth, &line);
        const int units = int(line.size()) / ub;
        auto unit = [&](int i) { return line.data() + size_t(i) * size_t(ub); };
        auto same = [&](int a, int b) { return std::memcmp(unit(a), unit(b), size_t(ub)) == 0; };
        out->push_back(1);  // no skip
        int i = 0;
        while (i < units) {
            int run = 1;
            while (i + run < units && run < 128 && same(i, i + run)) ++run;
            if (run >= 2) {
                out->push_back(uint8_t(int8_t(-run)));
                out->insert(out->end(), unit(i), unit(i) + ub);
                i += run;
                continue;
            }
            // Literal units up to the next run of two.
            int n = 1;
            while (i + n < units && n < 127 && !(i + n + 1 < units && same(i + n, i + n + 1))) ++n;
            out->push_back(uint8_t(n));
            out->insert(out->end(), unit(i), unit(i) + size_t(n) * size_t(ub));
            i += n;
        }
        out->push_back(0xFF);
    }
    Put32(*out, 0, uint32_t(out->size()));
}

void EncodeRaw(const ArgbFrame& image, int depth, std::vector<uint8_t>* out) {
    out->clear();
    std::vector<uint8_t> line;
    const size_t rowBytes = (size_t(image.width) * size_t(depth) + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        StoreLine(image, y, depth, &line);
        out->insert(out->end(), line.begin(), line.begin() + long(rowBytes));
    }
}

int JpegQuality(uint32_t q) {
    return std::clamp(int(std::lround(double(std::min<uint32_t>(q, 1023)) * 100.0 / 1023.0)), 1, 100);
}
int JpegSubsampling(uint32_t q) { return q >= 0x300 ? TJSAMP_444 : TJSAMP_420; }

}  // namespace

int StoredDepth(OSType codec, int depth) {
    if (codec == FourCC("jpeg")) return 24;
    if (depth == 16 || depth == 24 || depth == 32) return depth;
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
        return 8 + int64_t(height) * (3 + int64_t(Units(width, stored)) * (UnitBytes(stored) + 1));
    if (codec == FourCC("raw ")) return int64_t(height) * int64_t((size_t(width) * size_t(stored) + 7) / 8);
    if (codec == FourCC("jpeg")) return int64_t(tjBufSize(width, height, JpegSubsampling(quality)));
    return 0;
}

OSErr Compress(OSType codec, const ArgbFrame& image, int depth, uint32_t quality, std::vector<uint8_t>* out) {
    const int stored = StoredDepth(codec, depth);
    if (codec == FourCC("rle ")) return EncodeRle(image, stored, out), noErr;
    if (codec == FourCC("raw ")) return EncodeRaw(image, stored, out), noErr;
    if (codec != FourCC("jpeg")) return noCodecErr;
    tjhandle tj = tjInitCompress();
    if (!tj) return memFullErr;
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    const int r = tjCompress2(tj, image.pixels.data(), image.width, image.width * 4, image.height, TJPF_ARGB, &buf,
                              &size, JpegSubsampling(quality), JpegQuality(quality), 0);
    if (r == 0) out->assign(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return r == 0 ? noErr : codecErr;
}

}  // namespace mtb
