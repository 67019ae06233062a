// The standard movie controller. Every action reaches the filter first; a
// true answer ends it. Editing works on the movie's selection and keeps the
// tracks and edit lists from before the last edit, so undo puts them back
// (and undoing again redoes).
#include "movietoolbox/movie_controller.h"

#include <algorithm>
#include <cstdlib>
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
    bool visible = true;
    int32_t flags = 0;
    bool barPlaced = false;  // a detached bar moved away from under the movie
    Rect barRect{0, 0, 0, 0};
    int16_t dragging = 0;  // 0 none, 1 the slider, 2 a selection
    TimeValue anchor = 0;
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

Rect BarOf(const Controller& c) {
    if (!c.attached && c.barPlaced) return c.barRect;
    const Rect& r = c.movieRect;
    return Rect{r.bottom, r.left, int16_t(r.bottom + kBarHeight), r.right};
}

bool Inside(const Rect& r, int h, int v) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; }

MTBControllerLayout LayoutOf(const Controller& c) {
    MTBControllerLayout l{};
    l.bar = BarOf(c);
    const Rect& b = l.bar;
    l.playButton = Rect{b.top, b.left, b.bottom, int16_t(std::min<int>(b.left + kBarHeight, b.right))};
    int16_t sliderRight = b.right;
    if (!(c.flags & mcFlagSuppressStepButtons) && b.right - b.left >= 4 * kBarHeight) {
        l.stepBack = Rect{b.top, int16_t(b.right - 2 * kBarHeight), b.bottom, int16_t(b.right - kBarHeight)};
        l.stepForward = Rect{b.top, int16_t(b.right - kBarHeight), b.bottom, b.right};
        sliderRight = l.stepBack.left;
    }
    l.slider = Rect{b.top, int16_t(l.playButton.right + 4), b.bottom, int16_t(std::max<int>(l.playButton.right + 4, sliderRight - 4))};
    l.thumbH = l.slider.left;
    return l;
}

// Slider positions and movie times, both ways (the ends are the movie's).
int SliderH(const Rect& s, TimeValue t, TimeValue duration) {
    const int w = s.right - s.left - 1;
    if (duration <= 0 || w <= 0) return s.left;
    return s.left + int(int64_t(std::clamp<TimeValue>(t, 0, duration)) * w / duration);
}
TimeValue SliderTime(const Rect& s, int h, TimeValue duration) {
    const int w = s.right - s.left - 1;
    if (w <= 0) return 0;
    return TimeValue(int64_t(std::clamp(h - s.left, 0, w)) * duration / w);
}

void Paint(int top, int left, int bottom, int right, uint32_t rgb) {
    const RGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101), uint16_t((rgb & 0xFF) * 0x101)};
    RGBForeColor(&c);
    const Rect r{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    PaintRect(&r);
}

// Bar colours: light grey ground, dark glyphs, a grey track with the
// selection in blue and a black thumb.
constexpr uint32_t kBarGround = 0xD0D0D0, kGlyph = 0x202020, kTrack = 0x808080, kSelection = 0x3060C0, kThumb = 0x000000;

// A triangle pointing left or right, one row at a time, centred in r.
void Triangle(const Rect& r, bool right) {
    const int cy = (r.top + r.bottom) / 2, cx = (r.left + r.right) / 2;
    for (int dy = -5; dy <= 5; ++dy) {
        const int len = 6 - std::abs(dy);
        if (right) Paint(cy + dy, cx - 3, cy + dy + 1, cx - 3 + len, kGlyph);
        else Paint(cy + dy, cx + 3 - len, cy + dy + 1, cx + 3, kGlyph);
    }
}

void DrawBar(Controller& c) {
    const MTBControllerLayout l = LayoutOf(c);
    const Rect& b = l.bar;
    Paint(b.top, b.left, b.bottom, b.right, kBarGround);
    MovieObject* m = MovieOf(c);
    const bool playing = m && GetMovieRate(c.movie) != 0;
    const Rect& p = l.playButton;
    if (playing) {
        const int cy = (p.top + p.bottom) / 2, cx = (p.left + p.right) / 2;
        Paint(cy - 5, cx - 4, cy + 6, cx - 1, kGlyph);
        Paint(cy - 5, cx + 1, cy + 6, cx + 4, kGlyph);
    } else {
        Triangle(p, true);
    }
    if (l.stepBack.right > l.stepBack.left) {
        Triangle(l.stepBack, false);
        Triangle(l.stepForward, true);
        Paint(l.stepBack.top + 3, l.stepBack.left + 2, l.stepBack.bottom - 3, l.stepBack.left + 4, kGlyph);
        Paint(l.stepForward.top + 3, l.stepForward.right - 4, l.stepForward.bottom - 3, l.stepForward.right - 2, kGlyph);
    }
    const Rect& s = l.slider;
    const int cy = (s.top + s.bottom) / 2;
    Paint(cy - 2, s.left, cy + 2, s.right, kTrack);
    if (!m) return;
    const TimeValue duration = GetMovieDuration(c.movie);
    TimeValue selStart = 0, selLength = 0;
    GetMovieSelection(c.movie, &selStart, &selLength);
    if (selLength > 0)
        Paint(cy - 2, SliderH(s, selStart, duration), cy + 2, SliderH(s, selStart + selLength, duration) + 1, kSelection);
    const int th = SliderH(s, GetMovieTime(c.movie, nullptr), duration);
    Paint(s.top + 2, th - 1, s.bottom - 2, th + 2, kThumb);
}

// The filter's view of a mouse or key event; true when it took the event.
bool FilterEvent(MovieController mc, int16_t action, uint16_t what, uint32_t message, int h, int v, int32_t modifiers) {
    MCEventRecord e{what, message, 0, int16_t(v), int16_t(h), uint16_t(modifiers)};
    Controller* c = Find(mc);
    return c && c->filter && c->filter(mc, action, &e, c->refCon);
}

void GoTo(MovieController mc, TimeValue t, TimeScale scale) {
    TimeRecord r{};
    r.value = t;
    r.scale = scale;
    MCDoAction(mc, mcActionGoToTime, &r);
}

void Select(MovieController mc, TimeValue a, TimeValue b, TimeScale scale) {
    TimeRecord r{};
    r.scale = scale;
    r.value = std::min(a, b);
    MCDoAction(mc, mcActionSetSelectionBegin, &r);
    r.value = std::max(a, b) - std::min(a, b);
    MCDoAction(mc, mcActionSetSelectionDuration, &r);
}

void TogglePlay(MovieController mc, Controller& c) {
    const Fixed preferred = GetMoviePreferredRate(c.movie) ? GetMoviePreferredRate(c.movie) : kFixed1;
    const Fixed rate = GetMovieRate(c.movie) != 0 ? 0 : preferred;
    MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(rate)));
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
    case mcActionSetFlags: c->flags = int32_t(reinterpret_cast<intptr_t>(params)); return noErr;
    case mcActionGetFlags:
        if (!params) return paramErr;
        *static_cast<int32_t*>(params) = c->flags;
        return noErr;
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
            // Playing from the end starts again at the beginning (of the selection when playing it).
            if (IsMovieDone(c->movie)) GoToBeginningOfMovie(c->movie);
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
    *bounds = c->attached ? Rect{r.top, r.left, int16_t(r.bottom + kBarHeight), r.right} : BarOf(*c);
    return noErr;
}

ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (!bounds || bounds->bottom < bounds->top || bounds->right < bounds->left) return paramErr;
    if (c->attached) {
        c->movieRect = Rect{bounds->top, bounds->left, int16_t(std::max<int>(bounds->top, bounds->bottom - kBarHeight)), bounds->right};
        c->barPlaced = false;
    } else {
        c->barRect = *bounds;
        c->barPlaced = true;
    }
    return noErr;
}

ComponentResult MCSetVisible(MovieController mc, Boolean visible) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    c->visible = visible != 0;
    if (!c->visible) c->dragging = 0;
    return noErr;
}

ComponentResult MCGetVisible(MovieController mc) {
    Controller* c = Find(mc);
    return c ? ComponentResult(c->visible) : kBadController;
}

ComponentResult MCDraw(MovieController mc, CGrafPtr port) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (c->filter && c->filter(mc, mcActionDraw, reinterpret_cast<void*>(intptr_t(port)), c->refCon)) return noErr;
    c = Find(mc);
    if (!c || !c->visible) return noErr;
    CGrafPtr savedPort = 0;
    GDHandle savedDevice = 0;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(port, 0);
    RGBColor savedFore{};
    GetForeColor(&savedFore);
    DrawBar(*c);
    RGBForeColor(&savedFore);
    SetGWorld(savedPort, savedDevice);
    return noErr;
}

ComponentResult MCKey(MovieController mc, int8_t key, int32_t modifiers) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    if (FilterEvent(mc, mcActionKey, 3, uint8_t(key), 0, 0, modifiers)) return 1;
    c = Find(mc);
    if (!c || !c->keysEnabled || !MovieOf(*c)) return 0;
    switch (key) {
    case kSpaceCharCode: TogglePlay(mc, *c); return 1;
    case kLeftArrowCharCode: MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(intptr_t(-1))); return 1;
    case kRightArrowCharCode: MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(intptr_t(1))); return 1;
    default: return 0;
    }
}

ComponentResult MTBControllerMouse(MovieController mc, int16_t phase, int16_t h, int16_t v, int32_t modifiers) {
    Controller* c = Find(mc);
    if (!c) return kBadController;
    const MTBControllerLayout l = LayoutOf(*c);
    if (phase == mtbMouseDown) {
        c->dragging = 0;
        if (!c->visible || !Inside(l.bar, h, v)) return 0;
        if (FilterEvent(mc, mcActionMouseDown, 1, 0, h, v, modifiers)) return 1;
        c = Find(mc);
        if (!c || !MovieOf(*c)) return 1;
        const TimeScale scale = GetMovieTimeScale(c->movie);
        const TimeValue duration = GetMovieDuration(c->movie);
        if (Inside(l.playButton, h, v)) TogglePlay(mc, *c);
        else if (Inside(l.stepBack, h, v)) MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(intptr_t(-1)));
        else if (Inside(l.stepForward, h, v)) MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(intptr_t(1)));
        else if (h >= l.slider.left - 2 && h < l.slider.right + 2) {
            const TimeValue t = SliderTime(l.slider, h, duration);
            if ((modifiers & shiftKey) && c->editing) {
                c->anchor = GetMovieTime(c->movie, nullptr);
                c->dragging = 2;
                Select(mc, c->anchor, t, scale);
            } else {
                c->dragging = 1;
                GoTo(mc, t, scale);
            }
        }
        return 1;
    }
    if (!c->dragging) return 0;
    MovieObject* m = MovieOf(*c);
    const int16_t dragging = c->dragging;
    if (phase == mtbMouseUp) c->dragging = 0;
    if (!m) return 1;
    const TimeScale scale = GetMovieTimeScale(c->movie);
    const TimeValue t = SliderTime(l.slider, h, GetMovieDuration(c->movie));
    if (dragging == 2) Select(mc, c->anchor, t, scale);
    else GoTo(mc, t, scale);
    return 1;
}

Boolean MTBGetControllerLayout(MovieController mc, MTBControllerLayout* layout) {
    Controller* c = Find(mc);
    if (!c || !layout) return false;
    *layout = LayoutOf(*c);
    if (MovieOf(*c)) layout->thumbH = int16_t(SliderH(layout->slider, GetMovieTime(c->movie, nullptr), GetMovieDuration(c->movie)));
    return true;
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
    case mcActionGetFlags:
    case mcActionMouseDown:
    case mcActionKey:
    case mcActionShowStatusString: return true;
    default: return false;  // values (steps, rates, flags) or nothing
    }
}

const char* MTBControllerStatusString(MovieController mc) {
    Controller* c = Find(mc);
    return c ? c->status.c_str() : "";
}

}  // extern "C"
