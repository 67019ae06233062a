// Chapter tracks: found through 'chap' references, read as text samples,
// added as a text track.
#include "text/chapters.h"

#include <algorithm>

#include "core/fixed_math.h"
#include "text/text_track.h"

namespace mtb {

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
    if (!track) return chapters;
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
