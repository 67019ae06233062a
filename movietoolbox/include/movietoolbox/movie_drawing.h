// Drawing movies: the graphics world a movie draws into, frame pictures
// (PICT version 2 handles with the frame as direct bits), their
// conversion into a platform/gdi bitmap, track clip regions, the video
// media handler's graphics mode, and track aperture dimensions ('tapt':
// clean 'clef', production 'prof', encoded 'enof'). Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/media.h"
#include "movietoolbox/quickdraw.h"

extern "C" {

typedef Handle PicHandle;

// The movie's graphics world (0: none, nothing is drawn). UpdateMovie
// marks the movie for drawing; MoviesTask then draws the current frame:
// every enabled video track, highest layer first, through its matrix,
// the movie matrix and the movie box, inside its clip region, in its
// graphics mode.
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device);
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);

// The composited frame at `time` (movie time scale) of the movie box's
// size; the poster frame; one track's frame. Nil with the error in
// GetMoviesError when there is no frame.
PicHandle GetMoviePict(Movie movie, TimeValue time);
PicHandle GetMoviePosterPict(Movie movie);
PicHandle GetTrackPict(Track track, TimeValue time);
void KillPicture(PicHandle picture);
// The picture's frame (picSize, picFrame).
Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds);
// The picture as a new 32-bit bottom-up platform/gdi DIB section (0 when
// the data cannot be read); the caller owns it.
uint32_t GetDIBFromPICT(PicHandle picture);
// A picture of a graphics world's pixels (32 bits, direct).
PicHandle PictureOfGWorld(GWorldPtr world);

// Track clip regions, in the track's coordinates (nil: no clip). The
// getter hands out a new region the caller disposes.
RgnHandle GetTrackClipRgn(Track track);
void SetTrackClipRgn(Track track, RgnHandle region);

// The movie's clip region, in movie coordinates (after the movie matrix;
// kept in the movie's 'clip' atom), and its display clip region, in the
// port's coordinates (not saved). Both cut what the tracks drew, after the
// tracks' own clip regions; nil: no clip. Getters hand out new regions.
RgnHandle GetMovieClipRgn(Movie movie);
void SetMovieClipRgn(Movie movie, RgnHandle region);
RgnHandle GetMovieDisplayClipRgn(Movie movie);
void SetMovieDisplayClipRgn(Movie movie, RgnHandle region);

// The video media handler's graphics mode and operation colour ('vmhd').
ComponentResult MediaSetGraphicsMode(MediaHandler mh, int32_t mode, const RGBColor* opColor);
ComponentResult MediaGetGraphicsMode(MediaHandler mh, int32_t* mode, RGBColor* opColor);

// Aperture dimensions of a track ('tapt'), made from its dimensions and
// its sample description ('clap', 'pasp'), or removed; the movie calls
// do it for every video track.
OSErr GenerateTrackApertureModeDimensions(Track track);
OSErr RemoveTrackApertureModeDimensions(Track track);
OSErr SetTrackApertureModeDimensionsUsingSampleDescription(Track track, Handle sampleDesc);
OSErr GenerateMovieApertureModeDimensions(Movie movie);
OSErr RemoveMovieApertureModeDimensions(Movie movie);
// The track's aperture dimensions of one kind ('clea', 'prod', 'enco'),
// as Fixed width and height; false when it has none.
Boolean GetTrackApertureDimensions(Track track, OSType kind, Fixed* width, Fixed* height);

}  // extern "C"
