// Decompressors over libavcodec for every video format it decodes from a
// QuickTime sample description (H.264, HEVC, MPEG-4, the ProRes family,
// Motion JPEG A/B, PNG and the rest of the QuickTime tag table). The
// description's 'avcC', 'hvcC', 'av1C', 'glbl' or 'esds' atom becomes the
// decoder's extradata. Pictures are converted with libswscale exactly as
// ffmpeg's own scale filter converts them (bicubic, the frame's colour
// matrix and range), so a frame equals ffmpeg's decode of it.
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "codecs/sws_convert.h"
#include "codecs/video_decoder.h"

namespace mtb {
namespace {

// libavcodec is not built with the thread sanitizer: its atomic reference
// counts look like races to it, so under that sanitizer it decodes on the
// calling thread alone (the pictures are the same).
#if defined(__SANITIZE_THREAD__)
constexpr int kDecoderThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kDecoderThreads = 1;
#else
constexpr int kDecoderThreads = 0;  // as many as the machine has
#endif
#else
constexpr int kDecoderThreads = 0;
#endif

uint32_t TagOf(OSType format) {  // libav's tags keep the first character in the low byte
    return (format >> 24) | (format >> 8 & 0xFF00) | (format << 8 & 0xFF0000) | (format << 24);
}

AVCodecID CodecIdOf(OSType format) {
    if (format == FourCC("raw ") || format == FourCC("rle ") || format == FourCC("jpeg")) return AV_CODEC_ID_NONE;
    const AVCodecTag* tables[] = {avformat_get_mov_video_tags(), nullptr};
    return av_codec_get_id(tables, TagOf(format));
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// An MPEG-4 descriptor's length (up to four 7-bit groups).
bool DescriptorLength(const uint8_t*& p, const uint8_t* end, size_t* len) {
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = *p++;
        n = n << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *len = n;
            return true;
        }
    }
    *len = n;
    return true;
}

// The decoder-specific info of an 'esds' payload (after version and flags).
std::vector<uint8_t> EsdsInfo(const uint8_t* p, const uint8_t* end) {
    size_t len = 0;
    while (p < end) {
        const uint8_t tag = *p++;
        if (!DescriptorLength(p, end, &len)) return {};
        if (len > size_t(end - p)) len = size_t(end - p);
        if (tag == 3) {  // ES descriptor: id, flags, then optional fields
            if (len < 3) return {};
            const uint8_t flags = p[2];
            const uint8_t* q = p + 3;
            if (flags & 0x80) q += 2;
            if (flags & 0x40) {
                if (q >= p + len) return {};
                q += 1 + *q;
            }
            if (flags & 0x20) q += 2;
            if (q > p + len) return {};
            end = p + len;
            p = q;
        } else if (tag == 4) {  // decoder config: 13 bytes of fields, then descriptors
            if (len < 13) return {};
            end = p + len;
            p += 13;
        } else if (tag == 5) {
            return std::vector<uint8_t>(p, p + len);
        } else {
            p += len;
        }
    }
    return {};
}

}  // namespace

// Also the sound decoders' extradata.
std::vector<uint8_t> ExtradataOf(const std::vector<uint8_t>& ext) {
    const uint8_t* p = ext.data();
    const uint8_t* end = p + ext.size();
    while (end - p >= 8) {
        const uint32_t size = Be32(p);
        const OSType type = Be32(p + 4);
        if (size < 8 || size > size_t(end - p)) break;
        const uint8_t* body = p + 8;
        const uint8_t* bodyEnd = p + size;
        if (type == FourCC("avcC") || type == FourCC("hvcC") || type == FourCC("av1C") || type == FourCC("glbl"))
            return std::vector<uint8_t>(body, bodyEnd);
        if (type == FourCC("esds") && bodyEnd - body > 4) return EsdsInfo(body + 4, bodyEnd);
        p += size;
    }
    return {};
}

namespace {

class LibavDecoder final : public VideoDecoder {
public:
    ~LibavDecoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&ctx_);
    }

    OSErr Open(const SampleDescription& d) {
        const AVCodec* codec = avcodec_find_decoder(CodecIdOf(d.format));
        if (!codec) return noCodecErr;
        ctx_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!ctx_ || !frame_ || !packet_) return memFullErr;
        ctx_->width = d.video.width;
        ctx_->height = d.video.height;
        ctx_->codec_tag = TagOf(d.format);
        ctx_->bits_per_coded_sample = d.video.depth;
        ctx_->thread_count = kDecoderThreads;
        ctx_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        const std::vector<uint8_t> extra = ExtradataOf(d.extensions);
        if (!extra.empty()) {
            ctx_->extradata = static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!ctx_->extradata) return memFullErr;
            std::memcpy(ctx_->extradata, extra.data(), extra.size());
            ctx_->extradata_size = int(extra.size());
        }
        if (avcodec_open2(ctx_, codec, nullptr) < 0) return badImageDescription;
        return noErr;
    }

    void Flush() override {
        avcodec_flush_buffers(ctx_);
        ended_ = pending_ = false;
    }

    OSErr Send(const uint8_t* data, size_t size, int64_t pts, bool sync) override {
        if (ended_) return noErr;
        int r;
        if (!data) {
            ended_ = true;
            r = avcodec_send_packet(ctx_, nullptr);
        } else {
            if (size > 0x7FFFFFFF - AV_INPUT_BUFFER_PADDING_SIZE) return codecBadDataErr;
            av_packet_unref(packet_);
            if (av_new_packet(packet_, int(size)) < 0) return memFullErr;
            std::memcpy(packet_->data, data, size);
            packet_->pts = pts;
            packet_->dts = AV_NOPTS_VALUE;
            if (sync) packet_->flags |= AV_PKT_FLAG_KEY;
            r = avcodec_send_packet(ctx_, packet_);
            // A full decoder takes the packet after the next picture is out.
            pending_ = r == AVERROR(EAGAIN);
        }
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF) return codecBadDataErr;
        return noErr;
    }

    bool Receive(int64_t wantPts, ArgbFrame* out, int64_t* pts) override {
        int r = avcodec_receive_frame(ctx_, frame_);
        if (r == AVERROR(EAGAIN) && pending_) {
            pending_ = false;
            if (avcodec_send_packet(ctx_, packet_) < 0) return false;
            r = avcodec_receive_frame(ctx_, frame_);
        }
        if (r < 0) return false;
        int64_t t = frame_->pts;
        if (t == AV_NOPTS_VALUE) t = frame_->best_effort_timestamp;
        *pts = t;
        if (t >= wantPts) Convert(out, t);
        av_frame_unref(frame_);
        return true;
    }

private:
    void Convert(ArgbFrame* out, int64_t t) {
        out->pts = t;
        sws_.Convert(frame_->data, frame_->linesize, AVPixelFormat(frame_->format), frame_->width, frame_->height,
                     frame_->colorspace, frame_->color_range, out);
    }

    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsConverter sws_;
    bool ended_ = false;
    bool pending_ = false;
};

}  // namespace

bool LibavDecodes(OSType format) {
    const AVCodecID id = CodecIdOf(format);
    return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
}

std::unique_ptr<VideoDecoder> MakeLibavDecoder(const SampleDescription& d, OSErr* err) {
    if (d.video.width == 0 || d.video.height == 0) {
        *err = badImageDescription;
        return nullptr;
    }
    auto dec = std::make_unique<LibavDecoder>();
    *err = dec->Open(d);
    if (*err) return nullptr;
    return dec;
}

}  // namespace mtb
