// MoviePlayer: a control that shows one host Movie with the engine's
// standard controller; assigning a movie makes the controller over it.
#include <set>
#include <vector>

#include "builtin_classes.h"
#include "builtin_movie.h"
#include "movietoolbox/movie_controller.h"

namespace rbhost {
namespace {

struct PlayerState;
std::set<PlayerState*>& LivePlayers() {
    static auto* live = new std::set<PlayerState*>;
    return *live;
}

struct PlayerState : BuiltinState {
    Value movie;  // keeps the host movie alive while shown
    uint32_t controller = 0;
    PlayerState() { LivePlayers().insert(this); }
    ~PlayerState() override {
        LivePlayers().erase(this);
        Drop();
    }
    void Drop() {
        if (controller) DisposeMovieController(controller);
        controller = 0;
    }
};

PlayerState* StateOf(const Value& self) { return BuiltinOf<PlayerState>(self.object()); }

}  // namespace

void IdleMoviePlayers() {
    // Host code in a filter may close players: each controller is looked up again.
    std::vector<uint32_t> controllers;
    for (PlayerState* p : LivePlayers())
        if (p->controller) controllers.push_back(p->controller);
    for (uint32_t mc : controllers) {
        bool live = false;
        for (PlayerState* p : LivePlayers()) live = live || p->controller == mc;
        if (live) MCIdle(mc);
    }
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
        });
    // The host's loop gives a player its idle time; programs on the manual clock call it.
    AddBuiltinMethod(cls, "Idle()", [](const Value& self, std::vector<Value>&) {
        if (PlayerState* st = StateOf(self); st && st->controller) MCIdle(st->controller);
        return Value();
    });
}

}  // namespace rbhost
