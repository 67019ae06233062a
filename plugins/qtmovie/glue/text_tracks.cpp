// Text and chapter tracks: QTChapterTrackZPX (walking the chapters of a
// text track), the track methods that mark and find chapter tracks, and
// the movie methods that add, remove and find text tracks.
#include <optional>
#include <string>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/chapters.h"
#include "glue/chapter_data.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"

namespace qtmovie {
namespace {

using bridge::Fn;

constexpr OSType kChapter = 0x63686170;  // 'chap'
constexpr const char* kChapterTrackClass = "QTChapterTrackZPX";

// --- chapter times: the starts of the track's samples, in movie time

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
    return WithChapterTrack(self, 0,
                            [](TrackData& d) { return qtmovie::FirstChapterTime(d.track, &d.lastError); });
}

int32_t NextChapterTime(HostObject self, int32_t time) {
    return WithChapterTrack(self, 0,
                            [&](TrackData& d) { return qtmovie::NextChapterTime(d.track, time, &d.lastError); });
}

int32_t ChapterCount(HostObject self) {
    return WithChapterTrack(self, 0, [](TrackData& d) { return qtmovie::ChapterCount(d.track, &d.lastError); });
}

int32_t ChapterTime(HostObject self, int32_t index) {
    return WithChapterTrack(self, 0,
                            [&](TrackData& d) { return qtmovie::ChapterTime(d.track, index, &d.lastError); });
}

HostString ChapterText(HostObject self, int32_t time) {
    return WithChapterTrack(self, HostString(nullptr), [&](TrackData& d) -> HostString {
        const std::optional<std::string> text = qtmovie::ChapterText(d.track, time, &d.lastError);
        return text ? bridge::BuildHostString(text->data(), int32_t(text->size()), rbsdk::kEncodingASCII) : nullptr;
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

// A host chapter entry as the core takes it.
ChapterEntry EntryOf(const ChapterData& c) {
    ChapterEntry e;
    e.text = std::string(bridge::StringBytes(c.text));
    e.duration = c.duration;
    e.fontNumber = int16_t(c.fontNumber);
    e.fontSize = int16_t(c.fontSize);
    e.face = FaceOf(c);
    if (c.useTextColor) e.textColor = c.textColor;
    if (c.useBackColor) e.backColor = c.backColor;
    if (c.useHighlightColor) e.highlightColor = c.highlightColor;
    e.justification = int16_t(c.justification);
    e.displayFlags = c.displayFlags;
    e.scrollDelay = c.scrollDelay;
    e.highlightStart = int16_t(c.highlightStart);
    e.highlightEnd = int16_t(c.highlightEnd);
    return e;
}

}  // namespace

// --- track methods

void SetTextTrackAsChapterTrack(HostObject self, HostString type, bool isChapterTrack) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    d->lastError = d->track ? MarkChapterTrack(d->track, bridge::OSTypeFromHostString(type, true), isChapterTrack) : -1;
}

bool HasChapterTrack(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track && GetTrackReference(d->track, kChapter, 1) != 0;
}

bool IsChapterTrack(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track && qtmovie::IsChapterTrack(d->track);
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
    std::vector<ChapterEntry> entries;
    for (int32_t i = 0; i < n; ++i) {
        bridge::ObjectRef entry(bridge::RuntimeDirectReadObjectArray(chapters, i));
        if (const ChapterData* c = entry ? ChapterDataOf(entry.get()) : nullptr) entries.push_back(EntryOf(*c));
    }
    const Track track = qtmovie::AddTextTrack(m, bridge::OSTypeFromHostString(type, true), entries, isChapterTrack);
    return track ? NewTrackObject(self, track, kChapterTrackClass) : nullptr;
}

int32_t RemoveTextTrack(HostMovie self, int32_t index) {
    const Movie m = MovieOf(self);
    return m ? RemoveTextTracks(m, index) : -1;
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
