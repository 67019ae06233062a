// The sound media handler's state: balance, bass and treble, output
// component, level metering and equalizer bands, kept per media. Nothing
// is played, so meters and band levels read silence.
#include <algorithm>

#include "api/track_lookup.h"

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
        info->leftMeter = info->rightMeter = 0;  // silence: nothing plays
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
ComponentResult MediaGetSoundEqualizerBandLevels(::MediaHandler mh, uint8_t*) {
    // Every level is 0 while nothing plays; the caller's buffer (whose size
    // this call is not told) is left as it is.
    return WithSound(mh, [](MediaHandlerObject&) {});
}

}  // extern "C"
