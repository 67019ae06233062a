// The sound media handler's state: balance, bass and treble, output
// component, level metering, equalizer bands and their gains, kept per media. While it
// played, meters and band levels measure the last block it played (zero
// while it is stopped or metering is off).
#include <algorithm>
#include <cmath>

#include "api/track_lookup.h"
#include "core/fixed_math.h"
#include "movietoolbox/sound_output.h"
#include "sound/sound_output.h"
#include "sound/sound_playback.h"

namespace mtb {
namespace {

constexpr ComponentResult kBadComponentSelector = ComponentResult(0x80008002);

// The handler of a sound media, or nullptr with the call's result.
MediaHandlerObject* SoundHandler(::MediaHandler mh, ComponentResult* result) {
    MediaHandlerObject* h = LookupHandler(mh);
    *result = !h ? ComponentResult(invalidHandler)
                 : h->media->handlerType == FourCC("soun") ? ComponentResult(noErr) : kBadComponentSelector;
    return *result == noErr ? h : nullptr;
}

template <typename F>
ComponentResult WithSound(::MediaHandler mh, F f) {
    ComponentResult r = noErr;
    if (MediaHandlerObject* h = SoundHandler(mh, &r)) f(*h);
    return r;
}

// The volume of the first track playing the media, scaled by the movie's.
int16_t EffectiveVolume(const MediaHandlerObject& h) {
    for (const auto& t : h.movie->model->tracks)
        if (t->media == h.media) return int16_t(int32_t(t->volume) * h.movie->volume / kFullVolume);
    return 0;
}

// A level 0..255 from an amplitude 0..1.
uint8_t Level(double amplitude) { return uint8_t(std::lround(std::clamp(amplitude, 0.0, 1.0) * 255.0)); }

// The block the media last played when metering is on.
const std::vector<float>* MeteredBlock(const MediaHandlerObject& h) {
    return h.state.metering && h.movie ? LastPlayedBlock(*h.movie, h.media.get()) : nullptr;
}

// Peak of one side of a stereo block.
double Peak(const std::vector<float>& lr, size_t side) {
    float p = 0;
    for (size_t i = side; i < lr.size(); i += 2) p = std::max(p, std::fabs(lr[i]));
    return p;
}

// The amplitude of a sine at `hz` in the block's mid signal (Goertzel).
double BandAmplitude(const std::vector<float>& lr, double hz) {
    const size_t n = lr.size() / 2;
    if (n == 0 || hz <= 0 || hz >= kOutputRate / 2.0) return 0;
    const double w = 2 * M_PI * hz / kOutputRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = (lr[i * 2] + lr[i * 2 + 1]) / 2 + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(n);
}

}  // namespace
}  // namespace mtb

using mtb::MediaHandlerObject;
using mtb::WithSound;

extern "C" {

ComponentResult MediaGetSoundBalance(::MediaHandler mh, int16_t* balance) {
    return WithSound(mh, [&](MediaHandlerObject& h) { if (balance) *balance = h.state.balance; });
}
ComponentResult MediaSetSoundBalance(::MediaHandler mh, int16_t balance) {
    return WithSound(mh, [&](MediaHandlerObject& h) { h.state.balance = balance; });
}
ComponentResult MediaGetSoundBassAndTreble(::MediaHandler mh, int16_t* bass, int16_t* treble) {
    return WithSound(mh, [&](MediaHandlerObject& h) {
        if (bass) *bass = h.state.bass;
        if (treble) *treble = h.state.treble;
    });
}
ComponentResult MediaSetSoundBassAndTreble(::MediaHandler mh, int16_t bass, int16_t treble) {
    return WithSound(mh, [&](MediaHandlerObject& h) {
        h.state.bass = bass;
        h.state.treble = treble;
    });
}
ComponentResult MediaGetSoundOutputComponent(::MediaHandler mh, uint32_t* outputComponent) {
    return WithSound(mh, [&](MediaHandlerObject& h) { if (outputComponent) *outputComponent = h.state.outputComponent; });
}
ComponentResult MediaSetSoundOutputComponent(::MediaHandler mh, uint32_t outputComponent) {
    return WithSound(mh, [&](MediaHandlerObject& h) { h.state.outputComponent = outputComponent; });
}
ComponentResult MediaGetEffectiveVolume(::MediaHandler mh, int16_t* volume) {
    return WithSound(mh, [&](MediaHandlerObject& h) { if (volume) *volume = mtb::EffectiveVolume(h); });
}
ComponentResult MediaGetEffectiveBalance(::MediaHandler mh, int16_t* balance) {
    return WithSound(mh, [&](MediaHandlerObject& h) { if (balance) *balance = h.state.balance; });
}
ComponentResult MediaGetSoundLevelMeteringEnabled(::MediaHandler mh, Boolean* enabled) {
    return WithSound(mh, [&](MediaHandlerObject& h) { if (enabled) *enabled = h.state.metering; });
}
ComponentResult MediaSetSoundLevelMeteringEnabled(::MediaHandler mh, Boolean enabled) {
    return WithSound(mh, [&](MediaHandlerObject& h) { h.state.metering = enabled != 0; });
}
ComponentResult MediaGetSoundLevelMeterInfo(::MediaHandler mh, LevelMeterInfo* info) {
    return WithSound(mh, [&](MediaHandlerObject& h) {
        if (!info) return;
        const auto& list = h.media->samples.descriptions;
        const bool known = !list.empty() && list[0].kind == mtb::DescriptionKind::Sound;
        info->numChannels = int16_t(known ? list[0].sound.channels : 0);
        const std::vector<float>* block = mtb::MeteredBlock(h);
        info->leftMeter = block ? mtb::Level(mtb::Peak(*block, 0)) : 0;
        info->rightMeter = block ? mtb::Level(mtb::Peak(*block, 1)) : 0;
    });
}
ComponentResult MediaSetSoundEqualizerBands(::MediaHandler mh, const MediaEQSpectrumBands* bands) {
    if (bands && bands->count > 0 && !bands->frequency) return mtb::paramErr;
    return WithSound(mh, [&](MediaHandlerObject& h) {
        h.state.bands.clear();
        if (bands) h.state.bands.assign(bands->frequency, bands->frequency + std::min<uint32_t>(bands->count, 1024));
    });
}
ComponentResult MediaGetSoundEqualizerBands(::MediaHandler mh, MediaEQSpectrumBands* bands) {
    if (!bands) return mtb::paramErr;
    return WithSound(mh, [&](MediaHandlerObject& h) {
        const size_t n = std::min<size_t>(bands->count, h.state.bands.size());
        if (bands->frequency) std::copy_n(h.state.bands.begin(), n, bands->frequency);
        bands->count = uint32_t(h.state.bands.size());
    });
}
ComponentResult MediaGetSoundEqualizerBandLevels(::MediaHandler mh, uint8_t* levels) {
    // One byte per band set (the caller's buffer holds that many); nothing
    // is written without bands.
    return WithSound(mh, [&](MediaHandlerObject& h) {
        if (!levels) return;
        const std::vector<float>* block = mtb::MeteredBlock(h);
        for (size_t i = 0; i < h.state.bands.size(); ++i)
            levels[i] = block ? mtb::Level(mtb::BandAmplitude(*block, h.state.bands[i] / 65536.0)) : 0;
    });
}

ComponentResult MTBSetSoundEqualizerGains(::MediaHandler mh, uint32_t count, const int16_t* gains) {
    if (count > 0 && !gains) return mtb::paramErr;
    return WithSound(mh, [&](MediaHandlerObject& h) {
        h.state.bandGains.assign(gains, gains + std::min<uint32_t>(count, 1024));
        for (int16_t& g : h.state.bandGains) g = std::clamp<int16_t>(g, -256, 256);
    });
}
ComponentResult MTBGetSoundEqualizerGains(::MediaHandler mh, uint32_t count, int16_t* gains) {
    if (count > 0 && !gains) return mtb::paramErr;
    return WithSound(mh, [&](MediaHandlerObject& h) {
        for (uint32_t i = 0; i < count; ++i) gains[i] = i < h.state.bandGains.size() ? h.state.bandGains[i] : 0;
    });
}

}  // extern "C"
