// Sound of a playing movie: each call renders the movie time passed since
// the last one (its enabled sound tracks, with volume and balance) into the
// sound output, and keeps the last block of each media for the meters.
#pragma once
#include <memory>
#include <vector>

#include "model/movie.h"

namespace mtb {

struct MovieObject;

/// Plays what passed since the last call and notes where the movie is now;
/// call before and after anything that changes the time or the rate.
void SyncMovieSound(MovieObject& movie);
/// Writes what the calls since the last flush played.
void FlushMovieSound();
/// The last block of `media` played (stereo frames), or nullptr.
const std::vector<float>* LastPlayedBlock(const MovieObject& movie, const Media* media);

}  // namespace mtb
