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
    // libswscale's vector code writes whole blocks past a row's end (a few
    // pixels wide frames overrun an unpadded buffer): scale into aligned,
    // padded rows and copy the pixels out.
    const int rowBytes = ((w * 4 + 63) / 64) * 64 + 64;
    scratch_.resize(size_t(rowBytes) * size_t(h) + 64);
    uint8_t* dst[4] = {scratch_.data(), nullptr, nullptr, nullptr};
    int stride[4] = {rowBytes, 0, 0, 0};
    sws_scale(sws_, planes, strides, 0, h, dst, stride);
    for (int y = 0; y < h; ++y) {  // B,G,R,A -> A,R,G,B
        const uint8_t* from = scratch_.data() + size_t(y) * size_t(rowBytes);
        uint8_t* to = out->Row(y);
        for (int x = 0; x < w; ++x, from += 4, to += 4) to[0] = from[3], to[1] = from[2], to[2] = from[1], to[3] = from[0];
    }
    return true;
}

}  // namespace mtb
