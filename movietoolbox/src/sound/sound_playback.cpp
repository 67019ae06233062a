// Output frame k of a movie lies at movie time k * scale / rate; a pass
// plays the frames whose times lie in [last time, now), so passes of any
// length join without gaps or repeats.
#include "sound/sound_playback.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "api/track_lookup.h"
#include "sound/sound_decode.h"
#include "sound/sound_output.h"

namespace mtb {

// A shelving filter (RBJ's cookbook) for one side; its state carries over
// between passes.
struct Shelf {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int16_t setting = 0;
    void Design(bool high, double hz, double db) {
        const double A = std::pow(10.0, db / 40), w = 2 * M_PI * hz / kOutputRate;
        const double cw = std::cos(w), alpha = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * alpha;
        const double s = high ? -1 : 1;
        const double a0 = (A + 1) + s * (A - 1) * cw + sa;
        b0 = A * ((A + 1) - s * (A - 1) * cw + sa) / a0;
        b1 = s * 2 * A * ((A - 1) - s * (A + 1) * cw) / a0;
        b2 = A * ((A + 1) - s * (A - 1) * cw - sa) / a0;
        a1 = -s * 2 * ((A - 1) + s * (A + 1) * cw) / a0;
        a2 = ((A + 1) + s * (A - 1) * cw - sa) / a0;
    }
    float Run(float x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return float(y);
    }
};

// Bass and treble (-256 .. 256: -12 .. +12 dB) below 250 Hz and above 4 kHz.
struct ToneControls {
    Shelf bass[2], treble[2];
    bool Set(int16_t b, int16_t t) {
        for (int side = 0; side < 2; ++side) {
            if (bass[side].setting != b) bass[side] = Shelf{}, bass[side].setting = b, bass[side].Design(false, 250, b * 12.0 / 256);
            if (treble[side].setting != t) treble[side] = Shelf{}, treble[side].setting = t, treble[side].Design(true, 4000, t * 12.0 / 256);
        }
        return b != 0 || t != 0;
    }
};

struct DecodedMedia {
    std::weak_ptr<Media> media;
    ToneControls tone;
    uint32_t sampleCount = 0;
    std::vector<float> lr;
    std::vector<float> lastBlock;
};

struct SoundPlayback {
    TimeValue64 cursor = -1;  // the movie time played up to; -1 while stopped
    std::map<const Media*, DecodedMedia> decoded;
};

namespace {

constexpr size_t kMeterFrames = 2048;

DecodedMedia* DecodedOf(SoundPlayback& p, const std::shared_ptr<Media>& media) {
    DecodedMedia& d = p.decoded[media.get()];
    if (d.media.lock() != media || d.sampleCount != media->samples.sampleCount()) {
        d = DecodedMedia{};
        d.media = media;
        d.sampleCount = media->samples.sampleCount();
        if (DecodeSoundMedia(*media, &d.lr) != noErr) d.lr.clear();
    }
    return &d;
}

// Left and right gains of a volume (8.8) and balance (-128 left .. 127 right).
void Gains(int32_t volume, int16_t balance, float* left, float* right) {
    const float v = std::max(0, volume) / 256.0f;
    const float b = std::clamp(balance / 128.0f, -1.0f, 1.0f);
    *left = v * (b > 0 ? 1.0f - b : 1.0f);
    *right = v * (b < 0 ? 1.0f + b : 1.0f);
}

// The movie's frames [first, end) of one track, added into `mix`.
void RenderTrack(MovieObject& m, SoundPlayback& p, const std::shared_ptr<Track>& track, int64_t first, int64_t end,
                 std::vector<float>& mix) {
    const std::shared_ptr<Media>& media = track->media;
    if (!media || !media->valid || media->handlerType != FourCC("soun") || !(track->flags & kTrackEnabled)) return;
    DecodedMedia* d = DecodedOf(p, media);
    const TimeScale movieScale = m.model->timeScale;
    const TimeScale mediaScale = media->timeScale;
    int16_t balance = 0, bass = 0, treble = 0;
    for (const auto& [mp, handle] : m.handlerHandles)  // a handler exists once host code asked for it
        if (mp == media.get())
            if (auto h = handles::Find<MediaHandlerObject>(handle, handles::Kind::MediaHandler)) {
                balance = h->state.balance;
                bass = std::clamp<int16_t>(h->state.bass, -256, 256);
                treble = std::clamp<int16_t>(h->state.treble, -256, 256);
            }
    const bool shaped = d->tone.Set(bass, treble);
    float gl = 0, gr = 0;
    Gains(int32_t(track->volume) * m.volume / kFullVolume, balance, &gl, &gr);
    const int64_t available = int64_t(d->lr.size() / 2);
    const size_t frames = size_t(end - first);
    d->lastBlock.assign(std::min(frames, kMeterFrames) * 2, 0.0f);
    const size_t keepFrom = frames - d->lastBlock.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        const int64_t k = first + int64_t(i);
        // The movie tick frame k falls in.
        const __int128 scaled = __int128(k) * movieScale;
        const TimeValue64 tick = TimeValue64(scaled / kOutputRate);
        size_t edit = 0;
        TimeValue64 editStart = 0;
        const TimeValue64 mt = track->edits.TrackToMediaTime(tick, movieScale, mediaScale, &edit, &editStart);
        int64_t at = -1;  // the media frame (in output frames): edit media time + time into the edit
        if (mt >= 0 && edit < track->edits.edits.size()) {
            const Edit& e = track->edits.edits[edit];
            const __int128 intoEdit = __int128(k) * movieScale - __int128(editStart) * kOutputRate;
            at = int64_t((__int128(e.mediaTime) * kOutputRate) / mediaScale + (e.rate ? intoEdit / movieScale : 0));
        }
        float l = 0, r = 0;
        if (at >= 0 && at < available) l = d->lr[size_t(at) * 2] * gl, r = d->lr[size_t(at) * 2 + 1] * gr;
        if (shaped) {  // silence runs through the filters too, so they ring down
            l = d->tone.treble[0].Run(d->tone.bass[0].Run(l));
            r = d->tone.treble[1].Run(d->tone.bass[1].Run(r));
        }
        mix[i * 2] += l;
        mix[i * 2 + 1] += r;
        if (i >= keepFrom) {
            d->lastBlock[(i - keepFrom) * 2] = l;
            d->lastBlock[(i - keepFrom) * 2 + 1] = r;
        }
    }
}

void Render(MovieObject& m, SoundPlayback& p, TimeValue64 from, TimeValue64 to) {
    if (to <= from) return;
    const TimeScale scale = m.model->timeScale;
    if (scale <= 0) return;
    auto frameAt = [&](TimeValue64 t) {  // the first frame at or after t
        const __int128 n = __int128(t) * kOutputRate;
        return int64_t(n >= 0 ? (n + scale - 1) / scale : n / scale);
    };
    const int64_t first = frameAt(from), end = frameAt(to);
    if (end <= first || end - first > int64_t(kOutputRate) * 3600) return;
    std::vector<float> mix(size_t(end - first) * 2, 0.0f);
    for (const auto& t : std::vector<std::shared_ptr<Track>>(m.model->tracks)) RenderTrack(m, p, t, first, end, mix);
    MixIntoOutput(mix.data(), size_t(end - first));
}

}  // namespace

void SyncMovieSound(MovieObject& m) {
    if (!m.model) return;
    if (!SoundOutputOpen()) {  // nothing to hear: the time is left to its own callers
        if (m.sound) m.sound->cursor = -1;
        return;
    }
    if (!m.sound) m.sound = std::make_shared<SoundPlayback>();
    SoundPlayback& p = *m.sound;
    const TimeValue64 now = m.timeBase.Time();
    const Fixed rate = m.timeBase.Rate();
    if (p.cursor >= 0) {
        if (now >= p.cursor) Render(m, p, p.cursor, now);
        else if (rate > 0 || m.timeBase.flags() & TimeBaseState::kLoop) {  // wrapped round a loop
            Render(m, p, p.cursor, m.timeBase.stop());
            Render(m, p, m.timeBase.start(), now);
        }
    }
    p.cursor = rate > 0 ? now : -1;  // backwards play is silent
    if (p.cursor < 0)
        for (auto& [media, d] : p.decoded) d.lastBlock.clear();
}

void FlushMovieSound() { FlushSoundOutput(); }

const std::vector<float>* LastPlayedBlock(const MovieObject& m, const Media* media) {
    if (!m.sound) return nullptr;
    auto it = m.sound->decoded.find(media);
    return it == m.sound->decoded.end() || it->second.lastBlock.empty() ? nullptr : &it->second.lastBlock;
}

}  // namespace mtb
