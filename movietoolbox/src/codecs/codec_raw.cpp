// 'raw ' (None): uncompressed rows at 1, 2, 4 and 8 bits through a colour
// table, 16 bits 5-5-5 big-endian, 24 bits R,G,B and 32 bits A,R,G,B; the
// grey depths 34..40 through the grey table. Rows may be padded: the row
// length is the sample's size over the height when that is at least a row.
#include <cstring>

#include "codecs/pixel_formats.h"
#include "codecs/qt_palettes.h"
#include "codecs/video_decoder.h"

namespace mtb {
namespace {

class RawDecoder final : public IntraDecoder {
public:
    RawDecoder(int w, int h, int depth, std::vector<uint32_t> palette)
        : depth_(depth), bits_(depth > 32 ? depth - 32 : depth), palette_(std::move(palette)) {
        frame_.Resize(w, h);
    }

protected:
    OSErr Decode(const uint8_t* data, size_t size) override {
        const int w = frame_.width, h = frame_.height;
        const size_t minRow = (size_t(w) * size_t(bits_) + 7) / 8;
        size_t row = minRow;
        if (h > 0 && size / size_t(h) > minRow) row = size / size_t(h);
        if (size < row * size_t(h)) return codecBadDataErr;
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = data + size_t(y) * row;
            uint8_t* d = frame_.Row(y);
            switch (bits_) {
            case 16:
                for (int x = 0; x < w; ++x) Put555(uint16_t(s[2 * x] << 8 | s[2 * x + 1]), d + 4 * x);
                break;
            case 24:
                for (int x = 0; x < w; ++x) {
                    d[4 * x] = 0xFF;
                    std::memcpy(d + 4 * x + 1, s + 3 * x, 3);
                }
                break;
            case 32: std::memcpy(d, s, size_t(w) * 4); break;
            default: {  // 1, 2, 4, 8 bits, most significant first
                const int perByte = 8 / bits_;
                const unsigned mask = (1u << bits_) - 1;
                for (int x = 0; x < w; ++x) {
                    const int shift = 8 - bits_ * (x % perByte + 1);
                    const unsigned index = unsigned(s[x / perByte] >> shift) & mask;
                    PutRgb(index < palette_.size() ? palette_[index] : 0, d + 4 * x);
                }
            }
            }
        }
        return noErr;
    }

private:
    int depth_;
    int bits_;
    std::vector<uint32_t> palette_;
};

}  // namespace

std::unique_ptr<VideoDecoder> MakeRawDecoder(const SampleDescription& d, OSErr* err) {
    const int depth = d.video.depth;
    const bool known = depth == 16 || depth == 24 || depth == 32 || depth == 1 || depth == 2 || depth == 4 ||
                       depth == 8 || depth == 33 || depth == 34 || depth == 36 || depth == 40;
    if (!known || d.video.width == 0 || d.video.height == 0) {
        *err = badImageDescription;
        return nullptr;
    }
    std::vector<uint32_t> palette;
    if (depth <= 8 || depth > 32)
        palette = d.video.clutId == 0 ? PaletteOf(depth, d.extensions) : DefaultPalette(depth);
    *err = noErr;
    return std::make_unique<RawDecoder>(d.video.width, d.video.height, depth, std::move(palette));
}

OSErr IntraDecoder::Send(const uint8_t* data, size_t size, int64_t pts, bool) {
    if (!data) return noErr;
    const OSErr e = Decode(data, size);
    if (e) return e;
    frame_.pts = pts;
    ready_ = true;
    return noErr;
}

bool IntraDecoder::Receive(int64_t wantPts, ArgbFrame* out, int64_t* pts) {
    if (!ready_) return false;
    ready_ = false;
    *pts = frame_.pts;
    if (frame_.pts >= wantPts) {
        out->width = frame_.width;
        out->height = frame_.height;
        out->pts = frame_.pts;
        out->pixels = frame_.pixels;
    }
    return true;
}

}  // namespace mtb
