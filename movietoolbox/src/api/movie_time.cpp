// Movie time, selection, segment, rate, volume and play state.
#include "api/engine.h"
#include "playback/compositor.h"
#include "core/fixed_math.h"
#include "sound/sound_playback.h"

using namespace mtb;

extern "C" {

TimeScale GetMovieTimeScale(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->model->timeScale : 0;
}

void SetMovieTimeScale(::Movie movie, TimeScale scale) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (scale <= 0) return SetError(paramErr);
    const TimeScale old = m->model->timeScale;
    if (old == scale) return;
    const TimeValue64 now = m->timeBase.Time();
    auto conv = [&](TimeValue64 v) { return ConvertTimeScale(v, old, scale); };
    for (auto& t : m->model->tracks)
        for (Edit& e : t->edits.edits) e.duration = conv(e.duration);
    mtb::Movie& mv = *m->model;
    mv.selectionTime = conv(mv.selectionTime);
    mv.selectionDuration = conv(mv.selectionDuration);
    mv.posterTime = conv(mv.posterTime);
    mv.previewTime = conv(mv.previewTime);
    mv.previewDuration = conv(mv.previewDuration);
    if (m->segmentStart >= 0) {
        m->segmentStart = conv(m->segmentStart);
        m->segmentDuration = conv(m->segmentDuration);
    }
    mv.timeScale = scale;
    m->timeBase.SetScale(scale);
    m->UpdateBounds();
    m->timeBase.SetTime(conv(now));
    m->MarkChanged();
}

TimeValue GetMovieDuration(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? SaturateTime(m->model->Duration()) : 0;
}

TimeValue GetMovieTime(::Movie movie, TimeRecord* now) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    const TimeValue64 t = m->timeBase.Time();
    if (now) *now = TimeRecord{t, m->model->timeScale, GetMovieTimeBase(movie)};
    SetError(noErr);
    return SaturateTime(t);
}

void SetMovieTimeValue(::Movie movie, TimeValue value) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    SyncMovieSound(*m);
    m->timeBase.SetTime(value);
    SyncMovieSound(*m);
    FlushMovieSound();
}

TimeValue GetMoviePosterTime(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? SaturateTime(m->model->posterTime) : 0;
}

void SetMoviePosterTime(::Movie movie, TimeValue value) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (m->model->posterTime != value) m->MarkChanged();
    m->model->posterTime = value;
}

void GetMovieSelection(::Movie movie, TimeValue* start, TimeValue* duration) {
    MovieObject* m = LookupMovie(movie);
    if (start) *start = m ? SaturateTime(m->model->selectionTime) : 0;
    if (duration) *duration = m ? SaturateTime(m->model->selectionDuration) : 0;
}

void SetMovieSelection(::Movie movie, TimeValue start, TimeValue duration) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    m->model->selectionTime = start;
    m->model->selectionDuration = duration;
}

void GetMovieActiveSegment(::Movie movie, TimeValue* start, TimeValue* duration) {
    MovieObject* m = LookupMovie(movie);
    const bool whole = !m || m->segmentStart < 0;
    if (start) *start = whole ? -1 : SaturateTime(m->segmentStart);
    if (duration) *duration = whole ? 0 : SaturateTime(m->segmentDuration);
}

void SetMovieActiveSegment(::Movie movie, TimeValue start, TimeValue duration) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (start < 0) {
        m->segmentStart = -1;
        m->segmentDuration = 0;
    } else {
        m->segmentStart = start;
        m->segmentDuration = duration < 0 ? 0 : duration;
    }
    m->UpdateBounds();
}

Fixed GetMovieRate(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->timeBase.Rate() : 0;
}

void SetMovieRate(::Movie movie, Fixed rate) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    SyncMovieSound(*m);
    m->UpdateBounds();
    m->timeBase.SetRate(rate);
    SyncMovieSound(*m);
    FlushMovieSound();
}

Fixed GetMoviePreferredRate(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->model->preferredRate : 0;
}

void SetMoviePreferredRate(::Movie movie, Fixed rate) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (m->model->preferredRate != rate) m->MarkChanged();
    m->model->preferredRate = rate;
}

ShortFixed GetMovieVolume(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->volume : 0;
}

void SetMovieVolume(::Movie movie, ShortFixed volume) {
    if (MovieObject* m = LookupMovie(movie)) m->volume = volume;
}

ShortFixed GetMoviePreferredVolume(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->model->preferredVolume : 0;
}

void SetMoviePreferredVolume(::Movie movie, ShortFixed volume) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (m->model->preferredVolume != volume) m->MarkChanged();
    m->model->preferredVolume = volume;
}

void StartMovie(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    SyncMovieSound(*m);
    m->active = true;
    m->UpdateBounds();
    // Starting at the end in the direction of play begins again from the other end.
    const Fixed rate = m->model->preferredRate;
    const TimeValue64 t = m->timeBase.Time();
    if (rate > 0 && t >= m->timeBase.stop()) m->timeBase.SetTime(m->timeBase.start());
    if (rate < 0 && t <= m->timeBase.start()) m->timeBase.SetTime(m->timeBase.stop());
    m->timeBase.SetRate(rate);
    SyncMovieSound(*m);
}

void StopMovie(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    SyncMovieSound(*m);
    m->timeBase.SetRate(0);
    SyncMovieSound(*m);
    FlushMovieSound();
}

void GoToBeginningOfMovie(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    m->UpdateBounds();
    m->timeBase.SetTime(m->timeBase.start());
}

void GoToEndOfMovie(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    m->UpdateBounds();
    m->timeBase.SetTime(m->timeBase.stop());
}

Boolean IsMovieDone(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m && m->timeBase.Done();
}

Boolean GetMovieActive(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m && m->active;
}

void SetMovieActive(::Movie movie, Boolean active) {
    if (MovieObject* m = LookupMovie(movie)) m->active = active != 0;
}

void MoviesTask(::Movie movie, int32_t) {
    if (movie) {
        if (MovieObject* m = LookupMovie(movie)) m->timeBase.Time(), SyncMovieSound(*m), DrawMovieIfNeeded(*m), FlushMovieSound();
        return;
    }
    for (::Movie h : std::vector<::Movie>(OpenMovies()))
        if (auto m = handles::Find<MovieObject>(h, handles::Kind::Movie); m && m->active)
            m->timeBase.Time(), SyncMovieSound(*m), DrawMovieIfNeeded(*m);
    FlushMovieSound();
    SetError(noErr);
}

OSErr UpdateMovie(::Movie movie) {
    if (LookupMovie(movie)) InvalidateMovie(movie);
    return GetMoviesError();
}

void GetMovieBox(::Movie movie, Rect* box) {
    MovieObject* m = LookupMovie(movie);
    if (box) *box = m ? m->box : Rect{0, 0, 0, 0};
}

void SetMovieBox(::Movie movie, const Rect* box) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (!box) return SetError(paramErr);
    m->box = *box;
    m->MarkChanged();
}

int32_t GetMovieLoadState(::Movie movie) {
    return LookupMovie(movie) ? kMovieLoadStateComplete : kMovieLoadStateError;
}

OSErr LoadMovieIntoRam(::Movie movie, TimeValue time, TimeValue duration, int32_t) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return invalidMovie;
    // Samples are read from their sources when used; the range only has to make sense.
    if (time < 0 || duration < 0) {
        SetError(paramErr);
        return paramErr;
    }
    return noErr;
}

Boolean HasMovieChanged(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m && m->changed;
}

void ClearMovieChanged(::Movie movie) {
    if (MovieObject* m = LookupMovie(movie)) m->changed = false;
}

void SetMoviePlayHints(::Movie movie, int32_t flags, int32_t flagsMask) {
    if (MovieObject* m = LookupMovie(movie)) m->playHints = (m->playHints & ~flagsMask) | (flags & flagsMask);
}

TimeBase GetMovieTimeBase(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    if (!m->timeBaseHandle) {
        auto obj = std::make_shared<TimeBaseObject>();
        obj->owner = m;
        m->timeBaseHandle = handles::Issue(handles::Kind::TimeBase, obj);
    }
    return m->timeBaseHandle;
}

int32_t GetTimeBaseFlags(TimeBase base) {
    auto obj = handles::Find<TimeBaseObject>(base, handles::Kind::TimeBase);
    SetError(obj ? noErr : paramErr);
    return obj ? obj->owner->timeBase.flags() : 0;
}

void SetTimeBaseFlags(TimeBase base, int32_t flags) {
    auto obj = handles::Find<TimeBaseObject>(base, handles::Kind::TimeBase);
    SetError(obj ? noErr : paramErr);
    if (obj) obj->owner->timeBase.SetFlags(flags);
}

void SetMovieProgressProc(::Movie movie, intptr_t, intptr_t) { LookupMovie(movie); }

}  // extern "C"
