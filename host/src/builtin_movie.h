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
// Idle time for every player's controller (its filter sees the idle action).
void IdleMoviePlayers();

}  // namespace rbhost
