// The compositor: a movie's enabled video tracks at a movie time, drawn
// into a graphics world within a box, and the drawing state the engine
// keeps per movie (its graphics world, whether it must be drawn, and the
// decoders of its media, so frames asked for in order decode once).
#pragma once
#include <cstdint>
#include <vector>

#include "api/engine.h"
#include "movietoolbox/quickdraw.h"
#include "quickdraw/gworld.h"

namespace mtb {

/// Draws the movie's frame at `time` into `dst` within `box` (the movie
/// box: the tracks' natural bounds map onto it); only `track` when given.
/// Video and text tracks in layer order, then shown time code tracks; the
/// movie's clip region and display clip region cut the result.
/// Tracks with no frame at the time are left out. Returns the first
/// decoding error (the rest is still drawn).
OSErr ComposeMovie(MovieObject& movie, TimeValue64 time, qd::GWorld& dst, const Rect& box, const Track* track = nullptr);

/// The graphics world a movie draws into (0: none).
::GWorldPtr MovieWorld(::Movie movie);
void SetMovieWorld(::Movie movie, ::GWorldPtr world);
/// DisposeMovie: drops the movie's graphics world and decoders.
void ForgetMovieDrawing(::Movie movie);
/// The display clip region's bytes (port coordinates; empty: none).
std::vector<uint8_t> DisplayClipOf(::Movie movie);
void SetDisplayClip(::Movie movie, std::vector<uint8_t> region);
/// UpdateMovie: draw at the next MoviesTask.
void InvalidateMovie(::Movie movie);
/// MoviesTask: draws the current frame when it changed or was invalidated;
/// a decoding error is left in GetMoviesError.
void DrawMovieIfNeeded(MovieObject& movie);

/// The display size of a track under the movie's aperture mode (its
/// dimensions in classic mode or without aperture dimensions).
void TrackDisplaySize(const MovieObject& movie, const Track& track, double* width, double* height);

}  // namespace mtb
