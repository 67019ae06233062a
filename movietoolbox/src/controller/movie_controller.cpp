// The standard movie controller. Every action reaches the filter first; a
// true answer ends it. Editing works on the movie's selection and keeps the
// tracks and edit lists from before the last edit, so undo puts them back
// (and undoing again redoes).
#include "movietoolbox/movie_controller.h"

#include <map>
#include <memory>
#include <string>

#include "api/engine.h"
#include "core/fixed_math.h"

namespace mtb {
namespace {

constexpr int16_t kBarHeight = 16;
constexpr ComponentResult kBadController = ComponentResult(0x80008001);  // badComponentInstance

struct EditSnapshot {
    std::vector<std::shared_ptr<Track>> tracks;
    std::vector<EditList> edits;
    TimeValue64 selectionTime = 0, selectionDuration = 0;
};

struct Controller {
    ::Movie movie = 0;
    Rect movieRect{0, 0, 0, 0};
    bool attached = true;
    bool keysEnabled = true, playSelection = false, playEveryFrame = false, editing = false;
    MCActionFilterWithRefConProcPtr filter = nullptr;
    int64_t refCon = 0;
    std::string status;
    std::unique_ptr<EditSnapshot> undo;
};

std::map<MovieController, std::unique_ptr<Controller>>& Controllers() {
    static auto* table = new std::map<MovieController, std::unique_ptr<Controller>>;
    return *table;
}
MovieController gNext = 0x6D630001;  // never reused

Controller* Find(MovieController mc) {
    auto it = Controllers().find(mc);
    return it == Controllers().end() ? nullptr : it->second.get();
}

EditSnapshot Snapshot(const Movie& m) {
    EditSnapshot s;
    s.tracks = m.tracks;
    for (const auto& t : m.tracks) s.edits.push_back(t->edits);
    s.selectionTime = m.selectionTime;
    s.selectionDuration = m.selectionDuration;
    return s;
}

void Restore(Movie& m, const EditSnapshot& s) {
    m.tracks = s.tracks;
    for (size_t i = 0; i < s.tracks.size(); ++i) s.tracks[i]->edits = s.edits[i];
    m.selectionTime = s.selectionTime;
    m.selectionDuration = s.selectionDuration;
}

TimeScale MediaScale(const Track& t) { return t.media ? t.media->timeScale : 600; }

// The selection as a movie of its own: new tracks over the same media.
std::unique_ptr<Movie> CopySelection(const Movie& m) {
    auto copy = std::make_unique<Movie>();
    copy->timeScale = m.timeScale;
    copy->preferredRate = m.preferredRate;
    copy->preferredVolume = m.preferredVolume;
    copy->matrix = m.matrix;
    copy->source = m.source;
    for (const auto& t : m.tracks) {
        auto nt = std::make_shared<Track>(*t);
        nt->id = copy->nextTrackId++;
        nt->references.clear();
        nt->edits = SliceSegment(t->edits, m.selectionTime, m.selectionDuration, m.timeScale, MediaScale(*t));
        copy->tracks.push_back(nt);
    }
    return copy;
}

void DeleteSelection(Movie& m) {
    for (const auto& t : m.tracks)
        t->edits = DeleteSegment(t->edits, m.selectionTime, m.selectionDuration, m.timeScale, MediaScale(*t));
    m.selectionDuration = 0;
}

// `edits` with `insert` placed at track time `at` (an empty edit fills a gap).
EditList InsertAt(const EditList& edits, const EditList& insert, TimeValue64 at, TimeScale movieScale,
                  TimeScale mediaScale) {
    const TimeValue64 total = edits.Duration();
    EditList out = SliceSegment(edits, 0, std::min(at, total), movieScale, mediaScale);
    if (at > total) out.edits.push_back({at - total, -1, kFixed1});
    out.edits.insert(out.edits.end(), insert.edits.begin(), insert.edits.end());
    if (at < total) {
        const EditList rest = SliceSegment(edits, at, total - at, movieScale, mediaScale);
        out.edits.insert(out.edits.end(), rest.edits.begin(), rest.edits.end());
    }
    return out;
}

// The movie behind a controller; nullptr without one.
MovieObject* MovieOf(Controller& c) {
    MovieObject* m = c.movie ? LookupMovie(c.movie) : nullptr;
    return m && m->model ? m : nullptr;
}

void Edited(MovieObject& m) {
    m.MarkChanged();
    m.UpdateBounds();
}

}  // namespace
}  // namespace mtb

using namespace mtb;

extern "C" {

MovieController NewMovieController(::Movie movie, const Rect* movieRect, int32_t flags) {
    if (!LookupMovie(movie)) return 0;
    auto c = std::make_unique<Controller>();
    c->movie = movie;
    if (movieRect) c->movieRect = *movieRect;
    else GetMovieBox(movie, &c->movieRect);
    const MovieController mc = gNext++;
    Controllers()[mc] = std::move(c);
    return mc;
}

void DisposeMovieController(MovieController mc) { Controllers().erase(mc); }

ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConProcPtr filter, int64_t refCon) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    c->filter = filter;
    c->refCon = refCon;
    return noErr;
}

ComponentResult MCDoAction(MovieController mc, int16_t action, void* params) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (c->filter && c->filter(mc, action, params, c->refCon)) return noErr;
    c = Find(mc);  // the filter may have disposed of it
    if (!c) return noErr;
    MovieObject* m = MovieOf(*c);
    auto flag = [&](bool& f) { f = reinterpret_cast<intptr_t>(params) != 0; };
    auto get = [&](bool f) -> ComponentResult {
        if (!params) return paramErr;
        *static_cast<Boolean*>(params) = f;
        return noErr;
    };
    auto movieTime = [&](const void* p) {
        const TimeRecord* r = static_cast<const TimeRecord*>(p);
        return r->scale > 0 ? ConvertTimeScale(r->value, r->scale, m->model->timeScale) : r->value;
    };
    switch (action) {
    case mcActionIdle:
        if (m) MoviesTask(c->movie, 0);
        return noErr;
    case mcActionDraw: return noErr;
    case mcActionSetKeysEnabled: flag(c->keysEnabled); return noErr;
    case mcActionGetKeysEnabled: return get(c->keysEnabled);
    case mcActionSetPlayEveryFrame: flag(c->playEveryFrame); return noErr;
    case mcActionGetPlayEveryFrame: return get(c->playEveryFrame);
    case mcActionSetPlaySelection:
        flag(c->playSelection);
        if (m) {
            if (c->playSelection && m->model->selectionDuration > 0)
                SetMovieActiveSegment(c->movie, TimeValue(m->model->selectionTime), TimeValue(m->model->selectionDuration));
            else SetMovieActiveSegment(c->movie, -1, 0);
        }
        return noErr;
    case mcActionGetPlaySelection: return get(c->playSelection);
    case mcActionSetLooping: {
        if (!m) return noErr;
        const int32_t f = GetTimeBaseFlags(GetMovieTimeBase(c->movie));
        SetTimeBaseFlags(GetMovieTimeBase(c->movie), params ? f | TimeBaseState::kLoop : f & ~TimeBaseState::kLoop);
        return noErr;
    }
    case mcActionGetLooping:
        return get(m && (GetTimeBaseFlags(GetMovieTimeBase(c->movie)) & TimeBaseState::kLoop));
    case mcActionPlay: {
        if (!m) return noErr;
        const Fixed rate = Fixed(reinterpret_cast<intptr_t>(params));
        if (rate != 0) {
            StartMovie(c->movie);
            SetMovieRate(c->movie, rate);
        } else {
            StopMovie(c->movie);
        }
        return noErr;
    }
    case mcActionGoToTime:
        if (!m || !params) return paramErr;
        SetMovieTimeValue(c->movie, TimeValue(movieTime(params)));
        return noErr;
    case mcActionStep: {
        if (!m) return noErr;
        // n frames of the visual media, forwards or backwards, stopped.
        int32_t n = int32_t(reinterpret_cast<intptr_t>(params));
        StopMovie(c->movie);
        TimeValue t = GetMovieTime(c->movie, nullptr);
        const OSType visual[] = {FourCC("vide"), FourCC("mjpa")};  // video media
        for (; n != 0; n += n > 0 ? -1 : 1) {
            TimeValue next = -1;
            GetMovieNextInterestingTime(c->movie, nextTimeStep, 1, visual, t, n > 0 ? kFixed1 : -kFixed1, &next, nullptr);
            if (next < 0) break;
            t = next;
        }
        SetMovieTimeValue(c->movie, t);
        return noErr;
    }
    case mcActionSetSelectionBegin:
        if (!m || !params) return paramErr;
        m->model->selectionTime = movieTime(params);
        return noErr;
    case mcActionSetSelectionDuration:
        if (!m || !params) return paramErr;
        m->model->selectionDuration = std::max<TimeValue64>(0, movieTime(params));
        return noErr;
    case mcActionShowStatusString: {
        const auto* r = static_cast<const QTStatusStringRecord*>(params);
        c->status = r && r->statusString ? r->statusString : "";
        return noErr;
    }
    default: return noErr;  // other actions have nothing to do here
    }
}

::Movie MCGetIndMovie(MovieController mc, int16_t index) {
    Controller* c = Find(mc);
    return c && index == 0 ? c->movie : 0;
}

ComponentResult MCIsControllerAttached(MovieController mc) {
    Controller* c = Find(mc);
    return c ? ComponentResult(c->attached) : kBadController;
}

ComponentResult MCSetControllerAttached(MovieController mc, Boolean attach) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    c->attached = attach != 0;
    return noErr;
}

ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (!bounds) return paramErr;
    // Attached: the movie with the bar below it; detached: the bar alone.
    const Rect& r = c->movieRect;
    *bounds = c->attached ? Rect{r.top, r.left, int16_t(r.bottom + kBarHeight), r.right}
                          : Rect{r.bottom, r.left, int16_t(r.bottom + kBarHeight), r.right};
    return noErr;
}

ComponentResult MCMovieChanged(MovieController mc, ::Movie movie) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (movie != c->movie) return paramErr;
    return noErr;
}

ComponentResult MCIdle(MovieController mc) { return MCDoAction(mc, mcActionIdle, nullptr); }

ComponentResult MCEnableEditing(MovieController mc, Boolean enabled) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    c->editing = enabled != 0;
    return noErr;
}

ComponentResult MCIsEditingEnabled(MovieController mc) {
    Controller* c = Find(mc);
    return c ? ComponentResult(c->editing) : 0;
}

::Movie MCCopy(MovieController mc) {
    Controller* c = Find(mc);
    MovieObject* m = c ? MovieOf(*c) : nullptr;
    if (!m || m->model->selectionDuration <= 0) return 0;
    return AdoptMovie(CopySelection(*m->model), false);
}

::Movie MCCut(MovieController mc) {
    Controller* c = Find(mc);
    MovieObject* m = c ? MovieOf(*c) : nullptr;
    if (!m || !c->editing || m->model->selectionDuration <= 0) return 0;
    const ::Movie copy = AdoptMovie(CopySelection(*m->model), false);
    c->undo = std::make_unique<EditSnapshot>(Snapshot(*m->model));
    DeleteSelection(*m->model);
    Edited(*m);
    return copy;
}

ComponentResult MCClear(MovieController mc) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    MovieObject* m = MovieOf(*c);
    if (!m) return invalidMovie;
    if (!c->editing) return editingNotAllowed;
    c->undo = std::make_unique<EditSnapshot>(Snapshot(*m->model));
    DeleteSelection(*m->model);
    Edited(*m);
    return noErr;
}

ComponentResult MCPaste(MovieController mc, ::Movie source) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    MovieObject* m = MovieOf(*c);
    if (!m) return invalidMovie;
    if (!c->editing) return editingNotAllowed;
    MovieObject* src = LookupMovie(source);
    if (!src || !src->model || src == m) return invalidMovie;
    mtb::Movie& dst = *m->model;
    c->undo = std::make_unique<EditSnapshot>(Snapshot(dst));
    if (dst.selectionDuration > 0) DeleteSelection(dst);
    const TimeValue64 at = dst.selectionTime;
    const TimeValue64 length = ConvertTimeScale(src->model->Duration(), src->model->timeScale, dst.timeScale);
    std::vector<bool> used(dst.tracks.size(), false);
    for (const auto& st : src->model->tracks) {
        if (!st->media) continue;
        EditList insert = st->edits;
        for (Edit& e : insert.edits) e.duration = ConvertTimeScale(e.duration, src->model->timeScale, dst.timeScale);
        // Into the first unused track playing the same media, else a new one.
        size_t i = 0;
        while (i < dst.tracks.size() && (used[i] || dst.tracks[i]->media != st->media)) ++i;
        if (i == dst.tracks.size()) {
            auto nt = std::make_shared<mtb::Track>(*st);
            nt->id = dst.nextTrackId++;
            nt->references.clear();
            nt->edits = EditList{};
            dst.tracks.push_back(nt);
            used.push_back(false);
        }
        used[i] = true;
        dst.tracks[i]->edits = InsertAt(dst.tracks[i]->edits, insert, at, dst.timeScale, MediaScale(*dst.tracks[i]));
    }
    // Tracks the source lacks keep their place after the pasted part.
    for (size_t i = 0; i < dst.tracks.size(); ++i)
        if (!used[i] && at < dst.tracks[i]->edits.Duration())
            dst.tracks[i]->edits = InsertAt(dst.tracks[i]->edits, EditList{{{length, -1, kFixed1}}}, at, dst.timeScale,
                                            MediaScale(*dst.tracks[i]));
    dst.selectionTime = at;
    dst.selectionDuration = length;
    Edited(*m);
    return noErr;
}

ComponentResult MCUndo(MovieController mc) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    MovieObject* m = MovieOf(*c);
    if (!m) return invalidMovie;
    if (!c->editing) return editingNotAllowed;
    if (!c->undo) return noErr;
    EditSnapshot now = Snapshot(*m->model);
    Restore(*m->model, *c->undo);
    *c->undo = std::move(now);
    Edited(*m);
    return noErr;
}

Boolean MTBActionTakesPointer(int16_t action) {
    switch (action) {
    case mcActionGoToTime:
    case mcActionSetSelectionBegin:
    case mcActionSetSelectionDuration:
    case mcActionGetKeysEnabled:
    case mcActionGetPlaySelection:
    case mcActionGetPlayEveryFrame:
    case mcActionGetLooping:
    case mcActionShowStatusString: return true;
    default: return false;  // values (steps, rates, flags) or nothing
    }
}

const char* MTBControllerStatusString(MovieController mc) {
    Controller* c = Find(mc);
    return c ? c->status.c_str() : "";
}

}  // extern "C"
