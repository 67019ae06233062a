// Movie objects and their handles: issuing, looking up and disposing, with
// the handles of a movie's tracks, user data and time base closed with it.
#include <algorithm>

#include "api/engine.h"
#include "playback/compositor.h"
#include "core/clock.h"
#include "core/fixed_math.h"
#include "movietoolbox/testing.h"

namespace mtb {
std::vector<::Movie>& OpenMovies() {
    static std::vector<::Movie> open;
    return open;
}

void MovieObject::UpdateBounds() {
    const TimeValue64 duration = model->Duration();
    if (segmentStart < 0) {
        timeBase.SetBounds(0, duration);
    } else {
        timeBase.SetBounds(segmentStart, segmentStart + segmentDuration);
    }
}

::Track MovieObject::HandleOf(const std::shared_ptr<Track>& track) {
    for (auto& [t, h] : trackHandles)
        if (t == track.get()) return h;
    auto obj = std::make_shared<TrackObject>();
    obj->movie = this;
    obj->track = track;
    const ::Track h = handles::Issue(handles::Kind::Track, obj);
    if (h) trackHandles.emplace_back(track.get(), h);
    return h;
}



MovieObject* LookupMovie(::Movie handle) {
    auto obj = handles::Find<MovieObject>(handle, handles::Kind::Movie);
    SetError(obj ? noErr : invalidMovie);
    return obj.get();  // the table keeps it alive until DisposeMovie
}

Rect NaturalBox(const Movie& movie) {
    int32_t w = 0, h = 0;
    for (const auto& t : movie.tracks) {
        w = std::max(w, Fix2Long(t->width));
        h = std::max(h, Fix2Long(t->height));
    }
    return Rect{0, 0, int16_t(std::min(h, 32767)), int16_t(std::min(w, 32767))};
}

::Movie AdoptMovie(std::unique_ptr<Movie> model, bool active) {
    auto obj = std::make_shared<MovieObject>();
    obj->model = model ? std::move(model) : std::make_unique<Movie>();
    obj->active = active;
    obj->box = NaturalBox(*obj->model);
    obj->volume = obj->model->preferredVolume;
    obj->timeBase.SetScale(obj->model->timeScale);
    obj->UpdateBounds();
    const TimeValue64 now = obj->model->currentTime;
    obj->timeBase.SetTime(now);
    const ::Movie h = handles::Issue(handles::Kind::Movie, obj);
    if (!h) {
        SetError(memFullErr);
        return 0;
    }
    obj->handle = h;
    OpenMovies().push_back(h);
    SetError(noErr);
    return h;
}

}  // namespace mtb

using namespace mtb;

extern "C" {

OSErr EnterMovies(void) {
    SetError(noErr);
    return noErr;
}

::Movie NewMovie(int32_t flags) { return AdoptMovie(nullptr, (flags & newMovieActive) != 0); }

void DisposeMovie(::Movie movie) {
    auto obj = handles::Close<MovieObject>(movie, handles::Kind::Movie);
    if (!obj) {
        SetError(invalidMovie);
        return;
    }
    for (auto& [t, h] : obj->trackHandles) handles::Close<TrackObject>(h, handles::Kind::Track);
    for (auto& [m, h] : obj->mediaHandles) handles::CloseObject(h, handles::Kind::Media);
    for (auto& [m, h] : obj->handlerHandles) handles::CloseObject(h, handles::Kind::MediaHandler);
    if (obj->userDataHandle) handles::Close<UserDataObject>(obj->userDataHandle, handles::Kind::UserData);
    if (obj->timeBaseHandle) handles::Close<TimeBaseObject>(obj->timeBaseHandle, handles::Kind::TimeBase);
    std::erase(OpenMovies(), movie);
    ForgetMovieDrawing(movie);  // its decoders hold the media and their files
    SetError(noErr);
}

void MTBUseManualClock(bool manual) { UseManualClock(manual); }
void MTBAdvanceManualClock(int64_t nanoseconds) { AdvanceManualClock(nanoseconds); }
bool MTBManualClockInUse(void) { return ManualClockInUse(); }
int32_t MTBOpenMovieCount(void) { return int32_t(OpenMovies().size()); }
int32_t MTBGetMoviePlayHints(uint32_t movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? m->playHints : 0;
}

}  // extern "C"
