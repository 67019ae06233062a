// 'jpeg' (Photo JPEG) decoder: TurboJPEG decodes each sample's image to
// its Y, Cb, Cr planes, which are turned into pixels as ffmpeg turns its
// own JPEG decodes into pixels (full range, BT.601, bicubic chroma), so a
// frame differs from ffmpeg's only by the inverse transforms' rounding.
// The picture takes the image's own size.
#include <turbojpeg.h>

#include "codecs/sws_convert.h"
#include "codecs/video_decoder.h"

namespace mtb {
namespace {

AVPixelFormat FormatOf(int subsampling) {
    switch (subsampling) {
    case TJSAMP_444: return AV_PIX_FMT_YUVJ444P;
    case TJSAMP_422: return AV_PIX_FMT_YUVJ422P;
    case TJSAMP_420: return AV_PIX_FMT_YUVJ420P;
    case TJSAMP_440: return AV_PIX_FMT_YUVJ440P;
    case TJSAMP_411: return AV_PIX_FMT_YUVJ411P;
    case TJSAMP_GRAY: return AV_PIX_FMT_GRAY8;
    default: return AV_PIX_FMT_NONE;
    }
}

class JpegDecoder final : public IntraDecoder {
public:
    JpegDecoder() : tj_(tjInitDecompress()) {}
    ~JpegDecoder() override {
        if (tj_) tjDestroy(tj_);
    }
    bool ok() const { return tj_ != nullptr; }

protected:
    OSErr Decode(const uint8_t* data, size_t size) override {
        int w = 0, h = 0, sub = 0, space = 0;
        if (size == 0 || size > 0x7FFFFFFF ||
            tjDecompressHeader3(tj_, data, static_cast<unsigned long>(size), &w, &h, &sub, &space) != 0)
            return codecBadDataErr;
        if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return codecBadDataErr;
        const AVPixelFormat format = FormatOf(sub);
        if (format == AV_PIX_FMT_NONE || space == TJCS_CMYK || space == TJCS_YCCK) return DecodeRgb(data, size, w, h);
        const int planes = sub == TJSAMP_GRAY ? 1 : 3;
        uint8_t* p[3] = {};
        int strides[3] = {};
        size_t total = 0, offsets[3] = {};
        for (int i = 0; i < planes; ++i) {
            strides[i] = tjPlaneWidth(i, w, sub);
            offsets[i] = total;
            total += size_t(strides[i]) * size_t(tjPlaneHeight(i, h, sub));
        }
        planes_.resize(total);
        for (int i = 0; i < planes; ++i) p[i] = planes_.data() + offsets[i];
        if (tjDecompressToYUVPlanes(tj_, data, static_cast<unsigned long>(size), p, w, strides, h, 0) != 0 &&
            tjGetErrorCode(tj_) == TJERR_FATAL)
            return codecBadDataErr;
        const uint8_t* const in[4] = {p[0], p[1], p[2], nullptr};
        const int inStrides[4] = {strides[0], strides[1], strides[2], 0};
        if (!sws_.Convert(in, inStrides, format, w, h, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, &frame_))
            return DecodeRgb(data, size, w, h);
        return noErr;
    }

private:
    OSErr DecodeRgb(const uint8_t* data, size_t size, int w, int h) {
        if (w != frame_.width || h != frame_.height) frame_.Resize(w, h);
        if (tjDecompress2(tj_, data, static_cast<unsigned long>(size), frame_.pixels.data(), w, w * 4, h, TJPF_ARGB,
                          0) != 0 &&
            tjGetErrorCode(tj_) == TJERR_FATAL)
            return codecBadDataErr;
        return noErr;
    }

    tjhandle tj_;
    std::vector<uint8_t> planes_;
    SwsConverter sws_;
};

}  // namespace

std::unique_ptr<VideoDecoder> MakeJpegDecoder(const SampleDescription&, OSErr* err) {
    auto d = std::make_unique<JpegDecoder>();
    if (!d->ok()) {
        *err = memFullErr;
        return nullptr;
    }
    *err = noErr;
    return d;
}

}  // namespace mtb
