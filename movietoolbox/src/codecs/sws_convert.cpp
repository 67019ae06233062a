#include "codecs/sws_convert.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace mtb {

SwsConverter::~SwsConverter() { sws_freeContext(sws_); }

bool SwsConverter::Convert(const uint8_t* const planes[], const int strides[], AVPixelFormat format, int w, int h,
                           AVColorSpace space, AVColorRange range, ArgbFrame* out) {
    out->width = w;
    out->height = h;
    out->pixels.resize(size_t(w) * size_t(h) * 4);
    sws_ = sws_getCachedContext(sws_, w, h, format, w, h, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        int *inv = nullptr, *table = nullptr, inFull = 0, outFull = 0, bright = 0, contrast = 0, sat = 0;
        sws_getColorspaceDetails(sws_, &inv, &inFull, &table, &outFull, &bright, &contrast, &sat);
        int s = space;
        if (s < 1 || s > 10 || s == 8) s = AVCOL_SPC_BT470BG;
        const int* coefficients = sws_getCoefficients(s);
        if (range != AVCOL_RANGE_UNSPECIFIED) inFull = range == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(sws_, coefficients, inFull, coefficients, outFull, bright, contrast, sat);
    }
    uint8_t* dst[4] = {out->pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, planes, strides, 0, h, dst, stride);
    for (size_t i = 0; i < out->pixels.size(); i += 4) {  // B,G,R,A -> A,R,G,B
        uint8_t* p = out->pixels.data() + i;
        const uint8_t b = p[0], g = p[1], r = p[2], a = p[3];
        p[0] = a, p[1] = r, p[2] = g, p[3] = b;
    }
    return true;
}

}  // namespace mtb
