// Time code tracks: 'tmcd' samples (the frame number where a run of
// continuous time code starts), the source reference's tape name, reading
// the time code at a media time, and adding a time code track that other
// tracks point at through 'tmcd' references.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "movietoolbox/time_code_math.h"
#include "model/movie.h"

namespace mtb {

constexpr OSType kTimeCodeType = FourCC("tmcd");

/// How a time code track shows its text ('tcmi'): font number, face, size,
/// text and background colours (16-bit components).
struct TimeCodeTextStyle {
    uint16_t font = 0, face = 0, size = 12;
    uint16_t fore[3] = {0, 0, 0};
    uint16_t back[3] = {0xffff, 0xffff, 0xffff};
};
/// The media header of a time code media: 'gmhd' > 'gmin' + 'tmcd' > 'tcmi'.
OpaqueAtom TimeCodeMediaHeader(const TimeCodeTextStyle& style = {});

/// A sample's frame number (4 bytes, big-endian, signed); false when the
/// sample is shorter.
bool ParseTimeCodeSample(const uint8_t* data, size_t size, int32_t* frameNumber);
std::vector<uint8_t> BuildTimeCodeSample(int32_t frameNumber);

/// The text of the first 'name' item in a source reference (16-bit length,
/// 16-bit language, then the text, bounded by the item); empty when none.
std::string SourceNameOf(const std::vector<uint8_t>& sourceReference);
/// A source reference holding one 'name' item.
std::vector<uint8_t> SourceReferenceFor(const std::string& name, uint16_t language = 0);

/// The time code track `track` points at through its 'tmcd' reference;
/// nullptr when it points at none that is a time code track.
Track* ReferencedTimeCodeTrack(const Movie& movie, const Track& track);
/// The movie's first time code track, or nullptr.
Track* FirstTimeCodeTrack(const Movie& movie);

struct TimeCodeAt {
    TimeCodeDef def;
    int32_t frameNumber = 0;
    TimeCodeRecord record;
    std::string sourceName;
};

/// The time code at `mediaTime` of a time code media: the covering sample's
/// frame number plus the whole frames since that sample began. Errors:
/// invalidMedia (not a usable time code media), timeNotInMedia,
/// invalidSampleDescription (the sample's description is not a time code
/// one), invalidSampleNum (a sample shorter than a frame number), a read
/// error, or paramErr from the arithmetic.
OSErr TimeCodeAtMediaTime(const Media& media, TimeValue64 mediaTime, TimeCodeAt* out);

struct TimeCodeTrackParameters {
    TimeCodeDef def;
    int32_t startFrame = 0;          // frame number of the first frame
    std::string sourceName;          // empty: no source reference
    TimeValue64 duration = 0;        // in the movie's scale
    std::vector<uint32_t> referencedBy;  // tracks that get a 'tmcd' reference to it
};

/// Adds a time code track with one sample covering `duration`, its data
/// held in memory until the movie is flattened. Errors: paramErr for a
/// definition with no rate or scale, invalidDuration for a duration that
/// is not positive, trackIDNotFound for a referencing
/// track that is not in the movie (nothing is added then).
OSErr AddTimeCodeTrack(Movie& movie, const TimeCodeTrackParameters& parameters, Track** added);

}  // namespace mtb
