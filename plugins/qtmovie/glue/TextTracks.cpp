// Text and chapter tracks: QTChapterTrackZPX (walking the chapters of a
// text track), the track methods that mark and find chapter tracks, and
// the movie methods that add, remove and find text tracks.
#include <algorithm>
#include <string_view>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/QuickDrawColors.h"
#include "glue/ChapterData.h"
#include "glue/TrackMethods.h"
#include "glue/TrackObject.h"
#include "movietoolbox/media.h"
#include "movietoolbox/memory.h"
#include "movietoolbox/text_media.h"
#include "movietoolbox/time_conversion.h"
#include "movietoolbox/tracks.h"

namespace qtmovie {
namespace {

using bridge::Fn;

constexpr OSType kChapter = 0x63686170;  // 'chap'
constexpr OSType kText = 0x74657874;     // 'text'
constexpr int32_t kBadTrackIndex = -2028;
constexpr int32_t kParamErr = -50;
constexpr const char* kChapterTrackClass = "QTChapterTrackZPX";

// --- chapter times: the starts of the track's samples, in movie time

TimeValue FirstSampleTime(Track track) {
    TimeValue t = -1;
    GetTrackNextInterestingTime(track, nextTimeMediaSample | nextTimeEdgeOK, 0, 0x10000, &t, nullptr);
    return t;
}
TimeValue NextSampleTime(Track track, TimeValue after) {
    TimeValue t = -1;
    GetTrackNextInterestingTime(track, nextTimeMediaSample, after, 0x10000, &t, nullptr);
    return t;
}

// Chapter methods without a track give 0 (or nil) and last error -1.
template <typename R, typename F>
R WithChapterTrack(HostObject self, R none, F call) {
    TrackData* d = TrackOf(self);
    if (!d) return none;
    if (!d->track) {
        d->lastError = -1;
        return none;
    }
    return call(*d);
}

int32_t FirstChapterTime(HostObject self) {
    return WithChapterTrack(self, 0, [](TrackData& d) {
        const TimeValue t = FirstSampleTime(d.track);
        d.lastError = GetMoviesError();
        return t;
    });
}

int32_t NextChapterTime(HostObject self, int32_t time) {
    return WithChapterTrack(self, 0, [&](TrackData& d) {
        const TimeValue t = NextSampleTime(d.track, time);
        d.lastError = GetMoviesError();
        return t;
    });
}

// A walk stops at -1, at an error, and at a time that does not move on.
int32_t ChapterCount(HostObject self) {
    return WithChapterTrack(self, 0, [](TrackData& d) {
        int32_t count = 0;
        TimeValue t = FirstSampleTime(d.track);
        d.lastError = GetMoviesError();
        while (t != -1 && d.lastError == 0) {
            ++count;
            const TimeValue next = NextSampleTime(d.track, t);
            d.lastError = GetMoviesError();
            if (next != -1 && next <= t) break;
            t = next;
        }
        return count;
    });
}

int32_t ChapterTime(HostObject self, int32_t index) {
    return WithChapterTrack(self, 0, [&](TrackData& d) {
        if (index < 1) return TimeValue(-1);
        TimeValue t = FirstSampleTime(d.track);
        d.lastError = GetMoviesError();
        for (int32_t i = 1; i < index && t != -1 && d.lastError == 0; ++i) {
            t = NextSampleTime(d.track, t);
            d.lastError = GetMoviesError();
        }
        return t;
    });
}

// A text sample: a 16-bit big-endian byte count, then the text.
HostString ChapterText(HostObject self, int32_t time) {
    return WithChapterTrack(self, HostString(nullptr), [&](TrackData& d) -> HostString {
        const Media media = MediaOf(d);
        Handle h = NewHandleClear(0);
        if (!h) return nullptr;
        int32_t size = 0;
        d.lastError = GetMediaSample(media, h, 0, &size, TrackTimeToMediaTime(time, d.track), nullptr, nullptr,
                                     nullptr, nullptr, 0, nullptr, nullptr);
        HostString text = nullptr;
        const Size held = GetHandleSize(h);
        if (d.lastError == 0 && held >= 2) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
            const int32_t length = std::min<int32_t>(bytes[0] << 8 | bytes[1], int32_t(held) - 2);
            text = bridge::BuildHostString(bytes + 2, length, rbsdk::kEncodingASCII);
        }
        DisposeHandle(h);
        return text;
    });
}

MethodDefinition gChapterTrackMethods[] = {
    {Fn(&FirstChapterTime), nullptr, "GetFirstChapterTime as integer", 0},
    {Fn(&NextChapterTime), nullptr, "GetNextChapterTime(time as integer) as integer", 0},
    {Fn(&ChapterCount), nullptr, "ChapterCount as integer", 0},
    {Fn(&ChapterTime), nullptr, "GetChapterTime(index as integer) as integer", 0},
    {Fn(&ChapterText), nullptr, "ChapterText(time as integer) as string", 0},
};

ClassDefinition gChapterTrackClass = bridge::MakeClassDefinition({
    .name = kChapterTrackClass,
    .superName = "QTTrackZPX",
    .methods = gChapterTrackMethods,
});

// --- finding and removing text tracks

// The chapter track of the first enabled track that has one.
Track MovieChapterTrack(Movie m) {
    const int32_t count = GetMovieTrackCount(m);
    for (int32_t i = 1; i <= count; ++i) {
        const Track t = GetMovieIndTrack(m, i);
        if (!t || !GetTrackEnabled(t)) continue;
        if (const Track c = GetTrackReference(t, kChapter, 1)) return c;
    }
    return 0;
}

// Every reference the movie's other tracks hold to `track`, then the track.
void RemoveTrack(Movie m, Track track) {
    const int32_t count = GetMovieTrackCount(m);
    for (int32_t i = 1; i <= count; ++i) {
        const Track other = GetMovieIndTrack(m, i);
        if (!other || other == track) continue;
        std::vector<OSType> types;
        for (OSType type = GetNextTrackReferenceType(other, 0); type; type = GetNextTrackReferenceType(other, type))
            types.push_back(type);
        for (const OSType type : types)
            for (int32_t index = GetTrackReferenceCount(other, type); index >= 1; --index)
                if (GetTrackReference(other, type, index) == track) DeleteTrackReference(other, type, index);
    }
    DisposeMovieTrack(track);
}

// One entry as one sample, its duration taken from movie time to the
// media's scale.
void AddSample(MediaHandler mh, const ChapterData& c, TimeScale movieScale, TimeScale mediaScale, const Rect& box) {
    TimeRecord duration{c.duration, movieScale, 0};
    ConvertTimeScale(&duration, mediaScale);
    auto rgb = [](uint32_t hostColor) {
        const Rgb16 c16 = ToRgb16(hostColor);
        return RGBColor{c16.red, c16.green, c16.blue};
    };
    const RGBColor text = rgb(c.textColor), back = rgb(c.backColor), highlight = rgb(c.highlightColor);
    const std::string_view bytes = bridge::StringBytes(c.text);
    TextMediaAddTextSample(mh, bytes.data(), uint32_t(bytes.size()), int16_t(c.fontNumber), int16_t(c.fontSize),
                           FaceOf(c), c.useTextColor ? &text : nullptr, c.useBackColor ? &back : nullptr,
                           int16_t(c.justification), &box, c.displayFlags, c.scrollDelay, int16_t(c.highlightStart),
                           int16_t(c.highlightEnd), c.useHighlightColor ? &highlight : nullptr,
                           TimeValue(duration.value), nullptr);
}

}  // namespace

// --- track methods

void SetTextTrackAsChapterTrack(HostObject self, HostString type, bool isChapterTrack) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    if (!d->track) {
        d->lastError = -1;
        return;
    }
    const Movie m = GetTrackMovie(d->track);
    const Track r = m ? GetMovieIndTrackType(m, 1, bridge::OSTypeFromHostString(type, true),
                                             movieTrackMediaType | movieTrackEnabledOnly)
                      : 0;
    if (!r) {
        d->lastError = kParamErr;
        return;
    }
    d->lastError = isChapterTrack ? AddTrackReference(r, d->track, kChapter, nullptr)
                                  : DeleteTrackReference(r, kChapter, 1);
}

bool HasChapterTrack(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track && GetTrackReference(d->track, kChapter, 1) != 0;
}

bool IsChapterTrack(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d || !d->track) return false;
    const Movie m = GetTrackMovie(d->track);
    const int32_t count = m ? GetMovieTrackCount(m) : 0;
    for (int32_t i = 1; i <= count; ++i) {
        const Track other = GetMovieIndTrack(m, i);
        if (!other || other == d->track) continue;
        for (int32_t index = GetTrackReferenceCount(other, kChapter); index >= 1; --index)
            if (GetTrackReference(other, kChapter, index) == d->track) return true;
    }
    return false;
}

HostObject ChapterTrack(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d || !d->track) return nullptr;
    return NewTrackObject(d->movie, GetTrackReference(d->track, kChapter, 1), kChapterTrackClass);
}

// --- movie methods

HostObject AddTextTrack(HostMovie self, HostArray chapters, HostString type, bool isChapterTrack) {
    const Movie m = MovieOf(self);
    if (!m || !chapters) return nullptr;
    const int16_t n = int16_t(bridge::RuntimeUBound(chapters) + 1);
    const Track reference = GetMovieIndTrackType(m, 1, bridge::OSTypeFromHostString(type, true), movieTrackMediaType);
    if (!reference) return nullptr;
    Fixed w = 0, h = 0;
    GetTrackDimensions(reference, &w, &h);
    const TimeScale scale = GetMediaTimeScale(GetTrackMedia(reference));

    const Track track = NewMovieTrack(m, w, FixRatio(20, 1), 0);
    if (!track) return nullptr;
    const Media media = NewTrackMedia(track, kText, scale, nullptr, 0);
    const MediaHandler mh = media ? GetMediaHandler(media) : 0;
    if (!mh) {
        // A text track that cannot hold text is no use to anyone.
        DisposeMovieTrack(track);
        return nullptr;
    }
    MatrixRecord matrix;
    GetTrackMatrix(track, &matrix);
    TranslateMatrix(&matrix, 0, h);
    SetTrackMatrix(track, &matrix);
    SetTrackEnabled(track, true);

    if (BeginMediaEdits(media) == 0) {
        const Rect box{0, 0, int16_t(h >> 16), int16_t(w >> 16)};
        const TimeScale movieScale = GetMovieTimeScale(m);
        for (int32_t i = 0; i < n; ++i) {
            bridge::ObjectRef entry(bridge::RuntimeDirectReadObjectArray(chapters, i));
            if (const ChapterData* c = entry ? ChapterDataOf(entry.get()) : nullptr)
                AddSample(mh, *c, movieScale, scale, box);
        }
    }
    if (EndMediaEdits(media) == 0 && InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000) == 0 &&
        isChapterTrack)
        AddTrackReference(reference, track, kChapter, nullptr);
    return NewTrackObject(self, track, kChapterTrackClass);
}

int32_t RemoveTextTrack(HostMovie self, int32_t index) {
    const Movie m = MovieOf(self);
    if (!m) return -1;
    // Indexes that 16 bits cannot hold name no track (cut, 65536 would mean all).
    if (index < INT16_MIN || index > INT16_MAX) return kBadTrackIndex;
    const int16_t which = int16_t(index);
    if (which != 0) {
        const Track t = GetMovieIndTrackType(m, which, kText, movieTrackMediaType);
        if (!t) return kBadTrackIndex;
        RemoveTrack(m, t);
        return 0;
    }
    bool removed = false;
    while (const Track t = GetMovieIndTrackType(m, 1, kText, movieTrackMediaType)) {
        RemoveTrack(m, t);
        removed = true;
        if (GetMoviesError()) break;
    }
    return removed ? 0 : kBadTrackIndex;
}

HostObject MovieChapterTrackObject(HostMovie self) {
    const Movie m = MovieOf(self);
    return m ? NewTrackObject(self, MovieChapterTrack(m), kChapterTrackClass) : nullptr;
}

bool HasMovieChapterTrack(HostMovie self) {
    const Movie m = MovieOf(self);
    return m && MovieChapterTrack(m) != 0;
}

void RegisterChapterTrackClass() { bridge::RegisterPluginClass(&gChapterTrackClass); }

}  // namespace qtmovie
