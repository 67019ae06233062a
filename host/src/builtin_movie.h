// The host's Movie and EditableMovie: each object may hold one movie of the
// movie toolbox and disposes it with itself. Without the engine
// (--no-movies) the objects exist with no movie behind them.
#pragma once
#include <cstdint>

#include "internal.h"

namespace rbhost {

struct MovieState : BuiltinState {
    uint32_t movie = 0;
    ~MovieState() override;
    void Replace(uint32_t next);
};

void RegisterMovieClasses(Runtime::Impl& impl);
bool MoviesEnabled();
uint32_t EngineMovieOf(HostObject movie);
void SetEngineMovie(HostObject movie, uint32_t engineMovie);
// The standard controller of a MoviePlayer (0: none, or no movie shown).
uint32_t PlayerControllerOf(HostObject player);
void RegisterMoviePlayerClass(Runtime::Impl& impl);
// Idle time for every player's controller (its filter sees the idle action);
// players in windows then draw what changed.
void IdleMoviePlayers();
// Players embedded in a window: drawn again after it paints, dropped when it
// goes, and given its mouse input over them (phase 0 down, 1 moved with the
// button held, 2 up; keys as in the message's wParam) and its keys while one
// has the focus. True when a player took the input.
void DrawPlayersIn(uint32_t hwnd);
void ForgetPlayersIn(uint32_t hwnd);
bool PlayersTakeMouse(uint32_t hwnd, int phase, int32_t x, int32_t y, uint32_t keys);
bool PlayersTakeKey(uint32_t hwnd, uint32_t virtualKey);

}  // namespace rbhost
