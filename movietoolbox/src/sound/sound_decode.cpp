// Sound tables come in two shapes: PCM tables whose samples are single
// frames (duration 1, read a chunk at a time and cut into packets), and
// tables whose samples are whole packets (ima4 blocks, AAC frames).
#include "sound/sound_decode.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "movietoolbox/codec_errors.h"
#include "sound/sound_output.h"

namespace mtb {

std::vector<uint8_t> ExtradataOf(const std::vector<uint8_t>& ext);  // codecs/codec_libav.cpp

namespace {

uint32_t TagOf(OSType format) {
    return (format >> 24) | (format >> 8 & 0xFF00) | (format << 8 & 0xFF0000) | (format << 24);
}

// An 'enda' atom (inside 'wave') saying the samples are little-endian.
bool LittleEndian(const SampleDescription& d) {
    const std::vector<uint8_t>& e = d.extensions;
    for (size_t i = 4; i + 6 <= e.size(); ++i)
        if (std::memcmp(&e[i], "enda", 4) == 0) return (e[i + 4] | e[i + 5]) != 0;
    return false;
}

// Linear PCM codes by their sample size, as QuickTime reads them.
AVCodecID CodecIdOf(const SampleDescription& d) {
    const SoundDescription& s = d.sound;
    const unsigned bits = s.version == 2 ? s.bitsPerChannel : s.sampleSize;
    if (d.format == FourCC("twos")) return bits == 8 ? AV_CODEC_ID_PCM_S8 : bits == 24 ? AV_CODEC_ID_PCM_S24BE
                                         : bits == 32 ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S16BE;
    if (d.format == FourCC("sowt")) return bits == 8 ? AV_CODEC_ID_PCM_S8 : bits == 24 ? AV_CODEC_ID_PCM_S24LE
                                         : bits == 32 ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_PCM_S16LE;
    if (d.format == FourCC("raw ") || d.format == 0) return bits == 16 ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_U8;
    if (d.format == FourCC("lpcm")) {
        const bool isFloat = s.formatFlags & 1, big = s.formatFlags & 2;
        if (isFloat) return bits == 64 ? (big ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE)
                                       : (big ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE);
        switch (bits) {
        case 8: return AV_CODEC_ID_PCM_S8;
        case 24: return big ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
        case 32: return big ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
        default: return big ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
        }
    }
    const AVCodecTag* tables[] = {avformat_get_mov_audio_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, TagOf(d.format));
    if (!LittleEndian(d)) return id;
    switch (id) {  // 'enda' 1 turns the big-endian codes round
    case AV_CODEC_ID_PCM_S24BE: return AV_CODEC_ID_PCM_S24LE;
    case AV_CODEC_ID_PCM_S32BE: return AV_CODEC_ID_PCM_S32LE;
    case AV_CODEC_ID_PCM_F32BE: return AV_CODEC_ID_PCM_F32LE;
    case AV_CODEC_ID_PCM_F64BE: return AV_CODEC_ID_PCM_F64LE;
    default: return id;
    }
}

unsigned ChannelsOf(const SoundDescription& s) { return s.version == 2 ? s.channels32 : s.channels; }

// Bytes of one frame of a table whose samples are frames.
uint32_t BytesPerFrame(const SoundDescription& s) {
    if (s.version == 2 && s.bytesPerAudioPacket && s.framesPerAudioPacket == 1) return s.bytesPerAudioPacket;
    if (s.version == 1 && s.bytesPerFrame && s.samplesPerPacket == 1) return s.bytesPerFrame;
    return ChannelsOf(s) * (((s.version == 2 ? s.bitsPerChannel : s.sampleSize) + 7) / 8);
}

// The whole media is held decoded: 10 minutes (212 MB) at most, the rest is silent.
constexpr size_t kMaxFrames = size_t(kOutputRate) * 600;

struct Decoder {
    AVCodecContext* ctx = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* swr = nullptr;
    int swrRate = 0;
    int openRate = 0;  // the rate the decoder was opened at, for frames that give none
    unsigned channels = 0;
    float* out = nullptr;   // the block: `room` frames, `made` of them written
    size_t room = 0, made = 0;
    std::vector<float> scratch;

    ~Decoder() {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    }

    OSErr Open(const SampleDescription& d, uint32_t blockAlign) {
        const AVCodec* codec = avcodec_find_decoder(CodecIdOf(d));
        if (!codec) return noCodecErr;
        ctx = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!ctx || !packet || !frame) return memFullErr;
        channels = ChannelsOf(d.sound);
        if (channels == 0 || channels > 64) return invalidSampleDescription;
        av_channel_layout_default(&ctx->ch_layout, int(channels));
        ctx->sample_rate = int(d.sound.Rate() + 0.5);
        if (ctx->sample_rate <= 0) return invalidSampleDescription;
        ctx->codec_tag = TagOf(d.format);
        ctx->bits_per_coded_sample = d.sound.version == 2 ? int(d.sound.bitsPerChannel) : d.sound.sampleSize;
        ctx->block_align = int(blockAlign);
        ctx->thread_count = 1;
        const std::vector<uint8_t> extra = ExtradataOf(d.extensions);
        if (!extra.empty()) {
            ctx->extradata = static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!ctx->extradata) return memFullErr;
            std::memcpy(ctx->extradata, extra.data(), extra.size());
            ctx->extradata_size = int(extra.size());
        }
        if (avcodec_open2(ctx, codec, nullptr) < 0) return codecErr;
        openRate = ctx->sample_rate;
        return noErr;
    }

    // Converts one decoded frame to float at the output rate, same channels.
    bool Take(const AVFrame* frame) {
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : openRate;
        if (!swr) {
            AVChannelLayout layout;
            if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0 || layout.nb_channels <= 0)
                av_channel_layout_default(&layout, int(channels));
            channels = unsigned(layout.nb_channels);
            const int r = swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, kOutputRate, &layout,
                                              AVSampleFormat(frame->format), rate, 0, nullptr);
            av_channel_layout_uninit(&layout);
            if (r < 0 || swr_init(swr) < 0) return false;
            swrRate = rate;
        }
        const int most = swr_get_out_samples(swr, frame->nb_samples);
        if (most < 0) return false;
        if (channels == 2 && made + size_t(most) <= room) {  // straight into the block
            uint8_t* dst = reinterpret_cast<uint8_t*>(out + made * 2);
            const int n = swr_convert(swr, &dst, most, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (n < 0) return false;
            made += size_t(n);
            return true;
        }
        scratch.resize(size_t(most) * channels);
        uint8_t* dst = reinterpret_cast<uint8_t*>(scratch.data());
        const int n = swr_convert(swr, &dst, most, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (n < 0) return false;
        Append(size_t(n));
        return true;
    }

    void Append(size_t n) {
        n = std::min(n, room - made);
        float* to = out + made * 2;
        const float* f = scratch.data();
        if (channels == 2) std::copy_n(f, n * 2, to);
        else
            for (size_t i = 0; i < n; ++i) to[i * 2] = f[i * channels], to[i * 2 + 1] = channels > 1 ? f[i * channels + 1] : f[i * channels];
        made += n;
    }

    // Decoding: each frame the decoder gives goes to `take`, which moves it
    // away (false: stop).
    template <typename F>
    OSErr Send(const uint8_t* data, size_t size, F take) {
        if (av_new_packet(packet, int(size)) < 0) return memFullErr;
        std::memcpy(packet->data, data, size);
        int r = avcodec_send_packet(ctx, packet);
        av_packet_unref(packet);
        if (r < 0 && r != AVERROR(EAGAIN)) return noErr;  // a damaged packet is skipped
        return Drain(take);
    }

    template <typename F>
    OSErr Drain(F take) {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            const bool ok = take(frame);
            av_frame_unref(frame);
            if (!ok) return invalidSampleDescription;
        }
        return noErr;
    }

    template <typename F>
    OSErr FinishDecoding(F take) {
        avcodec_send_packet(ctx, nullptr);
        return Drain(take);
    }

    // Converting: what the resampler still holds.
    void FinishConverting() {
        if (!swr) return;
        const int most = swr_get_out_samples(swr, 0);
        if (most > 0) {
            scratch.resize(size_t(most) * channels);
            uint8_t* dst = reinterpret_cast<uint8_t*>(scratch.data());
            const int n = swr_convert(swr, &dst, most, nullptr, 0);
            if (n > 0) Append(size_t(n));
        }
    }
};

}  // namespace

// Two threads share the work: one decodes the packets, the other converts
// the frames to the output's rate and format into the block, so a long
// media decodes in about the time of the slower half.
struct DecodedSound::Job {
    Decoder decoder;
    std::vector<uint8_t> bytes;   // the packets back to back
    std::vector<size_t> ends;     // where each packet ends in `bytes`
    std::unique_ptr<float[]> block;
    // frames decoded, waiting to be converted
    static constexpr size_t kQueued = 32;
    std::mutex queueLock;
    std::condition_variable queueMoved;
    std::deque<AVFrame*> queue;
    bool decodedAll = false;
    bool stop = false;            // under queueLock
    // the block, as far as it is written
    std::mutex lock;
    std::condition_variable grew;
    size_t ready = 0;             // frames the block holds (under `lock`)
    bool done = false;

    ~Job() {
        for (AVFrame* f : queue) av_frame_free(&f);
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> g(queueLock);
            stop = true;
        }
        queueMoved.notify_all();
    }
    void Publish(size_t made, bool last) {
        {
            std::lock_guard<std::mutex> g(lock);
            ready = made;
            done = done || last;
        }
        grew.notify_all();
    }
    // Hands a decoded frame to the converting thread; false once stopped.
    bool Hand(AVFrame* frame) {
        AVFrame* copy = av_frame_alloc();
        if (!copy) return false;
        av_frame_move_ref(copy, frame);
        {
            std::unique_lock<std::mutex> g(queueLock);
            queueMoved.wait(g, [&] { return stop || queue.size() < kQueued; });
            if (stop) {
                av_frame_free(&copy);
                return false;
            }
            queue.push_back(copy);
        }
        queueMoved.notify_all();
        return true;
    }
    void Decode() {
        auto hand = [this](AVFrame* f) { return Hand(f); };
        size_t from = 0;
        bool ok = true;
        for (size_t i = 0; i < ends.size() && ok; ++i) {
            ok = decoder.Send(bytes.data() + from, ends[i] - from, hand) == noErr;
            from = ends[i];
        }
        if (ok) decoder.FinishDecoding(hand);
        {
            std::lock_guard<std::mutex> g(queueLock);
            decodedAll = true;
        }
        queueMoved.notify_all();
    }
    void Convert() {
        size_t published = 0;
        bool ok = true;
        for (;;) {
            AVFrame* frame = nullptr;
            {
                std::unique_lock<std::mutex> g(queueLock);
                queueMoved.wait(g, [&] { return stop || !queue.empty() || decodedAll; });
                if (stop || queue.empty()) break;
                frame = queue.front();
                queue.pop_front();
            }
            queueMoved.notify_all();
            ok = decoder.Take(frame);
            av_frame_free(&frame);
            if (!ok) break;
            if (decoder.made - published >= 4096) Publish(published = decoder.made, false);
        }
        bool stopped;
        {
            std::lock_guard<std::mutex> g(queueLock);
            stopped = stop;
        }
        if (ok && !stopped) decoder.FinishConverting();
        if (!ok) Stop();  // the decoding thread need not go on
        Publish(decoder.made, true);
    }
};

std::shared_ptr<DecodedSound> DecodedSound::Start(const Media& media) {
    auto sound = std::shared_ptr<DecodedSound>(new DecodedSound);
    const SampleTable& t = media.samples;
    const uint32_t count = t.sampleCount();
    SampleInfo first;
    if (!media.valid || count == 0 || t.descriptions.empty() || !t.Info(1, &first)) return sound;
    const uint32_t di = first.descriptionIndex ? first.descriptionIndex : 1;
    if (di > t.descriptions.size()) return sound;
    const SampleDescription& d = t.descriptions[di - 1];
    if (d.kind != DescriptionKind::Sound) return sound;
    const bool framesAreSamples = first.duration == 1;
    const uint32_t frameBytes = BytesPerFrame(d.sound);
    if (framesAreSamples && frameBytes == 0) return sound;
    auto job = std::make_unique<Job>();
    const uint32_t blockAlign = framesAreSamples ? frameBytes
                                : d.sound.version == 1 && d.sound.bytesPerFrame ? d.sound.bytesPerFrame
                                                                                : 0;
    if (job->decoder.Open(d, blockAlign)) return sound;
    // The packets are read here, so the decoding thread never touches the media.
    std::vector<uint8_t> bytes;
    if (!framesAreSamples) {
        for (uint32_t n = 1; n <= count; ++n)
            if (media.ReadSample(n, &bytes) == noErr && !bytes.empty()) {
                job->bytes.insert(job->bytes.end(), bytes.begin(), bytes.end());
                job->ends.push_back(job->bytes.size());
            }
    } else {
        // One run per chunk: its first frame's place, then frames back to back.
        uint32_t n = 1;
        while (n <= count) {
            SampleInfo info;
            if (!t.Info(n, &info)) break;
            uint32_t end = n + 1;
            SampleInfo next;
            while (end <= count && t.Info(end, &next) && next.chunk == info.chunk) ++end;
            OSErr err = noErr;
            const DataSource* source = media.SourceOf(info.descriptionIndex, &err);
            const uint64_t want = uint64_t(end - n) * frameBytes;
            if (source && info.offset <= source->Size()) {
                const uint64_t have = std::min<uint64_t>(want, source->Size() - info.offset);
                const uint64_t whole = have / frameBytes * frameBytes;
                constexpr uint64_t kPiece = 4096ull * 64;
                for (uint64_t at = 0; at < whole;) {
                    const uint64_t len = std::min<uint64_t>(kPiece / frameBytes * frameBytes, whole - at);
                    const size_t was = job->bytes.size();
                    job->bytes.resize(was + len);
                    if (!source->ReadExact(info.offset + at, job->bytes.data() + was, len)) {
                        job->bytes.resize(was);
                        break;
                    }
                    job->ends.push_back(job->bytes.size());
                    at += len;
                }
            }
            n = end;
        }
    }
    // Room for it all (and a second over, for codecs' edges); the pages are
    // only taken as the decoder writes them.
    size_t room = kMaxFrames;
    if (media.timeScale > 0 && media.duration > 0)
        room = size_t(std::min<__int128>(__int128(media.duration) * kOutputRate / media.timeScale + kOutputRate, kMaxFrames));
    job->block.reset(new (std::nothrow) float[room * 2]);
    if (!job->block) return sound;
    job->decoder.out = job->block.get();
    job->decoder.room = room;
    sound->job_ = std::move(job);
    Job* j = sound->job_.get();
    sound->decoding_ = std::thread([j] { j->Decode(); });
    sound->converting_ = std::thread([j] { j->Convert(); });
    return sound;
}

DecodedSound::~DecodedSound() {
    if (job_) job_->Stop();
    if (decoding_.joinable()) decoding_.join();
    if (converting_.joinable()) converting_.join();
}

size_t DecodedSound::WaitFor(size_t frames) {
    if (!job_) return 0;
    std::unique_lock<std::mutex> g(job_->lock);
    job_->grew.wait(g, [&] { return job_->ready >= frames || job_->done; });
    return job_->ready;
}

const float* DecodedSound::Frames() const { return job_ ? job_->block.get() : nullptr; }

}  // namespace mtb
