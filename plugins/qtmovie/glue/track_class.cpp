// QTTrackZPX: one track of a host movie. Its own methods here (track,
// media and sound state); the sample description, chapter, time code and
// metadata methods come from their files, and the record lists them all in
// order.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"
#include "movietoolbox/data_references.h"
#include "movietoolbox/media.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/track_properties.h"

namespace qtmovie {

namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

void Destroy(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    if (d->movie) bridge::REALUnlockObject(d->movie);
    d->movie = nullptr;
    d->track = 0;
}

// Runs `call` on a track object's track, or gives `none` without one.
template <typename R, typename F>
R WithTrack(HostObject self, R none, F call) {
    TrackData* d = TrackOf(self);
    return d && d->track ? call(*d) : none;
}

// "Err" methods on the media handler: last error -1 and `none` without one.
template <typename R, typename F>
R WithHandler(HostObject self, R none, F call) {
    TrackData* d = TrackOf(self);
    if (!d) return none;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) {
        d->lastError = -1;
        return none;
    }
    return call(*d, mh);
}

int32_t TrackID(HostObject self) { return WithTrack(self, 0, [](TrackData& d) { return GetTrackID(d.track); }); }
int32_t CreationTime(HostObject self) {
    return WithTrack(self, 0, [](TrackData& d) { return int32_t(GetTrackCreationTime(d.track)); });
}
int32_t ModificationTime(HostObject self) {
    return WithTrack(self, 0, [](TrackData& d) { return int32_t(GetTrackModificationTime(d.track)); });
}
bool Enabled(HostObject self) { return WithTrack(self, false, [](TrackData& d) { return GetTrackEnabled(d.track) != 0; }); }
void SetEnabled(HostObject self, bool value) {
    WithTrack(self, 0, [&](TrackData& d) { SetTrackEnabled(d.track, value); return 0; });
}
int32_t Volume(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return 0;
    if (!d->track) {
        d->lastError = -1;
        return 0;
    }
    d->lastError = 0;
    return GetTrackVolume(d->track);
}
void SetVolume(HostObject self, int32_t value) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    if (!d->track) {
        d->lastError = -1;
        return;
    }
    SetTrackVolume(d->track, int16_t(value));
    d->lastError = 0;
}
template <bool Width>
int32_t Dimension(HostObject self) {
    return WithTrack(self, 0, [](TrackData& d) {
        Fixed w = 0, h = 0;
        GetTrackDimensions(d.track, &w, &h);
        return (Width ? w : h) >> 16;  // the integer part
    });
}
void SetDimensions(HostObject self, int32_t width, int32_t height) {
    WithTrack(self, 0, [&](TrackData& d) {
        SetTrackDimensions(d.track, Fixed(uint32_t(width) << 16), Fixed(uint32_t(height) << 16));
        return 0;
    });
}
int32_t Duration(HostObject self) { return WithTrack(self, 0, [](TrackData& d) { return GetTrackDuration(d.track); }); }
int32_t Offset(HostObject self) { return WithTrack(self, 0, [](TrackData& d) { return GetTrackOffset(d.track); }); }
void SetOffset(HostObject self, int32_t v) {
    WithTrack(self, 0, [&](TrackData& d) { SetTrackOffset(d.track, v); return 0; });
}
int32_t Layer(HostObject self) { return WithTrack(self, 0, [](TrackData& d) { return int32_t(GetTrackLayer(d.track)); }); }
void SetLayer(HostObject self, int32_t v) {
    WithTrack(self, 0, [&](TrackData& d) { SetTrackLayer(d.track, int16_t(v)); return 0; });
}
int32_t MediaHandle(HostObject self) { return WithTrack(self, 0, [](TrackData& d) { return int32_t(MediaOf(d)); }); }
int32_t MediaHandlerHandle(HostObject self) {
    return WithTrack(self, 0, [](TrackData& d) { return int32_t(HandlerOf(d)); });
}
HostString MediaType(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d || !MediaOf(*d)) return nullptr;
    return bridge::HostStringFromOSType(MediaTypeOf(*d));
}
int32_t FileCount(HostObject self) {
    return WithTrack(self, 0, [](TrackData& d) {
        int16_t count = 0;
        return GetMediaDataRefCount(MediaOf(d), &count) ? 0 : int32_t(count);
    });
}
// Only alias references to other files name a folder item; data in the
// movie's own file (a self reference, which resolves to nothing) and other
// kinds give nil.
HostFolderItem File(HostObject self, int32_t index) {
    TrackData* d = TrackOf(self);
    if (!d || !MediaOf(*d)) return nullptr;
    Handle ref = nullptr;
    OSType type = 0;
    if (GetMediaDataRef(MediaOf(*d), int16_t(index), &ref, &type, nullptr) != 0 || !ref) return nullptr;
    HostFolderItem item = nullptr;
    FSSpec target{};
    Boolean changed = 0;
    char path[1024] = {};
    if (type == mtb::FourCC("alis") && ResolveAlias(nullptr, reinterpret_cast<AliasHandle>(ref), &target, &changed) == 0 &&
        FSSpecToNativePathName(&target, path, sizeof path - 1, 0) == 0) {
        bridge::StringRef s(bridge::BuildHostString(path, int32_t(std::strlen(path)), bridge::REALGetFontEncoding("System")));
        if (s) item = bridge::FolderItemFromPath(s.get());
    }
    DisposeHandle(ref);
    return item;
}

HostObject AddCloned(HostObject self, HostMovie dest, int32_t flags) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    if (!d->track) {
        d->lastError = -1;
        return nullptr;
    }
    Track added = 0;
    d->lastError = AddClonedTrackToMovie(d->track, MovieOf(dest), flags, &added);
    return d->lastError == 0 ? NewTrackObject(dest, added) : nullptr;
}

bool NextTime(HostObject self, int32_t* time, int32_t* duration, bool withRate, double rate) {
    TrackData* d = TrackOf(self);
    if (!d) return false;
    d->lastError = -1;
    if (!d->track) return false;
    const TimeValue from = time ? *time : 0;
    int16_t flags = nextTimeMediaSample;
    if (withRate ? from == 0 : from >= 0) flags |= nextTimeEdgeOK;
    const Fixed r = withRate ? Fixed(std::trunc(rate * 65536.0)) : 0x10000;
    GetTrackNextInterestingTime(d->track, flags, from, r, time, duration);
    d->lastError = GetMoviesError();
    return true;
}
bool NextInterestingTime(HostObject self, int32_t* time, int32_t* duration) {
    return NextTime(self, time, duration, false, 0);
}
bool NextInterestingTimeAtRate(HostObject self, int32_t* time, int32_t* duration, double rate) {
    return NextTime(self, time, duration, true, rate);
}

// The track's box onto the rectangle (x, y, w, h), each as 16 bits.
void SetMatrix(HostObject self, int32_t x, int32_t y, int32_t w, int32_t h) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    if (!d->track) {
        d->lastError = -1;
        return;
    }
    Fixed W = 0, H = 0;
    GetTrackDimensions(d->track, &W, &H);
    // Sums wrap as 16-bit coordinates do, never overflowing the 32-bit integers.
    const int16_t l = int16_t(x), t = int16_t(y), r = int16_t(uint32_t(x) + uint32_t(w)),
                  b = int16_t(uint32_t(y) + uint32_t(h));
    const Fixed source[8] = {0, 0, W, 0, W, H, 0, H};
    const Fixed dest[8] = {Long2Fix(l), Long2Fix(t), Long2Fix(r), Long2Fix(t), Long2Fix(r), Long2Fix(b), Long2Fix(l), Long2Fix(b)};
    MatrixRecord matrix;
    if (const OSErr err = QuadToQuadMatrix(source, dest, &matrix)) {
        d->lastError = err;
        return;
    }
    SetTrackMatrix(d->track, &matrix);
    d->lastError = GetMoviesError();
}

// A layout of channel descriptions, one per label, for a sound track.
void SetAudioChannelLayout(HostObject self, HostArray labels) {
    TrackData* d = TrackOf(self);
    if (!d || !d->track || !labels) return;
    const int32_t n = bridge::RuntimeUBound(labels) + 1;
    if (n < 0) return;
    // tag 0 (the descriptions say it all), bitmap 0, the count, then per
    // channel its label and zero flags and coordinates
    std::vector<uint8_t> block(12 + 20 * size_t(n), 0);
    const uint32_t count = uint32_t(n);
    std::memcpy(block.data() + 8, &count, 4);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t label = uint32_t(bridge::RuntimeDirectReadIntArray(labels, i));
        std::memcpy(block.data() + 12 + 20 * size_t(i), &label, 4);
    }
    d->lastError = QTSetTrackProperty(d->track, kQTPropertyClass_Audio, kQTAudioPropertyID_ChannelLayout,
                                      ByteCount(block.size()), block.data());
}

// --- sound

int32_t SoundBalance(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        int16_t v = 0;
        d.lastError = MediaGetSoundBalance(mh, &v);
        return int32_t(v);
    });
}
void SetSoundBalance(HostObject self, int32_t v) {
    WithHandler(self, 0, [&](TrackData& d, uint32_t mh) { return d.lastError = MediaSetSoundBalance(mh, int16_t(v)); });
}
template <bool Bass>
int32_t Tone(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        int16_t bass = 0, treble = 0;
        d.lastError = MediaGetSoundBassAndTreble(mh, &bass, &treble);
        return int32_t(Bass ? bass : treble);
    });
}
template <bool Bass>
void SetTone(HostObject self, int32_t v) {
    WithHandler(self, 0, [&](TrackData& d, uint32_t mh) {
        int16_t bass = 0, treble = 0;
        MediaGetSoundBassAndTreble(mh, &bass, &treble);
        (Bass ? bass : treble) = int16_t(v);
        return d.lastError = MediaSetSoundBassAndTreble(mh, bass, treble);
    });
}
int32_t OutputComponent(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        uint32_t c = 0;
        d.lastError = MediaGetSoundOutputComponent(mh, &c);
        return int32_t(c);
    });
}
void SetOutputComponent(HostObject self, int32_t v) {
    WithHandler(self, 0, [&](TrackData& d, uint32_t mh) {
        return d.lastError = MediaSetSoundOutputComponent(mh, uint32_t(v));
    });
}
int32_t EffectiveVolume(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        int16_t v = 0;
        d.lastError = MediaGetEffectiveVolume(mh, &v);
        return int32_t(v);
    });
}
int32_t EffectiveBalance(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        int16_t v = 0;
        d.lastError = MediaGetEffectiveBalance(mh, &v);
        return int32_t(v);
    });
}
bool MeteringEnabled(HostObject self) {
    return WithHandler(self, false, [](TrackData& d, uint32_t mh) {
        Boolean v = 0;
        d.lastError = MediaGetSoundLevelMeteringEnabled(mh, &v);
        return v != 0;
    });
}
void SetMeteringEnabled(HostObject self, bool v) {
    WithHandler(self, 0, [&](TrackData& d, uint32_t mh) {
        return d.lastError = MediaSetSoundLevelMeteringEnabled(mh, v);
    });
}
void LevelMeterInfo(HostObject self, int32_t* channels, int32_t* left, int32_t* right) {
    for (int32_t* out : {channels, left, right})
        if (out) *out = 0;
    WithHandler(self, 0, [&](TrackData& d, uint32_t mh) {
        ::LevelMeterInfo info{};
        d.lastError = MediaGetSoundLevelMeterInfo(mh, &info);
        if (d.lastError == 0) {
            if (channels) *channels = info.numChannels;
            if (left) *left = info.leftMeter;
            if (right) *right = info.rightMeter;
        }
        return 0;
    });
}
int32_t SetEqualizerBands(HostObject self, int32_t count, HostMemoryBlock values) {
    if (count <= 0 || !values) return -1;
    return WithHandler(self, -1, [&](TrackData&, uint32_t mh) {
        MediaEQSpectrumBands bands{uint32_t(count), static_cast<Fixed*>(bridge::memoryBlockGetPtr(values))};
        if (!bands.frequency || int64_t(bridge::memoryBlockGetSize(values)) < int64_t(count) * 4) return int32_t(-1);
        return int32_t(MediaSetSoundEqualizerBands(mh, &bands));
    });
}
int32_t SetDefaultEqualizerBands(HostObject self) {
    return WithHandler(self, 0, [](TrackData& d, uint32_t mh) {
        Fixed hz[8] = {200, 400, 800, 1600, 3200, 6400, 12800, 21000};
        for (Fixed& f : hz) f <<= 16;
        MediaEQSpectrumBands bands{8, hz};
        return d.lastError = MediaSetSoundEqualizerBands(mh, &bands);
    });
}
HostMemoryBlock EqualizerBandLevels(HostObject self, int32_t count) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    if (count <= 0) {
        d->lastError = -1;
        return nullptr;
    }
    return WithHandler(self, HostMemoryBlock(nullptr), [&](TrackData& t, uint32_t mh) -> HostMemoryBlock {
        // One level per band: a count beyond the bands the equalizer has asks for nothing it holds.
        MediaEQSpectrumBands bands{0, nullptr};
        t.lastError = MediaGetSoundEqualizerBands(mh, &bands);
        if (t.lastError == 0 && uint32_t(count) > bands.count) t.lastError = -50;
        if (t.lastError != 0) return nullptr;
        std::vector<uint8_t> levels(bands.count, 0);  // the call fills one byte per band
        t.lastError = MediaGetSoundEqualizerBandLevels(mh, levels.data());
        return t.lastError == 0 ? bridge::NewMemoryBlockFromBytes(levels.data(), count) : nullptr;
    });
}

#define FIELD(name) offsetof(TrackData, name)
PropertyDefinition gProperties[] = {
    Property("Movie as Movie", Std(), Std(), FIELD(movie)),
    Property("Lasterror as Integer", Std(), Std(), FIELD(lastError)),
    Property("TrackHandle as Integer", Std(), Std(), FIELD(track)),
};
#undef FIELD

MethodDefinition gMethods[] = {
    // tracks, media and sound
    {Fn(&TrackID), nullptr, "TrackID as integer", 0},
    {Fn(&CreationTime), nullptr, "TrackCreationTime as integer", 0},
    {Fn(&ModificationTime), nullptr, "TrackModificationTime as integer", 0},
    {Fn(&Enabled), Fn(&SetEnabled), "TrackEnabled as boolean", 0},
    {Fn(&Volume), Fn(&SetVolume), "TrackVolume as integer", 0},
    {Fn(&Dimension<true>), nullptr, "Width as integer", 0},
    {Fn(&Dimension<false>), nullptr, "Height as integer", 0},
    {Fn(&SetDimensions), nullptr, "SetTrackDimensions(width as integer, height as integer)", 0},
    {Fn(&Duration), nullptr, "Duration as integer", 0},
    {Fn(&Offset), Fn(&SetOffset), "TimeOffset as integer", 0},
    {Fn(&Layer), Fn(&SetLayer), "Layer as integer", 0},
    {Fn(&MediaHandle), nullptr, "MediaHandle as integer", 0},
    {Fn(&MediaHandlerHandle), nullptr, "MediaHandlerHandle as integer", 0},
    {Fn(&MediaType), nullptr, "MediaType as string", 0},
    {Fn(&FileCount), nullptr, "FileCount as integer", 0},
    {Fn(&File), nullptr, "File(index as integer) as folderitem", 0},
    {Fn(&AddCloned), nullptr, "AddClonedTrackToMovie(dest as movie, flags as integer) as QTTrackZPX", 0},
    {Fn(&NextInterestingTime), nullptr, "NextInterestingTimeZPX(byref time as integer, byref duration as integer) as boolean", 0},
    {Fn(&NextInterestingTimeAtRate), nullptr, "NextInterestingTimeZPX(byref time as integer, byref duration as integer, rate as double) as boolean", 0},
    {Fn(&SetMatrix), nullptr, "SetTrackMatrix(x as integer, y as integer, w as integer, h as integer)", 0},
    {Fn(&TrackClipMask), Fn(&SetTrackClipMask), "TrackClipMask as picture", 0},
    {Fn(&SetAudioChannelLayout), nullptr, "SetAudioChannelLayout(labels() as integer)", 0},
    {Fn(&SoundBalance), Fn(&SetSoundBalance), "SoundBalance as integer", 0},
    {Fn(&Tone<true>), Fn(&SetTone<true>), "SoundBass as integer", 0},
    {Fn(&Tone<false>), Fn(&SetTone<false>), "SoundTreble as integer", 0},
    {Fn(&OutputComponent), Fn(&SetOutputComponent), "SoundOutputComponentHandle as integer", 0},
    {Fn(&EffectiveVolume), nullptr, "SoundGetEffectiveVolume as integer", 0},
    {Fn(&EffectiveBalance), nullptr, "SoundGetEffectiveBalance as integer", 0},
    {Fn(&MeteringEnabled), Fn(&SetMeteringEnabled), "SoundLevelMeteringEnabled as boolean", 0},
    {Fn(&LevelMeterInfo), nullptr, "SoundLevelMeterInfo(byref numChannels as integer, byref leftMeter as integer, byref rightMeter as integer)", 0},
    {Fn(&SetEqualizerBands), nullptr, "SoundSetEqualizerBands(count as integer, values as memoryblock) as integer", 0},
    {Fn(&SetDefaultEqualizerBands), nullptr, "SoundSetDefaultEqualizerBands as integer", 0},
    {Fn(&EqualizerBandLevels), nullptr, "SoundGetEqualizerBandLevels(count as integer) as memoryblock", 0},
    {Fn(&SetGraphicsMode), nullptr, "MediaSetGraphicsMode(Mode as integer, TheColor as color)", 0},
    {Fn(&GetGraphicsMode), nullptr, "MediaGetGraphicsMode(byref Mode as integer, byref TheColor as color)", 0},
    {Fn(&GenerateTrackAperture), nullptr, "GenerateTrackApertureModeDimensions as integer", 0},
    {Fn(&RemoveTrackAperture), nullptr, "RemoveTrackApertureModeDimensions as integer", 0},
    {Fn(&TrackApertureFromDescription), nullptr, "SetTrackApertureModeDimensionsUsingSampleDescription as integer", 0},
    // sample descriptions
    {Fn(&MediaSampleDescriptionCount), nullptr, "MediaSampleDescriptionCount as integer", 0},
    {Fn(&MediaSampleDescription), nullptr, "MediaSampleDescription(index as integer) as QTSampleDescriptionZPX", 0},
    {Fn(&MediaVideoSampleDescription), nullptr, "MediaVideoSampleDescription(index as integer) as QTVideoSampleDescriptionZPX", 0},
    {Fn(&MediaSoundSampleDescription), nullptr, "MediaSoundSampleDescription(index as integer) as QTSoundSampleDescriptionZPX", 0},
    {Fn(&MediaTextSampleDescription), nullptr, "MediaTextSampleDescription(index as integer) as QTTextSampleDescriptionZPX", 0},
    {Fn(&MediaThreeDeeSampleDescription), nullptr, "MediaThreeDeeSampleDescription(index as integer) as QTThreeDeeSampleDescriptionZPX", 0},
    {Fn(&MediaFlashSampleDescription), nullptr, "MediaFlashSampleDescription(index as integer) as QTFlashSampleDescriptionZPX", 0},
    {Fn(&MediaSpriteSampleDescription), nullptr, "MediaSpriteSampleDescription(index as integer) as QTSpriteSampleDescriptionZPX", 0},
    {Fn(&MediaMusicSampleDescription), nullptr, "MediaMusicSampleDescription(index as integer) as QTMusicSampleDescriptionZPX", 0},
    // text and chapter tracks
    {Fn(&SetTextTrackAsChapterTrack), nullptr, "SetTextTrackAsChapterTrack(type as string, isChapterTrack as boolean)", 0},
    {Fn(&HasChapterTrack), nullptr, "HasChapterTrack as boolean", 0},
    {Fn(&IsChapterTrack), nullptr, "IsChapterTrack as boolean", 0},
    {Fn(&ChapterTrack), nullptr, "ChapterTrack as QTChapterTrackZPX", 0},
    // time codes
    {Fn(&TimeCodeAtTime), nullptr, "TimeCodeAtTime(MediaTime as integer) as QTTimeCodeZPX", 0},
    {Fn(&CurrentTimeCode), nullptr, "CurrentTimeCode as QTTimeCodeZPX", 0},
    {Fn(&FrameNumberToTimeCode), nullptr, "FrameNumberToTimeCode(timecode as QTTimeCodeZPX)", 0},
    {Fn(&TimeCodeToFrameNumber), nullptr, "TimeCodeToFrameNumber(timecode as QTTimeCodeZPX)", 0},
    {Fn(&TimeCodeToString), nullptr, "TimeCodeToString(timecode as QTTimeCodeZPX) as string", 0},
    // metadata
    {Fn(&TrackMetaData), nullptr, "MetaData as QTMetaDataZPX", 0},
};

}  // namespace

ClassDefinition gTrackClass = bridge::MakeClassDefinition({
    .name = "QTTrackZPX",
    .dataSize = sizeof(TrackData),
    .destructor = Destroy,
    .properties = gProperties,
    .methods = gMethods,
});

TrackData* TrackOf(HostObject self) { return bridge::InstanceData<TrackData>(gTrackClass, self); }

HostObject NewTrackObject(HostMovie movie, uint32_t track, const char* className) {
    if (!track) return nullptr;
    HostObject o = bridge::PluginNewInstance(className);
    TrackData* d = TrackOf(o);
    if (!d) return o;
    d->track = track;
    d->movie = movie;
    if (movie) bridge::REALLockObject(movie);
    return o;
}

uint32_t MovieOf(HostMovie movie) { return movie ? bridge::getMovieMovie(movie) : 0; }
uint32_t MediaOf(const TrackData& d) { return d.track ? GetTrackMedia(d.track) : 0; }
uint32_t HandlerOf(const TrackData& d) {
    const uint32_t media = MediaOf(d);
    return media ? GetMediaHandler(media) : 0;
}
uint32_t MediaTypeOf(const TrackData& d) {
    const uint32_t media = MediaOf(d);
    OSType type = 0;
    if (media) GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    return type;
}

void RegisterTrackClass() { bridge::RegisterPluginClass(&gTrackClass); }

}  // namespace qtmovie
