// The FFmpeg calls the engine makes, bound on first use (core/lazy_library.h).
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "core/lazy_library.h"

namespace {

#define RB_STR2(x) #x
#define RB_STR(x) RB_STR2(x)

// Each soname is the one of the headers we were built with.
enum Library { kAvutil, kAvcodec, kAvformat, kSwscale, kSwresample, kLibraries };
const char* const kSonames[kLibraries] = {
    "libavutil.so." RB_STR(LIBAVUTIL_VERSION_MAJOR),   "libavcodec.so." RB_STR(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." RB_STR(LIBAVFORMAT_VERSION_MAJOR), "libswscale.so." RB_STR(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." RB_STR(LIBSWRESAMPLE_VERSION_MAJOR)};

void* Handle(Library which) {
    static void* const handles[kLibraries] = {mtb::lazy::Open(kSonames[0]), mtb::lazy::Open(kSonames[1]),
                                              mtb::lazy::Open(kSonames[2]), mtb::lazy::Open(kSonames[3]),
                                              mtb::lazy::Open(kSonames[4])};
    return handles[which];
}

// The failure a call gives without its library: no object, an error code.
template <typename R>
R Missing() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else if constexpr (std::is_same_v<R, int>) {
        return AVERROR(ENOSYS);
    } else {
        return R{};  // no codec, no tag, version 0
    }
}

}  // namespace

#define RB_LAZY(lib, ret, name, params, args) \
    RB_LAZY_CALL(Handle(lib), kSonames[lib], ret, name, params, args, Missing<ret>())

RB_LAZY(kAvutil, int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
RB_LAZY(kAvutil, void, av_channel_layout_default, (AVChannelLayout* layout, int channels), (layout, channels))
RB_LAZY(kAvutil, void, av_channel_layout_uninit, (AVChannelLayout* layout), (layout))
RB_LAZY(kAvutil, AVFrame*, av_frame_alloc, (void), ())
RB_LAZY(kAvutil, void, av_frame_free, (AVFrame** frame), (frame))
RB_LAZY(kAvutil, void, av_frame_move_ref, (AVFrame* dst, AVFrame* src), (dst, src))
RB_LAZY(kAvutil, void, av_frame_unref, (AVFrame* frame), (frame))
RB_LAZY(kAvutil, void*, av_mallocz, (size_t size), (size))
RB_LAZY(kAvutil, const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat format), (format))

RB_LAZY(kAvcodec, const AVCodec*, av_codec_iterate, (void** opaque), (opaque))
RB_LAZY(kAvcodec, int, av_codec_is_decoder, (const AVCodec* codec), (codec))
RB_LAZY(kAvcodec, int, av_new_packet, (AVPacket* packet, int size), (packet, size))
RB_LAZY(kAvcodec, AVPacket*, av_packet_alloc, (void), ())
RB_LAZY(kAvcodec, void, av_packet_free, (AVPacket** packet), (packet))
RB_LAZY(kAvcodec, void, av_packet_unref, (AVPacket* packet), (packet))
RB_LAZY(kAvcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
RB_LAZY(kAvcodec, const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
RB_LAZY(kAvcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
RB_LAZY(kAvcodec, void, avcodec_flush_buffers, (AVCodecContext* context), (context))
RB_LAZY(kAvcodec, void, avcodec_free_context, (AVCodecContext** context), (context))
RB_LAZY(kAvcodec, int, avcodec_open2, (AVCodecContext* context, const AVCodec* codec, AVDictionary** options),
        (context, codec, options))
RB_LAZY(kAvcodec, int, avcodec_receive_frame, (AVCodecContext* context, AVFrame* frame), (context, frame))
RB_LAZY(kAvcodec, int, avcodec_send_packet, (AVCodecContext* context, const AVPacket* packet), (context, packet))
RB_LAZY(kAvcodec, unsigned, avcodec_version, (void), ())

RB_LAZY(kAvformat, enum AVCodecID, av_codec_get_id, (const struct AVCodecTag* const* tags, unsigned int tag),
        (tags, tag))
RB_LAZY(kAvformat, unsigned int, av_codec_get_tag, (const struct AVCodecTag* const* tags, enum AVCodecID id),
        (tags, id))
RB_LAZY(kAvformat, const struct AVCodecTag*, avformat_get_mov_audio_tags, (void), ())
RB_LAZY(kAvformat, const struct AVCodecTag*, avformat_get_mov_video_tags, (void), ())

RB_LAZY(kSwresample, int, swr_alloc_set_opts2,
        (struct SwrContext** context, AVChannelLayout* outLayout, enum AVSampleFormat outFormat, int outRate,
         AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate, int logOffset, void* logContext),
        (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
RB_LAZY(kSwresample, int, swr_convert,
        (struct SwrContext* context, uint8_t** out, int outCount, const uint8_t** in, int inCount),
        (context, out, outCount, in, inCount))
RB_LAZY(kSwresample, void, swr_free, (struct SwrContext** context), (context))
RB_LAZY(kSwresample, int, swr_get_out_samples, (struct SwrContext* context, int inSamples), (context, inSamples))
RB_LAZY(kSwresample, int, swr_init, (struct SwrContext* context), (context))

RB_LAZY(kSwscale, void, sws_freeContext, (struct SwsContext* context), (context))
RB_LAZY(kSwscale, struct SwsContext*, sws_getCachedContext,
        (struct SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
         enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
        (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
RB_LAZY(kSwscale, const int*, sws_getCoefficients, (int colorspace), (colorspace))
RB_LAZY(kSwscale, int, sws_getColorspaceDetails,
        (struct SwsContext* c, int** invTable, int* srcRange, int** table, int* dstRange, int* brightness,
         int* contrast, int* saturation),
        (c, invTable, srcRange, table, dstRange, brightness, contrast, saturation))
RB_LAZY(kSwscale, struct SwsContext*, sws_getContext,
        (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat,
         int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
        (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
RB_LAZY(kSwscale, int, sws_scale,
        (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,
         uint8_t* const dst[], const int dstStride[]),
        (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
RB_LAZY(kSwscale, int, sws_setColorspaceDetails,
        (struct SwsContext* c, const int invTable[4], int srcRange, const int table[4], int dstRange, int brightness,
         int contrast, int saturation),
        (c, invTable, srcRange, table, dstRange, brightness, contrast, saturation))
