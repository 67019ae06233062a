// Still images as one-frame movies, built through the movie calls.
#include "api/image_import.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "movietoolbox/image_compression.h"
#include "movietoolbox/media.h"
#include "movietoolbox/tracks.h"

namespace mtb {
namespace {

constexpr uint64_t kMaxImageBytes = 256ull << 20;

struct Kind {
    AVCodecID id;
    OSType format;  // 0: stored as 32-bit 'raw '
    const char* name;
};

bool KindOf(const std::vector<uint8_t>& b, Kind* k) {
    const size_t n = b.size();
    const uint8_t* p = b.data();
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) *k = {AV_CODEC_ID_PNG, FourCC("png "), "PNG"};
    else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) *k = {AV_CODEC_ID_MJPEG, FourCC("jpeg"), "Photo - JPEG"};
    else if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) *k = {AV_CODEC_ID_GIF, FourCC("gif "), "GIF"};
    else if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) *k = {AV_CODEC_ID_TIFF, FourCC("tiff"), "TIFF"};
    else if (n >= 18 && p[0] == 'B' && p[1] == 'M') *k = {AV_CODEC_ID_BMP, 0, "None"};
    else return false;
    return true;
}

// Decodes the one picture: its size, and its A,R,G,B rows when asked.
bool Decode(const std::vector<uint8_t>& bytes, AVCodecID id, int* w, int* h, std::vector<uint8_t>* argb) {
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = ctx && pkt && frame && avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(pkt, int(bytes.size())) == 0;
    if (ok) {
        std::memcpy(pkt->data, bytes.data(), bytes.size());
        ok = avcodec_send_packet(ctx, pkt) == 0;
        if (ok && avcodec_receive_frame(ctx, frame) != 0) {
            avcodec_send_packet(ctx, nullptr);  // a decoder that holds its picture until the end
            ok = avcodec_receive_frame(ctx, frame) == 0;
        }
    }
    ok = ok && frame->width > 0 && frame->height > 0 && frame->width <= 32767 && frame->height <= 32767;
    if (ok) *w = frame->width, *h = frame->height;
    if (ok && argb) {
        SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_ARGB, SWS_POINT, nullptr, nullptr, nullptr);
        argb->assign(size_t(frame->width) * frame->height * 4, 0);
        uint8_t* dst[4] = {argb->data(), nullptr, nullptr, nullptr};
        int stride[4] = {frame->width * 4, 0, 0, 0};
        ok = sws && sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride) == frame->height;
        sws_freeContext(sws);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return ok;
}

}  // namespace

bool StillImageDecodes(const std::vector<uint8_t>& bytes) {
    Kind kind{};
    int w = 0, h = 0;
    return KindOf(bytes, &kind) && Decode(bytes, kind.id, &w, &h, nullptr);
}

OSErr ImportStillImage(const DataSource& source, bool active, ::Movie* movie) {
    *movie = 0;
    if (source.Size() == 0 || source.Size() > kMaxImageBytes) return noMovieFound;
    std::vector<uint8_t> bytes(size_t(source.Size()));
    if (!source.ReadExact(0, bytes.data(), bytes.size())) return ioErr;
    Kind kind{};
    if (!KindOf(bytes, &kind)) return noMovieFound;
    int w = 0, h = 0;
    std::vector<uint8_t> argb;
    if (!Decode(bytes, kind.id, &w, &h, kind.format ? nullptr : &argb)) return noMovieFound;
    if (!kind.format) bytes.swap(argb);

    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(sizeof(ImageDescription)));
    Handle data = nullptr;
    if (!desc || PtrToHand(bytes.data(), &data, Size(bytes.size()))) {
        DisposeHandle(reinterpret_cast<Handle>(desc));
        return memFullErr;
    }
    ImageDescription& d = **desc;
    d.idSize = sizeof(ImageDescription);
    d.cType = kind.format ? kind.format : FourCC("raw ");
    d.dataRefIndex = 1;
    d.width = int16_t(w);
    d.height = int16_t(h);
    d.hRes = d.vRes = 72 << 16;
    d.dataSize = int32_t(bytes.size());
    d.frameCount = 1;
    d.name[0] = uint8_t(std::strlen(kind.name));
    std::memcpy(d.name + 1, kind.name, d.name[0]);
    d.depth = 32;
    d.clutID = -1;

    ::Movie m = NewMovie(active ? newMovieActive : 0);
    Track track = m ? NewMovieTrack(m, Fixed(w) << 16, Fixed(h) << 16, 0) : 0;
    Media media = track ? NewTrackMedia(track, FourCC("vide"), 600, nullptr, 0) : 0;
    OSErr err = media ? BeginMediaEdits(media) : OSErr(memFullErr);
    if (!err) err = AddMediaSample(media, data, 0, uint32_t(bytes.size()), 600, reinterpret_cast<Handle>(desc), 1, 0, nullptr);
    if (!err) err = EndMediaEdits(media);
    if (!err) err = InsertMediaIntoTrack(track, 0, 0, 600, 1 << 16);
    DisposeHandle(data);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    if (err) {
        if (m) DisposeMovie(m);
        return err;
    }
    const Rect box{0, 0, int16_t(h), int16_t(w)};
    SetMovieBox(m, &box);
    ClearMovieChanged(m);
    *movie = m;
    return noErr;
}

}  // namespace mtb
