// Output frame k of a movie lies at movie time k * scale / rate; a pass
// plays the frames whose times lie in [last time, now), so passes of any
// length join without gaps or repeats.
#include "sound/sound_playback.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "api/track_lookup.h"
#include "sound/sound_decode.h"
#include "sound/sound_output.h"

namespace mtb {

// One biquad section (RBJ's cookbook) for one side; its state carries over
// between passes and across changes of its setting, so a change never clicks.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Shelf(bool high, double hz, double db) {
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
    void Peak(double hz, double db, double q) {
        const double A = std::pow(10.0, db / 40), w = 2 * M_PI * hz / kOutputRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha / A;
        b0 = (1 + alpha * A) / a0;
        b1 = -2 * cw / a0;
        b2 = (1 - alpha * A) / a0;
        a1 = -2 * cw / a0;
        a2 = (1 - alpha / A) / a0;
    }
    // Runs over one side of an interleaved stereo block.
    void Run(float* lr, size_t frames, size_t side) {
        double sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
        for (size_t i = 0; i < frames; ++i) {
            const double x = lr[i * 2 + side];
            const double y = b0 * x + b1 * sx1 + b2 * sx2 - a1 * sy1 - a2 * sy2;
            sx2 = sx1, sx1 = x, sy2 = sy1, sy1 = y;
            lr[i * 2 + side] = float(y);
        }
        // Denormals from a filter ringing down cost more than they are worth.
        auto tiny = [](double v) { return std::fabs(v) < 1e-20 ? 0.0 : v; };
        x1 = tiny(sx1), x2 = tiny(sx2), y1 = tiny(sy1), y2 = tiny(sy2);
    }
};

// A filter for both sides, designed again only when its setting changes.
struct StereoFilter {
    Biquad side[2];
    double hz = 0;
    int16_t setting = 0;
    template <typename F>
    void Set(double atHz, int16_t to, F design) {
        if (atHz == hz && to == setting) return;
        hz = atHz, setting = to;
        for (Biquad& b : side) design(b);
    }
    void Run(float* lr, size_t frames) { side[0].Run(lr, frames, 0), side[1].Run(lr, frames, 1); }
};

// Bass and treble (-256 .. 256: -12 .. +12 dB) below 250 Hz and above 4 kHz,
// and one peaking band (an octave wide) per equalizer band with a gain.
struct ToneControls {
    StereoFilter bass, treble;
    std::vector<StereoFilter> bands;
    bool shelves = false;
    bool Set(int16_t b, int16_t t, const std::vector<Fixed>& hz, const std::vector<int16_t>& gains) {
        bass.Set(250, b, [&](Biquad& f) { f.Shelf(false, 250, b * 12.0 / 256); });
        treble.Set(4000, t, [&](Biquad& f) { f.Shelf(true, 4000, t * 12.0 / 256); });
        shelves = shelves || b != 0 || t != 0;  // once on, they run on so they ring down
        bool any = shelves;
        bands.resize(std::max(bands.size(), hz.size()));
        for (size_t i = 0; i < bands.size(); ++i) {
            const double f = i < hz.size() ? hz[i] / 65536.0 : 0;
            const bool usable = f > 0 && f < kOutputRate * 0.49;
            const int16_t g = usable && i < gains.size() ? gains[i] : 0;
            bands[i].Set(f, g, [&](Biquad& q) { g ? q.Peak(f, g * 12.0 / 256, M_SQRT2) : void(q = Biquad{}); });
            any = any || g != 0;
        }
        return any;
    }
    void Run(float* lr, size_t frames) {
        if (shelves) bass.Run(lr, frames), treble.Run(lr, frames);
        for (StereoFilter& b : bands)
            if (b.setting) b.Run(lr, frames);
    }
};

struct DecodedMedia {
    std::weak_ptr<Media> media;
    ToneControls tone;
    uint32_t sampleCount = 0;
    std::shared_ptr<DecodedSound> sound;
    std::vector<float> lastBlock;
};

// Movies whose sound is playing: while only one is, its passes need not
// wait for others to be mixed in, and go to the sink as they are made.
std::atomic<int> gSounding{0};

struct SoundPlayback {
    TimeValue64 cursor = -1;  // the movie time played up to; -1 while stopped
    uint64_t pass = 0;        // the output's pass `offset` counts in
    size_t offset = 0;        // frames this movie gave that pass
    bool metersRestarted = false;
    SoundPlayback() = default;
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;
    ~SoundPlayback() { MoveCursor(-1); }
    void MoveCursor(TimeValue64 to) {
        if ((cursor >= 0) != (to >= 0)) gSounding.fetch_add(to >= 0 ? 1 : -1);
        cursor = to;
    }
    std::map<const Media*, DecodedMedia> decoded;
    std::vector<float> scratch;  // one track's block
    std::vector<float> mix;      // all tracks' block
};

namespace {

constexpr size_t kMeterFrames = 2048;

DecodedMedia* DecodedOf(SoundPlayback& p, const std::shared_ptr<Media>& media) {
    DecodedMedia& d = p.decoded[media.get()];
    if (d.media.lock() != media || d.sampleCount != media->samples.sampleCount()) {
        d = DecodedMedia{};
        d.media = media;
        d.sampleCount = media->samples.sampleCount();
        d.sound = DecodedSound::Start(*media);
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
    static const std::vector<Fixed> kNoBands;
    static const std::vector<int16_t> kNoGains;
    const std::vector<Fixed>* bands = &kNoBands;
    const std::vector<int16_t>* gains = &kNoGains;
    for (const auto& [mp, handle] : m.handlerHandles)  // a handler exists once host code asked for it
        if (mp == media.get())
            if (auto h = handles::Find<MediaHandlerObject>(handle, handles::Kind::MediaHandler)) {
                balance = h->state.balance;
                bass = std::clamp<int16_t>(h->state.bass, -256, 256);
                treble = std::clamp<int16_t>(h->state.treble, -256, 256);
                bands = &h->state.bands;
                gains = &h->state.bandGains;
            }
    const bool shaped = d->tone.Set(bass, treble, *bands, *gains);
    float gl = 0, gr = 0;
    Gains(int32_t(track->volume) * m.volume / kFullVolume, balance, &gl, &gr);
    DecodedSound& sound = *d->sound;
    const size_t frames = size_t(end - first);
    std::vector<float>& buf = p.scratch;
    buf.assign(frames * 2, 0.0f);
    const std::vector<Edit>& edits = track->edits.edits;
    const float* source = sound.Frames();
    // Within one edit the media frame moves with the output frame, so each
    // edit's run of frames is mapped once.
    for (size_t i = 0; i < frames;) {
        const int64_t k = first + int64_t(i);
        const TimeValue64 tick = TimeValue64(__int128(k) * movieScale / kOutputRate);  // the movie tick frame k falls in
        size_t edit = SIZE_MAX;
        TimeValue64 editStart = 0;
        const TimeValue64 mt = track->edits.TrackToMediaTime(tick, movieScale, mediaScale, &edit, &editStart);
        size_t runEnd = frames;
        if (edit < edits.size()) {
            const __int128 editEnd = __int128(editStart + edits[edit].duration) * kOutputRate;
            const __int128 endFrame = (editEnd + movieScale - 1) / movieScale;  // the first frame past the edit
            if (endFrame - first < __int128(frames)) runEnd = size_t(endFrame - first);
        }
        runEnd = std::max(runEnd, i + 1);
        if (mt >= 0 && edit < edits.size()) {
            const Edit& e = edits[edit];
            const __int128 intoEdit = __int128(k) * movieScale - __int128(editStart) * kOutputRate;
            // The media frame (in output frames): edit media time + time into the edit.
            const int64_t at = int64_t((__int128(e.mediaTime) * kOutputRate) / mediaScale + (e.rate ? intoEdit / movieScale : 0));
            const int64_t step = e.rate ? 1 : 0;
            const int64_t last = at + step * int64_t(runEnd - 1 - i);
            const int64_t available = last < 0 ? 0 : int64_t(sound.WaitFor(size_t(last) + 1));
            for (size_t j = i; j < runEnd; ++j) {
                const int64_t from = at + step * int64_t(j - i);
                if (from >= 0 && from < available) {
                    buf[j * 2] = source[size_t(from) * 2] * gl;
                    buf[j * 2 + 1] = source[size_t(from) * 2 + 1] * gr;
                }
            }
        }
        i = runEnd;
    }
    if (shaped) d->tone.Run(buf.data(), frames);  // silence runs through the filters too, so they ring down
    float* out = mix.data();
    for (size_t i = 0; i < frames * 2; ++i) out[i] += buf[i];
    const size_t kept = std::min(frames, kMeterFrames);
    std::vector<float>& last = d->lastBlock;  // the pass's last frames, over its pieces
    last.insert(last.end(), buf.end() - long(kept * 2), buf.end());
    if (last.size() > kMeterFrames * 2) last.erase(last.begin(), last.end() - long(kMeterFrames * 2));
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
    // A long pass (a file sink takes a whole movie at once) goes in pieces
    // that stay in the cache; the pieces of a pass follow one another.
    constexpr int64_t kPiece = 16384;
    const std::vector<std::shared_ptr<Track>> tracks(m.model->tracks);
    std::vector<float>& mix = p.mix;
    if (!p.metersRestarted)  // the meters show the last frames of this call's passes
        for (auto& [media, d] : p.decoded) d.lastBlock.clear();
    p.metersRestarted = true;
    const bool alone = gSounding.load() <= 1 && !OutputPending();
    if (!alone) ReserveOutput(p.offset + size_t(end - first));
    for (int64_t at = first; at < end; at += kPiece) {
        const int64_t to = std::min(end, at + kPiece);
        mix.assign(size_t(to - at) * 2, 0.0f);
        for (const auto& t : tracks) RenderTrack(m, p, t, at, to, mix);
        const uint64_t pass = SoundOutputPass();
        if (p.pass != pass) p.pass = pass, p.offset = 0;
        MixIntoOutput(mix.data(), size_t(to - at), p.offset);
        p.offset += size_t(to - at);
        if (alone) FlushSoundOutput();
    }
}

}  // namespace

void SyncMovieSound(MovieObject& m) {
    if (!m.model) return;
    if (!SoundOutputOpen()) {  // nothing to hear (or no device after all): the decoded sound goes too
        m.sound.reset();
        return;
    }
    if (!m.sound) m.sound = std::make_shared<SoundPlayback>();
    SoundPlayback& p = *m.sound;
    const TimeValue64 now = m.timeBase.Time();
    const Fixed rate = m.timeBase.Rate();
    p.metersRestarted = false;
    if (p.cursor >= 0) {
        if (now >= p.cursor) Render(m, p, p.cursor, now);
        else if (rate > 0 || m.timeBase.flags() & TimeBaseState::kLoop) {  // wrapped round a loop
            Render(m, p, p.cursor, m.timeBase.stop());
            Render(m, p, m.timeBase.start(), now);
        }
    }
    p.MoveCursor(rate > 0 ? now : -1);  // backwards play is silent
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
