// Chapter lists: a text track that an enabled track points at through a
// 'chap' reference; each sample is one chapter, its text the title. Files
// without one may carry a 'chpl' list in the movie's user data instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/movie.h"

namespace mtb {

constexpr OSType kChapterReference = FourCC("chap");

struct Chapter {
    TimeValue64 start = 0;     // movie time
    TimeValue64 duration = 0;  // movie time units
    std::string title;
};

/// The chapter track of the first enabled track that has one; nullptr when
/// no enabled track points at a text track with 'chap'.
Track* ChapterTrackOf(const Movie& movie);
/// The movie's chapters in time order: the chapter track's samples, or
/// without one the movie's 'chpl' user data list; empty when neither is
/// there.
std::vector<Chapter> ReadChapters(const Movie& movie);

struct ChapterEntry {
    std::string title;
    TimeValue64 duration = 0;  // movie time units
};

/// Adds a disabled text track of one sample per entry, one after the other
/// from time 0, in the time scale of the referencing track's media, and a
/// 'chap' reference to it from that track. Errors: trackIDNotFound,
/// invalidDuration (an entry's duration is not positive; nothing is added).
OSErr AddChapterTrack(Movie& movie, uint32_t referencingTrackId, const std::vector<ChapterEntry>& entries,
                      Track** added = nullptr);

}  // namespace mtb
