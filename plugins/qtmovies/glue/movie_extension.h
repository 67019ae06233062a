// The movie extension: time, selection and playback, saving, user-data
// properties, track-kind questions and play hints, on the engine movie of
// the receiving host movie.
#pragma once

namespace qtmovies {

void RegisterMovieExtension();

}  // namespace qtmovies
