// New, cloned and disposed tracks, and placing media in a track's time
// line. Disposing a track removes every reference other tracks hold to it.
#include <algorithm>

#include "api/track_lookup.h"
#include "core/fixed_math.h"

namespace mtb {
namespace {

void RemoveReferencesTo(Movie& movie, uint32_t id) {
    for (auto& t : movie.tracks) {
        for (auto& ref : t->references) std::erase(ref.trackIds, id);
        std::erase_if(t->references, [](const TrackReference& r) { return r.trackIds.empty(); });
    }
}

}  // namespace
}  // namespace mtb

using mtb::LookupTrack;
using mtb::TrackObject;

extern "C" {

::Track NewMovieTrack(::Movie movie, Fixed width, Fixed height, ShortFixed volume) {
    mtb::MovieObject* m = mtb::LookupMovie(movie);
    if (!m) return 0;
    auto track = std::make_shared<mtb::Track>();
    track->id = m->model->TakeTrackId();
    track->creationTime = track->modificationTime = mtb::MacEpochNow();
    track->width = width;
    track->height = height;
    track->volume = volume;
    m->model->tracks.push_back(track);
    m->MarkChanged();
    return m->HandleOf(track);
}

void DisposeMovieTrack(::Track track) {
    TrackObject* t = LookupTrack(track);
    if (!t) return;
    mtb::MovieObject& m = *t->movie;
    const std::shared_ptr<mtb::Track> gone = t->track;  // keeps it alive past the handle's close
    mtb::RemoveReferencesTo(*m.model, gone->id);
    std::erase(m.model->tracks, gone);
    mtb::CloseTrackHandles(m, gone.get());
    m.UpdateBounds();
    m.MarkChanged();
    mtb::SetError(mtb::noErr);
}

OSErr AddClonedTrackToMovie(::Track source, ::Movie dest, int32_t flags, ::Track* newTrack) {
    if (newTrack) *newTrack = 0;
    TrackObject* t = LookupTrack(source);
    if (!t) return mtb::invalidTrack;
    const mtb::TimeScale fromScale = t->movie->model->timeScale;
    mtb::MovieObject* m = mtb::LookupMovie(dest);
    if (!m) return mtb::invalidMovie;
    auto clone = std::make_shared<mtb::Track>(*t->track);  // the media stays shared
    clone->id = m->model->TakeTrackId();
    clone->references.clear();
    clone->creationTime = clone->modificationTime = mtb::MacEpochNow();
    if (flags & kQTCloneDontCopyEdits) clone->edits.edits.clear();
    for (mtb::Edit& e : clone->edits.edits) e.duration = mtb::ConvertTimeScale(e.duration, fromScale, m->model->timeScale);
    m->model->tracks.push_back(clone);
    m->UpdateBounds();
    m->MarkChanged();
    const ::Track h = m->HandleOf(clone);
    if (newTrack) *newTrack = h;
    mtb::SetError(mtb::noErr);
    return mtb::noErr;
}

OSErr InsertMediaIntoTrack(::Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate) {
    TrackObject* t = LookupTrack(track);
    if (!t) return mtb::invalidTrack;
    mtb::Track& tr = *t->track;
    OSErr err = mtb::noErr;
    if (!tr.media || !tr.media->valid) err = mtb::invalidMedia;
    else if (mediaTime < 0 || mediaDuration < 0 || int64_t(mediaTime) + mediaDuration > tr.media->duration)
        err = mtb::timeNotInMedia;
    else if (mediaRate < 0 || trackStart < -1) err = mtb::paramErr;
    if (err) {
        mtb::SetError(err);
        return err;
    }
    const mtb::TimeScale movieScale = t->movie->model->timeScale, mediaScale = tr.media->timeScale;
    const Fixed rate = mediaRate == 0 ? mtb::kFixed1 : mediaRate;
    const mtb::TimeValue64 length =
        mtb::MulDiv(mtb::ConvertTimeScale(mediaDuration, mediaScale, movieScale), mtb::kFixed1, rate);
    const mtb::TimeValue64 end = tr.Duration();
    const mtb::TimeValue64 at = trackStart < 0 ? end : trackStart;
    mtb::EditList result;
    if (at >= end) {
        result = tr.edits;
        if (at > end) result.edits.push_back({at - end, -1, mtb::kFixed1});
    } else {
        result = mtb::SliceSegment(tr.edits, 0, at, movieScale, mediaScale);
    }
    if (length > 0) result.edits.push_back({length, mediaTime, rate});
    if (at < end)
        for (const mtb::Edit& e : mtb::SliceSegment(tr.edits, at, end - at, movieScale, mediaScale).edits)
            result.edits.push_back(e);
    tr.edits = std::move(result);
    tr.modificationTime = mtb::MacEpochNow();
    t->movie->UpdateBounds();
    t->movie->MarkChanged();
    mtb::SetError(mtb::noErr);
    return mtb::noErr;
}

}  // extern "C"
