// Chapter times and texts, text tracks from chapter entries, and the
// chapter relation, over the engine's calls.
#include "core/chapters.h"

#include <algorithm>

#include "core/quickdraw_colors.h"
#include "movietoolbox/media.h"
#include "movietoolbox/memory.h"
#include "movietoolbox/text_media.h"
#include "movietoolbox/time_conversion.h"

namespace qtmovie {
namespace {

constexpr OSType kChapter = 0x63686170;  // 'chap'
constexpr OSType kText = 0x74657874;     // 'text'
constexpr int32_t kBadTrackIndex = -2028;
constexpr int32_t kParamErr = -50;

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

RGBColor Rgb(uint32_t hostColor) {
    const Rgb16 c = ToRgb16(hostColor);
    return RGBColor{c.red, c.green, c.blue};
}

// One entry as one sample, its duration taken from movie time to the
// media's scale.
void AddSample(MediaHandler mh, const ChapterEntry& c, TimeScale movieScale, TimeScale mediaScale, const Rect& box) {
    TimeRecord duration{c.duration, movieScale, 0};
    ConvertTimeScale(&duration, mediaScale);
    const RGBColor text = Rgb(c.textColor.value_or(0)), back = Rgb(c.backColor.value_or(0)),
                   highlight = Rgb(c.highlightColor.value_or(0));
    TextMediaAddTextSample(mh, c.text.data(), uint32_t(c.text.size()), c.fontNumber, c.fontSize, c.face,
                           c.textColor ? &text : nullptr, c.backColor ? &back : nullptr, c.justification, &box,
                           c.displayFlags, c.scrollDelay, c.highlightStart, c.highlightEnd,
                           c.highlightColor ? &highlight : nullptr, TimeValue(duration.value), nullptr);
}

}  // namespace

TimeValue FirstChapterTime(Track track, int32_t* err) {
    const TimeValue t = FirstSampleTime(track);
    *err = GetMoviesError();
    return t;
}

TimeValue NextChapterTime(Track track, TimeValue time, int32_t* err) {
    const TimeValue t = NextSampleTime(track, time);
    *err = GetMoviesError();
    return t;
}

int32_t ChapterCount(Track track, int32_t* err) {
    int32_t count = 0;
    TimeValue t = FirstChapterTime(track, err);
    while (t != -1 && *err == 0) {
        ++count;
        const TimeValue next = NextChapterTime(track, t, err);
        if (next != -1 && next <= t) break;
        t = next;
    }
    return count;
}

TimeValue ChapterTime(Track track, int32_t index, int32_t* err) {
    if (index < 1) return -1;
    TimeValue t = FirstChapterTime(track, err);
    for (int32_t i = 1; i < index && t != -1 && *err == 0; ++i) t = NextChapterTime(track, t, err);
    return t;
}

std::optional<std::string> ChapterText(Track track, TimeValue time, int32_t* err) {
    const Media media = GetTrackMedia(track);
    Handle h = NewHandleClear(0);
    if (!h) return std::nullopt;
    int32_t size = 0;
    *err = GetMediaSample(media, h, 0, &size, TrackTimeToMediaTime(time, track), nullptr, nullptr, nullptr, nullptr,
                          0, nullptr, nullptr);
    std::optional<std::string> text;
    const Size held = GetHandleSize(h);
    if (*err == 0 && held >= 2) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        const int32_t length = std::min<int32_t>(bytes[0] << 8 | bytes[1], int32_t(held) - 2);
        text.emplace(reinterpret_cast<const char*>(bytes + 2), size_t(std::max(length, 0)));
    }
    DisposeHandle(h);
    return text;
}

Track AddTextTrack(Movie m, OSType referenceType, const std::vector<ChapterEntry>& entries, bool isChapterTrack) {
    const Track reference = GetMovieIndTrackType(m, 1, referenceType, movieTrackMediaType);
    if (!reference) return 0;
    Fixed w = 0, h = 0;
    GetTrackDimensions(reference, &w, &h);
    const TimeScale scale = GetMediaTimeScale(GetTrackMedia(reference));
    const Track track = NewMovieTrack(m, w, FixRatio(20, 1), 0);
    if (!track) return 0;
    const Media media = NewTrackMedia(track, kText, scale, nullptr, 0);
    const MediaHandler mh = media ? GetMediaHandler(media) : 0;
    if (!mh) {
        // A text track that cannot hold text is no use to anyone.
        DisposeMovieTrack(track);
        return 0;
    }
    MatrixRecord matrix;
    GetTrackMatrix(track, &matrix);
    TranslateMatrix(&matrix, 0, h);
    SetTrackMatrix(track, &matrix);
    SetTrackEnabled(track, true);
    if (BeginMediaEdits(media) == 0) {
        const Rect box{0, 0, int16_t(h >> 16), int16_t(w >> 16)};
        const TimeScale movieScale = GetMovieTimeScale(m);
        for (const ChapterEntry& c : entries) AddSample(mh, c, movieScale, scale, box);
    }
    if (EndMediaEdits(media) == 0 && InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000) == 0 &&
        isChapterTrack)
        AddTrackReference(reference, track, kChapter, nullptr);
    return track;
}

int32_t RemoveTextTracks(Movie m, int32_t index) {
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

Track MovieChapterTrack(Movie m) {
    const int32_t count = GetMovieTrackCount(m);
    for (int32_t i = 1; i <= count; ++i) {
        const Track t = GetMovieIndTrack(m, i);
        if (!t || !GetTrackEnabled(t)) continue;
        if (const Track c = GetTrackReference(t, kChapter, 1)) return c;
    }
    return 0;
}

bool IsChapterTrack(Track track) {
    const Movie m = GetTrackMovie(track);
    const int32_t count = m ? GetMovieTrackCount(m) : 0;
    for (int32_t i = 1; i <= count; ++i) {
        const Track other = GetMovieIndTrack(m, i);
        if (!other || other == track) continue;
        for (int32_t index = GetTrackReferenceCount(other, kChapter); index >= 1; --index)
            if (GetTrackReference(other, kChapter, index) == track) return true;
    }
    return false;
}

int32_t MarkChapterTrack(Track text, OSType type, bool isChapterTrack) {
    const Movie m = GetTrackMovie(text);
    const Track r = m ? GetMovieIndTrackType(m, 1, type, movieTrackMediaType | movieTrackEnabledOnly) : 0;
    if (!r) return kParamErr;
    return isChapterTrack ? AddTrackReference(r, text, kChapter, nullptr) : DeleteTrackReference(r, kChapter, 1);
}

}  // namespace qtmovie
