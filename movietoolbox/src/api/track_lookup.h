// The objects behind track, media and media handler handles, and their
// lookups: each checks the kind and that the track is still in its movie,
// setting the kind's error (invalidTrack, invalidMedia, invalidHandler)
// when it fails.
#pragma once
#include <memory>

#include "api/engine.h"
#include "movietoolbox/media.h"
#include "movietoolbox/time_codes.h"
#include "movietoolbox/tracks.h"

namespace mtb {

/// The state a media handler keeps for its media between calls.
struct HandlerState {
    // sound
    int16_t balance = 0;
    int16_t bass = 0, treble = 0;
    uint32_t outputComponent = 0;
    bool metering = false;
    std::vector<Fixed> bands;
    std::vector<int16_t> bandGains;  // by band, -256 .. 256 (-12 .. +12 dB); missing ones 0
    // time code
    int32_t timeCodeFlags = 0;
    TCTextOptions textOptions{0, 0, 12, 0, {0, 0, 0}, {0xffff, 0xffff, 0xffff}};
};

/// A media handle's object: the media and the track that holds it.
struct MediaObject {
    MovieObject* movie = nullptr;
    std::weak_ptr<Track> track;
    std::shared_ptr<Media> media;
    bool editing = false;
    // Bytes of the samples added here, shared with the data reference that reads them.
    std::shared_ptr<std::vector<uint8_t>> added = std::make_shared<std::vector<uint8_t>>();
    uint16_t addedRef = 0;        // their data reference (from 1; 0: none yet)
    uint32_t addedDescription = 0;  // the description last added (from 1)
};
struct MediaHandlerObject {
    MovieObject* movie = nullptr;
    std::shared_ptr<Media> media;
    HandlerState state;
};

/// The track behind `handle` with noErr recorded; nullptr with invalidTrack.
TrackObject* LookupTrack(::Track handle);
/// The media (and its track) behind `handle`; nullptr with invalidMedia.
MediaObject* LookupMedia(::Media handle);
/// The handler behind `handle`; nullptr with invalidHandler.
MediaHandlerObject* LookupHandler(::MediaHandler handle);

/// The movie's handle for `track`'s media, and for that media's handler
/// (one each, kept until the movie or the track is disposed).
::Media MediaHandleOf(MovieObject& movie, const std::shared_ptr<Track>& track);
::MediaHandler HandlerHandleOf(MovieObject& movie, const std::shared_ptr<Media>& media);
/// Closes the handles of a media and its handler.
void CloseMediaHandles(MovieObject& movie, const Media* media);
/// Closes the handles of a track that left the movie (and of its media
/// when no other track holds it).
void CloseTrackHandles(MovieObject& movie, const Track* track);

}  // namespace mtb
