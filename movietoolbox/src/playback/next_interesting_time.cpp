// GetMovieNextInterestingTime: the nearest edge (sample start, sync sample,
// edit start) of the chosen tracks from a time, forward for rates >= 0 and
// backward for negative rates, in exact movie-time arithmetic.
#include <algorithm>
#include <optional>

#include "api/engine.h"
#include "core/fixed_math.h"
#include "movietoolbox/tracks.h"

using namespace mtb;

namespace {

struct Found {
    TimeValue64 time;
    TimeValue64 duration;
};

// A sample edge of one edit: media time d shows from movie time
// s + ceil((d - mt) x movieScale x 65536 / (mediaScale x rate)).
struct EditMap {
    TimeValue64 start, end, mediaTime;
    Fixed rate;
    TimeScale movieScale, mediaScale;

    TimeValue64 MovieTimeOf(TimeValue64 d) const {
        if (d <= mediaTime) return start;
        const __int128 num = __int128(d - mediaTime) * movieScale * kFixed1;
        const __int128 den = __int128(mediaScale) * rate;
        return start + TimeValue64((num + den - 1) / den);
    }
    TimeValue64 MediaTimeOf(TimeValue64 t) const {
        const __int128 num = __int128(t - start) * mediaScale * rate;
        return mediaTime + TimeValue64(num / (__int128(movieScale) * kFixed1));
    }
};

// Sample numbers that count as edges: every sample, or sync samples only.
uint32_t NextEdgeSample(const SampleTable& st, uint32_t n, bool syncOnly) {
    if (n > st.sampleCount()) return 0;
    if (!syncOnly || !st.hasSyncTable) return n;
    auto it = std::lower_bound(st.syncSamples.begin(), st.syncSamples.end(), n);
    return it == st.syncSamples.end() ? 0 : *it;
}
uint32_t PrevEdgeSample(const SampleTable& st, uint32_t n, bool syncOnly) {
    if (n < 1) return 0;
    if (!syncOnly || !st.hasSyncTable) return n;
    auto it = std::upper_bound(st.syncSamples.begin(), st.syncSamples.end(), n);
    return it == st.syncSamples.begin() ? 0 : *(it - 1);
}

TimeValue64 SampleStart(const SampleTable& st, uint32_t n) {
    SampleInfo info;
    return st.Info(n, &info) ? info.decodeTime : -1;
}

// The edge of one track nearest `t` in the direction asked.
std::optional<Found> TrackEdge(const mtb::Track& track, TimeScale movieScale, int16_t flags, TimeValue64 t, bool forward) {
    const bool edgeOK = flags & nextTimeEdgeOK;
    const bool samples = flags & (nextTimeMediaSample | nextTimeStep | nextTimeSyncSample);
    const bool syncOnly = (flags & nextTimeSyncSample) && !(flags & (nextTimeMediaSample | nextTimeStep));
    const bool edits = flags & (nextTimeMediaEdit | nextTimeTrackEdit);
    auto acceptable = [&](TimeValue64 c) { return forward ? (c > t || (edgeOK && c == t)) : (c < t || (edgeOK && c == t)); };
    std::optional<Found> best;
    auto offer = [&](TimeValue64 c, TimeValue64 duration) {
        if (!acceptable(c)) return;
        if (!best || (forward ? c < best->time : c > best->time) || (c == best->time && duration < best->duration))
            best = Found{c, duration};
    };
    const mtb::Media* media = track.media.get();
    TimeValue64 s = 0;
    for (const Edit& e : track.edits.edits) {
        const TimeValue64 end = s + e.duration;
        const bool empty = e.mediaTime < 0 || !media || !media->valid;
        if (e.duration > 0 && ((flags & nextTimeTrackEdit) || (edits && !empty) || (samples && !empty)))
            offer(s, e.duration);
        if (samples && !empty && e.rate > 0 && e.duration > 0 && (forward ? end > t : s <= t)) {
            const EditMap map{s, end, e.mediaTime, e.rate, movieScale, media->timeScale};
            const SampleTable& st = media->samples;
            auto sampleEdge = [&](uint32_t n) {
                if (!n) return;
                const TimeValue64 c = map.MovieTimeOf(SampleStart(st, n));
                if (c < s || c >= end) return;
                SampleInfo info;
                st.Info(n, &info);
                const TimeValue64 sampleEnd = std::min(end, map.MovieTimeOf(info.decodeTime + info.duration));
                offer(c, std::max<TimeValue64>(sampleEnd - c, 0));
            };
            if (forward) {
                const TimeValue64 lo = std::max(t, s);
                uint32_t n = st.SampleAtTime(map.MediaTimeOf(lo));
                if (n && map.MovieTimeOf(SampleStart(st, n)) < lo) ++n;  // started before: the next one
                n = NextEdgeSample(st, n, syncOnly);
                sampleEdge(n);
                if (n && !acceptable(map.MovieTimeOf(SampleStart(st, n)))) sampleEdge(NextEdgeSample(st, n + 1, syncOnly));
            } else {
                const TimeValue64 hi = std::min(t, end - 1);
                uint32_t n = PrevEdgeSample(st, st.SampleAtTime(map.MediaTimeOf(hi)), syncOnly);
                sampleEdge(n);
                if (n && !acceptable(map.MovieTimeOf(SampleStart(st, n)))) sampleEdge(PrevEdgeSample(st, n - 1, syncOnly));
            }
        }
        s = end;
    }
    return best;
}

}  // namespace

extern "C" void GetMovieNextInterestingTime(::Movie movie, int16_t flags, int16_t numMediaTypes,
                                            const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                            TimeValue* interestingTime, TimeValue* interestingDuration) {
    MovieObject* m = LookupMovie(movie);
    if (interestingTime) *interestingTime = -1;
    if (interestingDuration) *interestingDuration = 0;
    if (!m) return;
    const bool forward = rate >= 0;
    std::optional<Found> best;
    for (const auto& t : m->model->tracks) {
        if (!(t->flags & kTrackEnabled)) continue;
        if (numMediaTypes > 0 && whichMediaTypes) {
            const OSType type = t->media ? t->media->handlerType : 0;
            if (std::find(whichMediaTypes, whichMediaTypes + numMediaTypes, type) == whichMediaTypes + numMediaTypes)
                continue;
        }
        if (auto f = TrackEdge(*t, m->model->timeScale, flags, time, forward))
            if (!best || (forward ? f->time < best->time : f->time > best->time)) best = f;
    }
    if (best && !(flags & nextTimeIgnoreActiveSegment) && m->segmentStart >= 0 &&
        (best->time < m->segmentStart || best->time > m->segmentStart + m->segmentDuration))
        best.reset();
    if (!best) return;
    if (interestingTime) *interestingTime = SaturateTime(best->time);
    if (interestingDuration) *interestingDuration = SaturateTime(best->duration);
}

extern "C" void GetTrackNextInterestingTime(::Track track, int16_t flags, TimeValue time, Fixed rate,
                                            TimeValue* interestingTime, TimeValue* interestingDuration) {
    if (interestingTime) *interestingTime = -1;
    if (interestingDuration) *interestingDuration = 0;
    auto t = handles::Find<TrackObject>(track, handles::Kind::Track);
    SetError(t && t->movie ? noErr : invalidTrack);
    if (!t || !t->movie) return;
    const auto f = TrackEdge(*t->track, t->movie->model->timeScale, flags, time, rate >= 0);
    if (!f) return;
    if (interestingTime) *interestingTime = SaturateTime(f->time);
    if (interestingDuration) *interestingDuration = SaturateTime(f->duration);
}
