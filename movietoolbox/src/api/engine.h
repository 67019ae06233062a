// The engine's objects behind the handles and the helpers every API call
// uses: look a handle up by kind (setting the error when it fails), record
// results in the error state.
#pragma once
#include <memory>
#include <vector>

#include "api/movie_property_values.h"
#include "model/movie.h"
#include "movietoolbox/movies.h"
#include "platform/handles/handles.h"
#include "playback/time_base.h"

namespace mtb {

namespace handles = platform::handles;

struct MovieObject;
struct SoundPlayback;  // sound/sound_playback.cpp

/// A track handle's object: the track and the movie that owns it.
struct TrackObject {
    MovieObject* movie = nullptr;   // valid while the handle is open (closed with the movie)
    std::shared_ptr<Track> track;
};
struct UserDataObject {
    UserData* data = nullptr;
    MovieObject* owner = nullptr;
};
struct TimeBaseObject {
    MovieObject* owner = nullptr;
};

struct MovieObject {
    std::unique_ptr<Movie> model;
    TimeBaseState timeBase;
    TimeValue64 segmentStart = -1;   // -1: the whole movie
    TimeValue64 segmentDuration = 0;
    bool active = false;
    int32_t playHints = 0;
    bool changed = false;
    ShortFixed volume = kFullVolume;
    Rect box{0, 0, 0, 0};
    MoviePropertyValues properties;
    std::shared_ptr<SoundPlayback> sound;  // made when the movie first plays into an output
    ::Movie handle = 0;
    ::UserData userDataHandle = 0;
    ::TimeBase timeBaseHandle = 0;
    std::vector<std::pair<const Track*, ::Track>> trackHandles;
    std::vector<std::pair<const Media*, uint32_t>> mediaHandles;    // Media
    std::vector<std::pair<const Media*, uint32_t>> handlerHandles;  // MediaHandler

    /// Re-derives the time base's bounds from the segment and duration.
    void UpdateBounds();
    ::Track HandleOf(const std::shared_ptr<Track>& track);
    void MarkChanged() { changed = true; }
};

/// Sets the result of the call that is running (and the sticky error).
void SetError(OSErr err);

/// The movie behind `handle`, with noErr recorded; nullptr with invalidMovie.
MovieObject* LookupMovie(::Movie handle);
/// Every movie not yet disposed, in the order made.
std::vector<::Movie>& OpenMovies();
/// Makes a handle for a new movie object (nullptr model: an empty movie).
::Movie AdoptMovie(std::unique_ptr<Movie> model, bool active);
/// The model of a movie read from a file, with its box from the tracks.
Rect NaturalBox(const Movie& movie);

}  // namespace mtb
