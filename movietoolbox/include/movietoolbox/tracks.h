// Tracks of a movie: lookups by id, the track's own state (enabled, layer,
// volume, dimensions, matrix, offset), track references, new, cloned and
// disposed tracks, and placing media in a track's time line. Handles are
// checked as in movies.h: a nil, stale or wrong-kind track gives
// invalidTrack in GetMoviesError and a neutral result. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

typedef mtb::MatrixRecord MatrixRecord;

enum : int32_t {
    // AddClonedTrackToMovie flags
    kQTCloneShareSamples = 1,
    kQTCloneDontCopyEdits = 2,
};

Track GetMovieTrack(Movie movie, int32_t trackID);  // trackIDNotFound when none has it
Movie GetTrackMovie(Track track);
int32_t GetTrackID(Track track);
uint32_t GetTrackCreationTime(Track track);       // seconds since 1904
uint32_t GetTrackModificationTime(Track track);
Boolean GetTrackEnabled(Track track);
void SetTrackEnabled(Track track, Boolean enabled);
ShortFixed GetTrackVolume(Track track);
void SetTrackVolume(Track track, ShortFixed volume);
int16_t GetTrackLayer(Track track);
void SetTrackLayer(Track track, int16_t layer);
void GetTrackDimensions(Track track, Fixed* width, Fixed* height);
void SetTrackDimensions(Track track, Fixed width, Fixed height);
void GetTrackMatrix(Track track, MatrixRecord* matrix);
void SetTrackMatrix(Track track, const MatrixRecord* matrix);  // nil: identity
TimeValue GetTrackDuration(Track track);                       // movie time scale
TimeValue GetTrackOffset(Track track);                         // the leading empty edit
void SetTrackOffset(Track track, TimeValue offset);
TimeValue TrackTimeToMediaTime(TimeValue value, Track track);  // -1 in empty edits and outside
void GetTrackNextInterestingTime(Track track, int16_t interestingTimeFlags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);

// New tracks get the next id, which is never used again in the movie.
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, ShortFixed volume);
// Removes the track and every reference other tracks hold to it; its handle
// (and its media's) go stale.
void DisposeMovieTrack(Track track);
// A copy of the track (sharing its media) in `dest`; edits kept unless
// kQTCloneDontCopyEdits.
OSErr AddClonedTrackToMovie(Track source, Movie dest, int32_t flags, Track* newTrack);
// Shows media time [mediaTime, mediaTime + mediaDuration) at track time
// `trackStart` (-1: the end), at `rate` (16.16; 0 taken as 1.0).
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate);

// Track references: per type, an ordered list of tracks (index from 1).
// AddTrackReference gives the new reference's index in `addedIndex`.
OSErr AddTrackReference(Track track, Track refTrack, OSType refType, int32_t* addedIndex);
OSErr DeleteTrackReference(Track track, OSType refType, int32_t index);
Track GetTrackReference(Track track, OSType refType, int32_t index);
int32_t GetTrackReferenceCount(Track track, OSType refType);
OSType GetNextTrackReferenceType(Track track, OSType refType);  // 0: after the last (and from 0: the first)

// Fixed-point and matrix helpers.
Fixed Long2Fix(int32_t value);
int32_t Fix2Long(Fixed value);
void SetIdentityMatrix(MatrixRecord* matrix);
void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV);
// The matrix taking quadrilateral `source` onto `dest` (four x, y corners
// each); paramErr for a degenerate source, featureUnsupported when the map
// needs perspective.
OSErr QuadToQuadMatrix(const Fixed* source, const Fixed* dest, MatrixRecord* map);

}  // extern "C"
