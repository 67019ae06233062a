// Chapter tracks: found through 'chap' references, read as text samples,
// added as a text track.
#include "text/chapters.h"

#include <algorithm>
#include <cstdint>

#include "core/fixed_math.h"
#include "io/byte_reader.h"
#include "text/text_track.h"

namespace mtb {
namespace {

constexpr TimeScale kNeroScale = 10'000'000;  // 'chpl' times are in 100 ns units

// The 'chpl' list some writers keep in the movie's user data (ffmpeg
// writes only this one when a 'tmcd' reference takes the track's
// references): version, flags, (version 1: 4 reserved bytes), a count,
// then 64-bit start, length byte and title for each chapter.
std::vector<Chapter> NeroChapters(const Movie& movie) {
    std::vector<Chapter> chapters;
    const UserDataItem* item = movie.userData.Find(FourCC("chpl"), 1);
    if (!item) return chapters;
    ByteReader r(item->data.data(), item->data.size());
    const uint8_t version = r.U8();
    r.Skip(3);
    if (version >= 1) r.Skip(4);
    for (uint8_t n = r.U8(); n > 0 && r.ok(); --n) {
        const uint64_t start = r.U64();
        const uint8_t length = r.U8();
        if (!r.ok() || !r.Has(length) || start > uint64_t(INT64_MAX)) break;
        Chapter c;
        c.start = ConvertTimeScale(TimeValue64(start), kNeroScale, movie.timeScale);
        c.title.assign(reinterpret_cast<const char*>(r.cursor()), length);
        r.Skip(length);
        chapters.push_back(std::move(c));
    }
    std::stable_sort(chapters.begin(), chapters.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (size_t i = 0; i < chapters.size(); ++i) {
        const TimeValue64 end = i + 1 < chapters.size() ? chapters[i + 1].start : movie.Duration();
        chapters[i].duration = std::max<TimeValue64>(0, end - chapters[i].start);
    }
    return chapters;
}

}  // namespace

Track* ChapterTrackOf(const Movie& movie) {
    for (const auto& t : movie.tracks) {
        if (!(t->flags & kTrackEnabled)) continue;
        for (const auto& ref : t->references)
            if (ref.type == kChapterReference && !ref.trackIds.empty())
                if (Track* c = movie.FindTrack(ref.trackIds.front());
                    c && c->media && IsTextMediaType(c->media->handlerType))
                    return c;
    }
    return nullptr;
}

std::vector<Chapter> ReadChapters(const Movie& movie) {
    std::vector<Chapter> chapters;
    const Track* track = ChapterTrackOf(movie);
    if (!track) return NeroChapters(movie);
    for (auto& s : TextSamplesOf(*track, movie.timeScale))
        chapters.push_back(Chapter{s.start, s.duration, std::move(s.sample.text)});
    return chapters;
}

OSErr AddChapterTrack(Movie& movie, uint32_t referencingTrackId, const std::vector<ChapterEntry>& entries,
                      Track** added) {
    Track* from = movie.FindTrack(referencingTrackId);
    if (!from) return trackIDNotFound;
    for (const auto& e : entries)
        if (e.duration <= 0) return invalidDuration;
    const TimeScale scale = from->media && from->media->valid ? from->media->timeScale : movie.timeScale;
    auto media = NewTextMedia(scale);
    for (const auto& e : entries) {
        TextSampleRequest q;
        q.text = e.title;
        q.duration = std::max<TimeValue64>(1, ConvertTimeScale(e.duration, movie.timeScale, scale));
        if (OSErr err = AddTextSample(*media, q)) return err;
    }

    auto track = std::make_shared<Track>();
    track->id = movie.nextTrackId++;
    // Players list chapters in a menu; the track itself is not drawn.
    track->flags = kTrackInMovie;
    track->creationTime = track->modificationTime = media->creationTime;
    track->width = from->width;
    track->height = 20 << 16;
    track->media = media;
    track->edits.edits.push_back({ConvertTimeScale(media->duration, scale, movie.timeScale), 0, kFixed1});

    auto ref = std::find_if(from->references.begin(), from->references.end(),
                            [](const TrackReference& r) { return r.type == kChapterReference; });
    // The first 'chap' entry is the one players use: the new track goes first.
    if (ref == from->references.end()) from->references.push_back({kChapterReference, {track->id}});
    else ref->trackIds.insert(ref->trackIds.begin(), track->id);
    movie.tracks.push_back(track);
    if (added) *added = track.get();
    return noErr;
}

}  // namespace mtb
