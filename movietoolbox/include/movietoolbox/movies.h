// The movie toolbox's C-callable API: movies, tracks and user data as 32-bit
// handles, time and playback on the engine's clock, the movie's state and
// the editing of its selection. Every call checks its handles: a nil, stale
// or wrong-kind handle gives invalidMovie (or the kind's error) in
// GetMoviesError and a neutral result, never a crash. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/errors.h"
#include "movietoolbox/types.h"

extern "C" {

typedef uint32_t Movie;      // handles from the process-wide table; 0 is nil
typedef uint32_t Track;
typedef uint32_t Media;
typedef uint32_t UserData;
typedef uint32_t TimeBase;
typedef mtb::OSErr OSErr;
typedef mtb::OSType OSType;
typedef mtb::Fixed Fixed;
typedef mtb::TimeValue TimeValue;
typedef mtb::TimeScale TimeScale;
typedef int16_t ShortFixed;
typedef uint8_t Boolean;

struct TimeRecord {
    int64_t value;
    TimeScale scale;
    TimeBase base;
};

struct Rect {
    int16_t top, left, bottom, right;
};

struct RGBColor {
    uint16_t red, green, blue;
};

enum : int32_t {
    // GetMovieNextInterestingTime flags
    nextTimeMediaSample = 1,
    nextTimeMediaEdit = 2,
    nextTimeTrackEdit = 4,
    nextTimeSyncSample = 8,
    nextTimeStep = 0x10,
    nextTimeEdgeOK = 0x4000,
    nextTimeIgnoreActiveSegment = 0x8000,
    // time base flags
    loopTimeBase = 1,
    palindromeLoopTimeBase = 2,
    // GetMovieIndTrackType flags
    movieTrackMediaType = 1,
    movieTrackCharacteristic = 2,
    movieTrackEnabledOnly = 4,
    // play hints
    hintsAllowInterlace = 0x40,
    hintsHighQuality = 0x100,
    hintsAllowBlacklining = 0x4000,
    hintsPlayingEveryFrame = 0x40000,
    hintsSingleField = 0x100000,
    hintsDeinterlaceFields = 0x4000000,
    // load states
    kMovieLoadStateError = -1,
    kMovieLoadStateLoading = 1000,
    kMovieLoadStateLoaded = 2000,
    kMovieLoadStatePlayable = 10000,
    kMovieLoadStatePlaythroughOK = 20000,
    kMovieLoadStateComplete = 100000,
    // LoadMovieIntoRam flags
    keepInRam = 1,
    unkeepInRam = 2,
    flushFromRam = 4,
    loadForwardTrackEdits = 8,
    loadBackwardTrackEdits = 16,
    // NewMovie flags
    newMovieActive = 1,
};

// Globals and errors
OSErr EnterMovies(void);
OSErr GetMoviesError(void);
OSErr GetMoviesStickyError(void);
void ClearMoviesStickyError(void);
// Ours: puts back an error a later clean-up call (CloseMovieFile) replaced.
void MTBSetMoviesError(OSErr err);

// Movies
Movie NewMovie(int32_t flags);
void DisposeMovie(Movie movie);
TimeScale GetMovieTimeScale(Movie movie);
void SetMovieTimeScale(Movie movie, TimeScale scale);
TimeValue GetMovieDuration(Movie movie);
TimeValue GetMovieTime(Movie movie, TimeRecord* now);
void SetMovieTimeValue(Movie movie, TimeValue value);
TimeValue GetMoviePosterTime(Movie movie);
void SetMoviePosterTime(Movie movie, TimeValue value);
void GetMovieSelection(Movie movie, TimeValue* start, TimeValue* duration);
void SetMovieSelection(Movie movie, TimeValue start, TimeValue duration);
void GetMovieActiveSegment(Movie movie, TimeValue* start, TimeValue* duration);
void SetMovieActiveSegment(Movie movie, TimeValue start, TimeValue duration);  // start -1: the whole movie
Fixed GetMovieRate(Movie movie);
void SetMovieRate(Movie movie, Fixed rate);
Fixed GetMoviePreferredRate(Movie movie);
void SetMoviePreferredRate(Movie movie, Fixed rate);
ShortFixed GetMovieVolume(Movie movie);
void SetMovieVolume(Movie movie, ShortFixed volume);
ShortFixed GetMoviePreferredVolume(Movie movie);
void SetMoviePreferredVolume(Movie movie, ShortFixed volume);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
void GoToBeginningOfMovie(Movie movie);
void GoToEndOfMovie(Movie movie);
Boolean IsMovieDone(Movie movie);
Boolean GetMovieActive(Movie movie);
void SetMovieActive(Movie movie, Boolean active);
void MoviesTask(Movie movie, int32_t maxMilliSecToUse);  // nil: every active movie
OSErr UpdateMovie(Movie movie);
void GetMovieBox(Movie movie, Rect* box);
void SetMovieBox(Movie movie, const Rect* box);
int32_t GetMovieLoadState(Movie movie);
OSErr LoadMovieIntoRam(Movie movie, TimeValue time, TimeValue duration, int32_t flags);
Boolean HasMovieChanged(Movie movie);
void ClearMovieChanged(Movie movie);
void SetMoviePlayHints(Movie movie, int32_t flags, int32_t flagsMask);
void GetMovieNextInterestingTime(Movie movie, int16_t interestingTimeFlags, int16_t numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
TimeBase GetMovieTimeBase(Movie movie);
int32_t GetTimeBaseFlags(TimeBase base);
void SetTimeBaseFlags(TimeBase base, int32_t flags);
void SetMovieProgressProc(Movie movie, intptr_t proc, intptr_t refcon);

// Tracks
int32_t GetMovieTrackCount(Movie movie);
Track GetMovieIndTrack(Movie movie, int32_t index);  // from 1
Track GetMovieIndTrackType(Movie movie, int32_t index, OSType typeOrCharacteristic, int32_t flags);

// Editing
void ClearMovieSelection(Movie movie);
void AddMovieSelection(Movie dest, Movie source);

// User data
UserData GetMovieUserData(Movie movie);
int16_t CountUserDataType(UserData data, OSType type);
OSErr GetUserDataItem(UserData data, void* buffer, int32_t size, OSType type, int32_t index);  // index 0 = 1
OSErr SetUserDataItem(UserData data, const void* buffer, int32_t size, OSType type, int32_t index);
OSErr RemoveUserData(UserData data, OSType type, int32_t index);

}  // extern "C"
