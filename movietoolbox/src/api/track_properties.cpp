// A track's own state: id, times, enabled, volume, layer, dimensions,
// matrix, duration and offset, and the fixed-point and matrix helpers.
#include <algorithm>

#include "api/track_lookup.h"
#include "core/fixed_math.h"

namespace mtb {
namespace {

// Applies `change` to the track of a live handle and marks the movie changed.
template <typename F>
void Change(::Track handle, F change) {
    if (TrackObject* t = LookupTrack(handle)) {
        change(*t->track);
        t->movie->UpdateBounds();
        t->movie->MarkChanged();
    }
}

}  // namespace
}  // namespace mtb

using mtb::LookupTrack;
using mtb::TrackObject;

extern "C" {

::Track GetMovieTrack(::Movie movie, int32_t trackID) {
    mtb::MovieObject* m = mtb::LookupMovie(movie);
    if (!m) return 0;
    for (const auto& t : m->model->tracks)
        if (int64_t(t->id) == trackID) return m->HandleOf(t);
    mtb::SetError(mtb::trackIDNotFound);
    return 0;
}

::Movie GetTrackMovie(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? t->movie->handle : 0;
}

int32_t GetTrackID(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? int32_t(t->track->id) : 0;
}

uint32_t GetTrackCreationTime(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? uint32_t(t->track->creationTime) : 0;
}

uint32_t GetTrackModificationTime(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? uint32_t(t->track->modificationTime) : 0;
}

Boolean GetTrackEnabled(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t && (t->track->flags & mtb::kTrackEnabled);
}

void SetTrackEnabled(::Track track, Boolean enabled) {
    mtb::Change(track, [&](mtb::Track& t) {
        t.flags = enabled ? (t.flags | mtb::kTrackEnabled) : (t.flags & ~uint32_t(mtb::kTrackEnabled));
    });
}

ShortFixed GetTrackVolume(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? t->track->volume : 0;
}

void SetTrackVolume(::Track track, ShortFixed volume) {
    mtb::Change(track, [&](mtb::Track& t) { t.volume = volume; });
}

int16_t GetTrackLayer(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? t->track->layer : 0;
}

void SetTrackLayer(::Track track, int16_t layer) {
    mtb::Change(track, [&](mtb::Track& t) { t.layer = layer; });
}

void GetTrackDimensions(::Track track, Fixed* width, Fixed* height) {
    TrackObject* t = LookupTrack(track);
    if (width) *width = t ? t->track->width : 0;
    if (height) *height = t ? t->track->height : 0;
}

void SetTrackDimensions(::Track track, Fixed width, Fixed height) {
    mtb::Change(track, [&](mtb::Track& t) {
        t.width = width;
        t.height = height;
    });
}

void GetTrackMatrix(::Track track, MatrixRecord* matrix) {
    TrackObject* t = LookupTrack(track);
    if (matrix) *matrix = t ? t->track->matrix : mtb::MatrixRecord{};
}

void SetTrackMatrix(::Track track, const MatrixRecord* matrix) {
    mtb::Change(track, [&](mtb::Track& t) { t.matrix = matrix ? *matrix : mtb::MatrixRecord{}; });
}

TimeValue GetTrackDuration(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? mtb::SaturateTime(t->track->Duration()) : 0;
}

TimeValue GetTrackOffset(::Track track) {
    TrackObject* t = LookupTrack(track);
    if (!t || t->track->edits.edits.empty()) return 0;
    const mtb::Edit& first = t->track->edits.edits.front();
    return first.mediaTime < 0 ? mtb::SaturateTime(first.duration) : 0;
}

void SetTrackOffset(::Track track, TimeValue offset) {
    if (offset < 0) {
        LookupTrack(track);
        mtb::SetError(mtb::paramErr);
        return;
    }
    mtb::Change(track, [&](mtb::Track& t) {
        auto& edits = t.edits.edits;
        if (!edits.empty() && edits.front().mediaTime < 0) edits.erase(edits.begin());
        if (offset > 0) edits.insert(edits.begin(), mtb::Edit{offset, -1, mtb::kFixed1});
    });
}

TimeValue TrackTimeToMediaTime(TimeValue value, ::Track track) {
    TrackObject* t = LookupTrack(track);
    if (!t) return -1;
    return mtb::SaturateTime(t->track->MovieToMediaTime(value, t->movie->model->timeScale));
}

Fixed Long2Fix(int32_t value) { return mtb::Long2Fix(value); }
int32_t Fix2Long(Fixed value) { return mtb::Fix2Long(value); }

void SetIdentityMatrix(MatrixRecord* matrix) {
    if (matrix) *matrix = mtb::MatrixRecord{};
}

void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV) {
    if (!matrix) return;
    // Post-multiplying by a translation adds each row's third column
    // (2.30 fixed) times the deltas to its first two.
    auto add = [](Fixed& v, int64_t scale, Fixed d) {
        v = Fixed(std::clamp<int64_t>(int64_t(v) + (scale * d >> 30), INT32_MIN, INT32_MAX));
    };
    for (auto& row : matrix->m) {
        add(row[0], row[2], deltaH);
        add(row[1], row[2], deltaV);
    }
}

}  // extern "C"
