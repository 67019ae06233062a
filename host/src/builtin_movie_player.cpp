// MoviePlayer: a control that shows one host Movie with the engine's
// standard controller; assigning a movie makes the controller over it.
// Embedded in a Window, the player draws the movie's current frame and the
// controller's bar into the window's surface whenever either changes (from
// the host loop's idle time), and takes the window's mouse input over the
// bar and its keys while it has the focus. Controller coordinates are the
// window's, so the controller's bounds say where the player is.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "builtin_classes.h"
#include "builtin_desktop.h"
#include "builtin_movie.h"
#include "movietoolbox/movie_controller.h"
#include "movietoolbox/movie_drawing.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"

namespace rbhost {
namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

constexpr int16_t kBar = 16;  // the standard controller's bar height

struct PlayerState;
std::set<PlayerState*>& LivePlayers() {
    static auto* live = new std::set<PlayerState*>;
    return *live;
}
// Which player of a window has the keyboard focus.
std::map<uint32_t, PlayerState*>& Focus() {
    static auto* focus = new std::map<uint32_t, PlayerState*>;
    return *focus;
}

using Shown = std::tuple<TimeValue, bool, TimeValue, TimeValue, int32_t, int32_t, uint64_t, uint64_t>;

uint64_t Packed(const Rect& r) {
    return uint64_t(uint16_t(r.top)) << 48 | uint64_t(uint16_t(r.left)) << 32 | uint64_t(uint16_t(r.bottom)) << 16 |
           uint16_t(r.right);
}

struct PlayerState : BuiltinState {
    Value movie;  // keeps the host movie alive while shown
    uint32_t engineMovie = 0;
    uint32_t controller = 0;
    Value window;  // the Window the player is embedded in (nil: none)
    uint32_t hwnd = 0;
    int32_t left = 0, top = 0;
    bool controllerVisible = true, hasStep = true;
    GWorldPtr frame = 0;  // the movie draws here, in its box's coordinates
    Rect frameBox{0, 0, 0, 0};
    bool framed = false;  // the frame's world was made for frameBox (none for an empty box)
    bool shownValid = false;
    Shown shown{};
    bool tracking = false;  // the mouse went down on this player

    PlayerState() { LivePlayers().insert(this); }
    ~PlayerState() override {
        LivePlayers().erase(this);
        Unfocus();
        Drop();
    }
    void Unfocus() {
        auto it = Focus().find(hwnd);
        if (it != Focus().end() && it->second == this) Focus().erase(it);
    }
    void Drop() {
        if (controller) DisposeMovieController(controller);
        controller = 0;
        if (engineMovie) SetMovieGWorld(engineMovie, 0, 0);
        engineMovie = 0;
        if (frame) DisposeGWorld(frame);
        frame = 0;
        frameBox = Rect{0, 0, 0, 0};
        framed = false;
        shownValid = false;
    }
    bool Embedded() const { return hwnd && desktop::IsWindow(hwnd); }
};

PlayerState* StateOf(const Value& self) { return BuiltinOf<PlayerState>(self.object()); }

Rect MovieBox(const PlayerState& st) {
    Rect box{0, 0, 0, 0};
    if (st.engineMovie) GetMovieBox(st.engineMovie, &box);
    return box;
}

// The controller's place follows the player's (movie at left/top, bar below).
void Place(PlayerState& st) {
    if (!st.controller) return;
    const Rect box = MovieBox(st);
    const int16_t w = int16_t(box.right - box.left), h = int16_t(box.bottom - box.top);
    const Rect bounds{int16_t(st.top), int16_t(st.left), int16_t(st.top + h + kBar), int16_t(st.left + w)};
    const bool attached = MCIsControllerAttached(st.controller) == 1;
    if (!attached) MCSetControllerAttached(st.controller, true);
    MCSetControllerBoundsRect(st.controller, &bounds);
    if (!attached) MCSetControllerAttached(st.controller, false);
    MCSetVisible(st.controller, st.controllerVisible);
    MCDoAction(st.controller, mcActionSetFlags, reinterpret_cast<void*>(intptr_t(st.hasStep ? 0 : mcFlagSuppressStepButtons)));
    st.shownValid = false;
}

// Copies a 32-bit graphics world (A,R,G,B, top-down) into the DC at x, y.
void Blit(GWorldPtr world, uint32_t dc, int32_t x, int32_t y) {
    PixMapHandle pm = GetGWorldPixMap(world);
    Rect b{};
    GetPixBounds(pm, &b);
    const int w = b.right - b.left, h = b.bottom - b.top;
    if (w <= 0 || h <= 0) return;
    const uint8_t* base = GetPixBaseAddr(pm);
    const int32_t rowBytes = GetPixRowBytes(pm);
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const uint8_t* s = base + size_t(r) * rowBytes + size_t(c) * 4;
            uint8_t* d = bgra.data() + (size_t(r) * w + c) * 4;
            d[0] = s[3];
            d[1] = s[2];
            d[2] = s[1];
            d[3] = 0;  // opaque
        }
    const gdi::HBITMAP bitmap = gdi::CreateBitmap(w, h, 1, 32, bgra.data());
    const gdi::HDC src = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(src, bitmap);
    gdi::BitBlt(dc, x, y, w, h, src, 0, 0, gdi::SRCCOPY);
    gdi::DeleteDC(src);
    gdi::DeleteObject(bitmap);
}

// Draws the player into its window when what it shows changed (or always).
void Present(PlayerState& st, bool always) {
    if (!st.controller || !st.Embedded()) return;
    const uint32_t dc = WindowSurfaceDC(st.hwnd, nullptr, nullptr);
    if (!dc) return;
    const Rect box = MovieBox(st);
    if (!st.framed || Packed(box) != Packed(st.frameBox)) {
        st.framed = true;
        if (st.frame) DisposeGWorld(st.frame);
        st.frame = 0;
        st.frameBox = box;
        if (box.right > box.left && box.bottom > box.top && NewGWorld(&st.frame, 32, &box, nullptr, 0, 0) == 0)
            SetMovieGWorld(st.engineMovie, st.frame, 0);
        Place(st);
    }
    MoviesTask(st.engineMovie, 0);  // draws the frame of the current time when it changed
    Rect bar{0, 0, 0, 0};
    MCGetControllerBoundsRect(st.controller, &bar);
    if (MCIsControllerAttached(st.controller) == 1) bar.top = int16_t(bar.bottom - kBar);
    TimeValue selStart = 0, selLength = 0;
    GetMovieSelection(st.engineMovie, &selStart, &selLength);
    // The player's own state, not the controller's actions: a filter sees no action for this.
    const Shown now{GetMovieTime(st.engineMovie, nullptr), GetMovieRate(st.engineMovie) != 0, selStart, selLength,
                    MCGetVisible(st.controller), st.hasStep, Packed(box), Packed(bar)};
    if (!always && st.shownValid && now == st.shown) return;
    st.shown = now;
    st.shownValid = true;
    if (st.frame) Blit(st.frame, dc, st.left, st.top);
    if (MCGetVisible(st.controller) == 1 && bar.right > bar.left) {
        GWorldPtr strip = 0;
        if (NewGWorld(&strip, 32, &bar, nullptr, 0, 0) == 0) {
            MCDraw(st.controller, strip);
            Blit(strip, dc, bar.left, bar.top);
            DisposeGWorld(strip);
        }
    }
}

// Each player is looked up again: host code in a filter may close players.
template <typename F>
void ForEachPlayer(F f) {
    std::vector<PlayerState*> players(LivePlayers().begin(), LivePlayers().end());
    for (PlayerState* p : players)
        if (LivePlayers().count(p)) f(*p);
}

void Embed(PlayerState& st, const Value& window, int32_t left, int32_t top) {
    st.Unfocus();
    st.window = window;
    st.hwnd = window.type() == Type::Object && window.object() ? WindowHandleOf(window.object()) : 0;
    if (!st.hwnd) st.window = Value();
    st.left = left;
    st.top = top;
    if (st.hwnd && !Focus().count(st.hwnd)) Focus()[st.hwnd] = &st;
    Place(st);
    Present(st, true);
}

int32_t Extent(const PlayerState& st, bool height) {
    const Rect box = MovieBox(st);
    if (!height) return box.right - box.left;
    const bool bar = st.controller && st.controllerVisible && MCIsControllerAttached(st.controller) == 1;
    return box.bottom - box.top + (bar ? kBar : 0);
}

// Whites out where the player and its bar are, before they move or shrink.
void Erase(PlayerState& st) {
    if (!st.controller || !st.Embedded()) return;
    const uint32_t dc = WindowSurfaceDC(st.hwnd, nullptr, nullptr);
    if (!dc) return;
    const Rect box = MovieBox(st);
    gdi::FillRectColor(dc, st.left, st.top, st.left + box.right - box.left, st.top + box.bottom - box.top, 0xFFFFFF);
    Rect bar{0, 0, 0, 0};
    MCGetControllerBoundsRect(st.controller, &bar);
    gdi::FillRectColor(dc, bar.left, bar.top, bar.right, bar.bottom, 0xFFFFFF);
    st.shownValid = false;
}

}  // namespace

void IdleMoviePlayers() {
    ForEachPlayer([](PlayerState& p) {
        const uint32_t mc = p.controller;
        if (!mc) return;
        MCIdle(mc);
        if (LivePlayers().count(&p) && p.controller == mc) Present(p, false);
    });
}

void DrawPlayersIn(uint32_t hwnd) {
    ForEachPlayer([hwnd](PlayerState& p) {
        if (p.hwnd == hwnd) Present(p, true);
    });
}

void ForgetPlayersIn(uint32_t hwnd) {
    Focus().erase(hwnd);
    ForEachPlayer([hwnd](PlayerState& p) {
        if (p.hwnd != hwnd) return;
        p.hwnd = 0;
        p.window = Value();
    });
}

bool PlayersTakeMouse(uint32_t hwnd, int phase, int32_t x, int32_t y, uint32_t keys) {
    const int32_t modifiers = (keys & 0x0004) ? shiftKey : 0;  // MK_SHIFT
    bool taken = false;
    ForEachPlayer([&](PlayerState& p) {
        if (taken || p.hwnd != hwnd || !p.controller) return;
        if (phase != mtbMouseDown && !p.tracking) return;
        const int32_t w = Extent(p, false), h = Extent(p, true);
        Rect bar{0, 0, 0, 0};
        MCGetControllerBoundsRect(p.controller, &bar);
        const bool overPlayer = x >= p.left && x < p.left + w && y >= p.top && y < p.top + h;
        const bool overBar = x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom;
        if (phase == mtbMouseDown && !overPlayer && !overBar) return;
        if (phase == mtbMouseDown) {
            Focus()[hwnd] = &p;
            p.tracking = true;
        }
        if (phase == mtbMouseUp) p.tracking = false;
        const uint32_t mc = p.controller;
        MTBControllerMouse(mc, int16_t(phase), int16_t(x), int16_t(y), modifiers);
        if (LivePlayers().count(&p) && p.controller == mc) Present(p, false);
        taken = true;
    });
    return taken;
}

bool PlayersTakeKey(uint32_t hwnd, uint32_t virtualKey) {
    auto it = Focus().find(hwnd);
    if (it == Focus().end() || !it->second->controller) return false;
    PlayerState& p = *it->second;
    int8_t key = 0;
    switch (virtualKey) {
        case 0x20: key = kSpaceCharCode; break;       // VK_SPACE
        case 0x25: key = kLeftArrowCharCode; break;   // VK_LEFT
        case 0x27: key = kRightArrowCharCode; break;  // VK_RIGHT
        default: return false;
    }
    const uint32_t mc = p.controller;
    const bool used = MCKey(mc, key, 0) == 1;
    if (LivePlayers().count(&p) && p.controller == mc) Present(p, false);
    return used;
}

uint32_t PlayerControllerOf(HostObject player) {
    auto* st = BuiltinOf<PlayerState>(player);
    return st ? st->controller : 0;
}

void RegisterMoviePlayerClass(Runtime::Impl& impl) {
    ClassInfo* cls = NewBuiltinClass(impl, "MoviePlayer", "Object");
    cls->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<PlayerState>(); };
    AddBuiltinProperty(
        cls, "Movie as Movie",
        [](const Value& self) {
            PlayerState* st = StateOf(self);
            return st ? st->movie : Value();
        },
        [](const Value& self, Value v) {
            PlayerState* st = StateOf(self);
            if (!st) return;
            st->Drop();
            st->movie = v;
            const uint32_t m = v.type() == Type::Object && v.object() ? EngineMovieOf(v.object()) : 0;
            if (m) st->controller = NewMovieController(m, nullptr, 0);
            if (st->controller) st->engineMovie = m;
            Place(*st);
            Present(*st, true);
        });
    // The host's loop gives a player its idle time; programs on the manual clock call it.
    AddBuiltinMethod(cls, "Idle()", [](const Value& self, std::vector<Value>&) {
        PlayerState* st = StateOf(self);
        if (!st || !st->controller) return Value();
        const uint32_t mc = st->controller;
        MCIdle(mc);
        if (StateOf(self) == st && st->controller == mc) Present(*st, false);
        return Value();
    });
    AddBuiltinMethod(cls, "EmbedWithin(w as Window, left as Integer, top as Integer)",
                     [](const Value& self, std::vector<Value>& a) {
                         if (PlayerState* st = StateOf(self)) Embed(*st, a[0], a[1].asInteger(), a[2].asInteger());
                         return Value();
                     });
    AddBuiltinProperty(cls, "Window as Window", [](const Value& self) {
        PlayerState* st = StateOf(self);
        return st && st->Embedded() ? st->window : Value();
    });
    const char* places[] = {"Left as Integer", "Top as Integer"};
    for (int which = 0; which < 2; ++which)
        AddBuiltinProperty(
            cls, places[which],
            [which](const Value& self) {
                PlayerState* st = StateOf(self);
                return Value::Integer(st ? (which ? st->top : st->left) : 0);
            },
            [which](const Value& self, Value v) {
                PlayerState* st = StateOf(self);
                if (!st) return;
                Erase(*st);
                (which ? st->top : st->left) = v.asInteger();
                Place(*st);
                // The old place keeps its pixels until the window paints again.
                if (st->Embedded()) desktop::SendMessageA(st->hwnd, desktop::WM_PAINT, 0, 0);
            });
    AddBuiltinProperty(cls, "Width as Integer", [](const Value& self) {
        PlayerState* st = StateOf(self);
        return Value::Integer(st ? Extent(*st, false) : 0);
    });
    AddBuiltinProperty(cls, "Height as Integer", [](const Value& self) {
        PlayerState* st = StateOf(self);
        return Value::Integer(st ? Extent(*st, true) : 0);
    });
    AddBuiltinProperty(
        cls, "ControllerVisible as Boolean",
        [](const Value& self) {
            PlayerState* st = StateOf(self);
            return Value::Boolean(st && st->controllerVisible);
        },
        [](const Value& self, Value v) {
            PlayerState* st = StateOf(self);
            if (!st) return;
            Erase(*st);
            st->controllerVisible = v.asInt64() != 0;
            Place(*st);
            if (st->Embedded()) desktop::SendMessageA(st->hwnd, desktop::WM_PAINT, 0, 0);
        });
    AddBuiltinProperty(
        cls, "HasStep as Boolean",
        [](const Value& self) {
            PlayerState* st = StateOf(self);
            return Value::Boolean(st && st->hasStep);
        },
        [](const Value& self, Value v) {
            PlayerState* st = StateOf(self);
            if (!st) return;
            st->hasStep = v.asInt64() != 0;
            Place(*st);
            Present(*st, true);
        });
    AddBuiltinProperty(cls, "HasFocus as Boolean", [](const Value& self) {
        PlayerState* st = StateOf(self);
        if (!st || !st->Embedded()) return Value::Boolean(false);
        auto it = Focus().find(st->hwnd);
        return Value::Boolean(it != Focus().end() && it->second == st);
    });
    AddBuiltinMethod(cls, "SetFocus()", [](const Value& self, std::vector<Value>&) {
        PlayerState* st = StateOf(self);
        if (st && st->Embedded()) Focus()[st->hwnd] = st;
        return Value();
    });
    auto play = [](const Value& self, bool on) {
        PlayerState* st = StateOf(self);
        if (!st || !st->controller) return;
        const Fixed rate = on ? (GetMoviePreferredRate(st->engineMovie) ? GetMoviePreferredRate(st->engineMovie) : 0x10000) : 0;
        MCDoAction(st->controller, mcActionPlay, reinterpret_cast<void*>(intptr_t(rate)));
        if (StateOf(self) == st) Present(*st, false);
    };
    AddBuiltinMethod(cls, "Play()", [play](const Value& self, std::vector<Value>&) {
        play(self, true);
        return Value();
    });
    AddBuiltinMethod(cls, "Stop()", [play](const Value& self, std::vector<Value>&) {
        play(self, false);
        return Value();
    });
    AddBuiltinMethod(cls, "Refresh()", [](const Value& self, std::vector<Value>&) {
        if (PlayerState* st = StateOf(self)) Present(*st, true);
        return Value();
    });
}

}  // namespace rbhost
