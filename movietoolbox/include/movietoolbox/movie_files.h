// Movie files: file location records (FSSpec) made from paths, opening the first
// movie of a file, creating movie files and writing movies into them
// (reference movies), and flattening (self-contained movies).
#pragma once
#include "movietoolbox/memory.h"
#include "movietoolbox/movies.h"

extern "C" {

// A file named by its directory (an id in a process-wide table) and leaf.
struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    unsigned char name[256];  // length byte, then the leaf's bytes
};

enum : int32_t {
    // CreateMovieFile / FlattenMovie creation flags
    createMovieFileDeleteCurFile = int32_t(0x80000000),
    createMovieFileDontCreateMovie = 0x40000000,
    createMovieFileDontOpenFile = 0x20000000,
    createMovieFileDontCreateResFile = 0x10000000,
    // FlattenMovie flags
    flattenAddMovieToDataFork = 1,
    flattenActiveTracksOnly = 4,
    flattenDontInterleaveFlatten = 8,
    flattenFSSpecPtrIsDataRefRecordPtr = 16,
    flattenCompressMovieResource = 32,
    flattenForceMovieResourceBeforeMovieData = 64,
    // OpenMovieFile permissions
    fsRdPerm = 1,
    fsRdWrPerm = 3,
    movieInDataForkResID = -1,
};

// Data references to movie bytes in memory: 'ptr ' is a handle holding a
// PointerDataRefRecord, 'hndl' a handle holding the Handle of the bytes.
// Either way the bytes are copied when the movie is made.
struct PointerDataRefRecord {
    void* data;
    Size dataLength;
};
enum : uint32_t {
    PointerDataHandlerSubType = 0x70747220,  // 'ptr '
    HandleDataHandlerSubType = 0x686E646C,   // 'hndl'
};

/// 'alis' (an alias record) and 'url ' (a zero-terminated URL) name a movie
/// file, read where it is; http and https URLs are read by byte ranges. Bytes
/// that hold no movie but a still image open as a one-frame movie. Errors: nilHandleErr (an unknown handle),
/// paramErr (a short or negative record), invalidDataRef (an unreadable alias
/// or URL), couldNotResolveDataRef (another kind of reference, an empty URL or
/// another scheme, a missing file), and those of reading the movie
/// (noMovieFound ...).
OSErr NewMovieFromDataRef(Movie* movie, int16_t flags, int16_t* id, Handle dataRef, OSType dataRefType);

OSErr NativePathNameToFSSpec(const char* path, FSSpec* location, int32_t flags);
OSErr FSSpecToNativePathName(const FSSpec* location, char* path, int32_t size, int32_t flags);
OSErr OpenMovieFile(const FSSpec* location, int16_t* resRefNum, int8_t permission);
OSErr CloseMovieFile(int16_t resRefNum);
OSErr NewMovieFromFile(Movie* movie, int16_t resRefNum, int16_t* resId, unsigned char* resName, int16_t flags,
                       Boolean* dataRefWasChanged);
OSErr CreateMovieFile(const FSSpec* location, OSType creator, int16_t script, int32_t createFlags, int16_t* resRefNum,
                      Movie* newMovie);
/// Writes the movie into the file as a reference movie: media whose samples
/// lie in other files point there through alias records (relative to this
/// file); media held in memory or in this file itself are copied into it.
OSErr AddMovieResource(Movie movie, int16_t resRefNum, int16_t* resId, const unsigned char* resName);
void FlattenMovie(Movie movie, int32_t flags, const FSSpec* location, OSType creator, int16_t script, int32_t createFlags,
                  int16_t* resId, const unsigned char* resName);
Movie FlattenMovieData(Movie movie, int32_t flags, const FSSpec* location, OSType creator, int16_t script,
                       int32_t createFlags);

}  // extern "C"
