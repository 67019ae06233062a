// The in-memory movie: a movie owns tracks, a track owns (or shares, when
// cloned) its media, a media owns its sample table and data references.
// Plain data with a few derived values; the handle layer that hands these
// out as 32-bit values, and the API calls with their result codes, sit on
// top and keep the rules (ids never reused, durations derived).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/data_source.h"
#include "model/edit_list.h"
#include "model/sample_table.h"
#include "model/user_data.h"
#include "movietoolbox/errors.h"
#include "movietoolbox/types.h"

namespace mtb {

/// An atom the engine does not interpret, kept for round trips: its type
/// and everything after the size and type (a 'uuid' keeps its extended
/// type at the front).
struct OpaqueAtom {
    OSType type = 0;
    std::vector<uint8_t> payload;
};

/// One data reference of a media ('dref' entry). A self reference (flag 1)
/// points at the file the movie came from.
struct DataReference {
    static constexpr uint32_t kSelfReference = 1;
    OSType type = FourCC("alis");
    uint32_t flags = kSelfReference;
    std::vector<uint8_t> data;            // the entry's bytes after version and flags
    std::shared_ptr<DataSource> source;   // null: not resolved
};

struct Media {
    OSType handlerType = 0;               // 'vide', 'soun', 'text', ...
    OSType handlerManufacturer = 0;
    std::vector<uint8_t> handlerName;     // as stored after the fixed 'hdlr' fields
    TimeScale timeScale = 600;
    TimeValue64 duration = 0;
    uint64_t creationTime = 0;            // seconds since 1904 (Mac epoch)
    uint64_t modificationTime = 0;
    uint16_t language = 0;
    uint16_t quality = 0;
    OpaqueAtom mediaHeader;               // 'vmhd', 'smhd', 'gmhd', 'nmhd' ... verbatim
    OpaqueAtom dataHandler;               // the 'hdlr' inside 'minf', verbatim (type 0: none)
    std::vector<DataReference> dataRefs;
    SampleTable samples;
    std::vector<OpaqueAtom> extraMdia, extraMinf, extraStbl;
    bool valid = true;                    // false: time scale 0, unusable (invalidMedia)
    bool tableClamped = false;            // the reader had to reconcile its tables

    /// The bytes of sample `number`: invalidSampleNum, badDataRefIndex,
    /// couldNotResolveDataRef or endOfDataReached when they cannot be read.
    OSErr ReadSample(uint32_t number, std::vector<uint8_t>* out) const;
    /// The source a sample of description `descriptionIndex` is read from.
    const DataSource* SourceOf(uint32_t descriptionIndex, OSErr* err) const;
};

enum TrackFlags : uint32_t {
    kTrackEnabled = 1,
    kTrackInMovie = 2,
    kTrackInPreview = 4,
    kTrackInPoster = 8,
};

struct TrackReference {
    OSType type = 0;                       // 'chap', 'tmcd', ...
    std::vector<uint32_t> trackIds;
};

struct Track {
    uint32_t id = 0;
    uint32_t flags = kTrackEnabled | kTrackInMovie;
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    int16_t layer = 0;
    int16_t alternateGroup = 0;
    ShortFixed volume = 0;
    MatrixRecord matrix;
    Fixed width = 0;
    Fixed height = 0;
    EditList edits;
    std::vector<TrackReference> references;
    UserData userData;
    std::vector<OpaqueAtom> extra;          // 'tapt', 'clip', 'load', ... verbatim
    std::shared_ptr<Media> media;

    TimeValue64 Duration() const { return edits.Duration(); }
    /// Media time at movie time `t`, -1 in empty edits or outside.
    TimeValue64 MovieToMediaTime(TimeValue64 t, TimeScale movieScale) const;
};

/// What the reader noticed while opening; the movie is usable regardless.
struct ReadProblems {
    bool partial = false;              // a top-level atom ran past the end of the data
    bool timeScaleDefaulted = false;   // 'mvhd' scale 0 became 600
    bool limitsExceeded = false;       // depth or atom count limits cut the walk
    bool malformedAtoms = false;       // a bad header ended some atom list early
    bool compressedResource = false;   // the movie atom was 'cmov'
    uint32_t clampedTracks = 0;        // tracks whose tables had to be reconciled
    uint32_t fragments = 0;            // movie fragments ('moof') whose samples were added
    uint32_t damagedFragments = 0;     // fragments or parts of them dropped or cut
};

struct Movie {
    TimeScale timeScale = 600;
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    TimeValue64 storedDuration = 0;    // what 'mvhd' said; Duration() is what counts
    Fixed preferredRate = kFixed1;
    ShortFixed preferredVolume = kFullVolume;
    MatrixRecord matrix;
    TimeValue64 previewTime = 0;
    TimeValue64 previewDuration = 0;
    TimeValue64 posterTime = 0;
    TimeValue64 selectionTime = 0;
    TimeValue64 selectionDuration = 0;
    TimeValue64 currentTime = 0;
    uint32_t nextTrackId = 1;
    std::vector<std::shared_ptr<Track>> tracks;
    UserData userData;
    std::vector<OpaqueAtom> extra;     // 'meta', 'iods', ... verbatim
    std::shared_ptr<DataSource> source;  // the file or bytes it came from (self references)
    ReadProblems problems;

    /// The end of the longest track, in the movie's scale.
    TimeValue64 Duration() const;
    Track* FindTrack(uint32_t id) const;
    /// A track id no track has: nextTrackId when free, else the lowest free
    /// one (ids are never 0, and a file may already hold 0xFFFFFFFF).
    uint32_t TakeTrackId();
};

/// Seconds since 1904 for the current time (creation/modification stamps).
uint64_t MacEpochNow();

}  // namespace mtb
