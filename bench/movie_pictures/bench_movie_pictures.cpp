// The movie engine's pictures beside ffmpeg: the contenders' inner loops,
// each run as its own process by run.sh (see there for the table).
//   bench_movie_pictures libav-random FILE T1 T2 ...   seek and decode with libavcodec alone
//   bench_movie_pictures engine-random FILE T1 T2 ...  GetMoviePict and GetDIBFromPICT at each time
//   bench_movie_pictures engine-all FILE                every frame in order, drawn into a graphics world
//   bench_movie_pictures engine-rle-encode RAW W H N OUT  N A,R,G,B frames into an 'rle ' track, flattened
//   bench_movie_pictures engine-rle-decode FILE         every frame of an 'rle ' movie, decoded
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "api/track_lookup.h"
#include "codecs/media_frames.h"
#include "movietoolbox/image_compression.h"
#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_files.h"
#include "platform/gdi/dib.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

Movie Open(const char* path) {
    FSSpec location{};
    int16_t ref = 0;
    Movie m = 0;
    if (NativePathNameToFSSpec(path, &location, 0) || OpenMovieFile(&location, &ref, fsRdPerm)) Fail("cannot open");
    NewMovieFromFile(&m, ref, nullptr, nullptr, 0, nullptr);
    CloseMovieFile(ref);
    if (!m) Fail("no movie");
    return m;
}

// What a program using libavcodec directly does: seek to the key frame
// before T, decode up to the frame at T, convert it to B,G,R,A.
int LibavRandom(const char* path, const std::vector<double>& times) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0 || avformat_find_stream_info(fmt, nullptr) < 0)
        Fail("cannot open");
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* st = fmt->streams[si];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, st->codecpar);
    ctx->thread_count = 0;
    if (avcodec_open2(ctx, codec, nullptr) < 0) Fail("no decoder");
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> bgra;
    for (double t : times) {
        const int64_t target = int64_t(t / av_q2d(st->time_base));
        av_seek_frame(fmt, si, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(ctx);
        bool done = false;
        while (!done) {
            const int r = av_read_frame(fmt, pkt);
            if (r < 0) avcodec_send_packet(ctx, nullptr);
            else if (pkt->stream_index == si) avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                if (frame->best_effort_timestamp >= target) {
                    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                               frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    bgra.resize(size_t(frame->width) * frame->height * 4);
                    uint8_t* dst[4] = {bgra.data()};
                    int stride[4] = {frame->width * 4};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                    done = true;
                }
                av_frame_unref(frame);
                if (done) break;
            }
            if (r < 0) break;
        }
    }
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return 0;
}

// The engine's half of MoviePictureZPX: the frame as a picture, then a bitmap.
int EngineRandom(const char* path, const std::vector<double>& times) {
    Movie m = Open(path);
    const TimeScale scale = GetMovieTimeScale(m);
    for (double t : times) {
        PicHandle pic = GetMoviePict(m, TimeValue(t * scale));
        if (!pic) Fail("no picture");
        const uint32_t bmp = GetDIBFromPICT(pic);
        if (!bmp) Fail("no bitmap");
        platform::gdi::DeleteObject(bmp);
        KillPicture(pic);
    }
    DisposeMovie(m);
    return 0;
}

int EngineAll(const char* path) {
    Movie m = Open(path);
    Rect box;
    GetMovieBox(m, &box);
    GWorldPtr g = 0;
    if (NewGWorld(&g, 32, &box, nullptr, 0, 0)) Fail("no world");
    SetMovieGWorld(m, g, 0);
    Track video = GetMovieIndTrack(m, 1);
    TimeValue t = 0, d = 0;
    int frames = 0;
    for (TimeValue at = 0; at >= 0;) {
        SetMovieTimeValue(m, at);
        UpdateMovie(m);
        MoviesTask(m, 0);
        ++frames;
        GetTrackNextInterestingTime(video, 1, at, 0x10000, &t, &d);
        if (t <= at) break;
        at = t;
    }
    std::fprintf(stderr, "%d frames\n", frames);
    DisposeMovie(m);
    return 0;
}

int RleEncode(const char* raw, int w, int h, int n, const char* out) {
    FILE* f = std::fopen(raw, "rb");
    if (!f) Fail("no frames");
    const Rect r{0, 0, int16_t(h), int16_t(w)};
    GWorldPtr g = 0;
    if (NewGWorld(&g, 32, &r, nullptr, 0, 0)) Fail("no world");
    PixMapHandle pm = GetGWorldPixMap(g);
    int32_t max = 0;
    GetMaxCompressionSize(pm, &r, 32, codecNormalQuality, mtb::FourCC("rle "), 0, &max);
    Handle data = NewHandle(max);
    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(4));
    Movie movie = NewMovie(0);
    Track track = NewMovieTrack(movie, w << 16, h << 16, 0);
    Media media = NewTrackMedia(track, mtb::FourCC("vide"), 600, nullptr, 0);
    BeginMediaEdits(media);
    for (int i = 0; i < n; ++i) {
        uint8_t* base = GetPixBaseAddr(pm);
        const int32_t rowBytes = GetPixRowBytes(pm);
        for (int y = 0; y < h; ++y)
            if (std::fread(base + size_t(y) * rowBytes, 1, size_t(w) * 4, f) != size_t(w) * 4) Fail("short frames");
        if (CompressImage(pm, &r, codecNormalQuality, mtb::FourCC("rle "), desc, *data)) Fail("compress");
        AddMediaSample(media, data, 0, uint32_t((**desc).dataSize), 20, reinterpret_cast<Handle>(desc), 1, 0, nullptr);
    }
    std::fclose(f);
    EndMediaEdits(media);
    InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000);
    FSSpec fileSpec{};
    NativePathNameToFSSpec(out, &fileSpec, 0);
    Movie flat = FlattenMovieData(movie, 0, &fileSpec, mtb::FourCC("TVOD"), 0, int32_t(0x80000000));
    if (!flat) Fail("flatten");
    return 0;
}

int RleDecode(const char* path) {
    Movie m = Open(path);
    mtb::TrackObject* t = mtb::LookupTrack(GetMovieIndTrack(m, 1));
    if (!t) Fail("no track");
    mtb::MediaFrames frames(t->track->media);
    mtb::SampleInfo info;
    uint64_t sum = 0;
    for (uint32_t n = 1; t->track->media->samples.Info(n, &info); ++n) {
        const mtb::ArgbFrame* f = nullptr;
        if (frames.FrameAt(info.decodeTime, &f) || !f) Fail("decode");
        sum += f->pixels[f->pixels.size() / 2];
    }
    std::fprintf(stderr, "%llu\n", static_cast<unsigned long long>(sum));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    EnterMovies();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "libav-random" && argc > 3) {
        std::vector<double> times;
        for (int i = 3; i < argc; ++i) times.push_back(std::atof(argv[i]));
        return LibavRandom(argv[2], times);
    }
    if (mode == "engine-random" && argc > 3) {
        std::vector<double> times;
        for (int i = 3; i < argc; ++i) times.push_back(std::atof(argv[i]));
        return EngineRandom(argv[2], times);
    }
    if (mode == "engine-all" && argc == 3) return EngineAll(argv[2]);
    if (mode == "engine-rle-encode" && argc == 7)
        return RleEncode(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    if (mode == "engine-rle-decode" && argc == 3) return RleDecode(argv[2]);
    std::fprintf(stderr, "usage: see the file's head\n");
    return 2;
}
