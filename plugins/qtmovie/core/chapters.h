// Text and chapter tracks over the engine, with no host types: chapter
// times (the starts of a text track's samples, in movie time) and texts,
// text tracks made from chapter entries, the chapter relation between
// tracks, and removing text tracks with every reference to them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movietoolbox/movies.h"
#include "movietoolbox/tracks.h"

namespace qtmovie {

/// One chapter as a text sample: its text (bytes as given) and its style.
struct ChapterEntry {
    std::string text;
    int32_t duration = 0;  // movie time units
    int16_t fontNumber = 0, fontSize = 0;
    uint8_t face = 0;
    std::optional<uint32_t> textColor, backColor, highlightColor;  // host colours; none: not set
    int16_t justification = 0;
    int32_t displayFlags = 0, scrollDelay = 0;
    int16_t highlightStart = 0, highlightEnd = 0;
};

/// The first chapter's time, -1 for none; `err` is the engine's last result.
TimeValue FirstChapterTime(Track track, int32_t* err);
/// The chapter after `time`, -1 for none.
TimeValue NextChapterTime(Track track, TimeValue time, int32_t* err);
/// The chapters, stopping at -1, at an error and at a time that does not move on.
int32_t ChapterCount(Track track, int32_t* err);
/// Chapter `index` (from 1), -1 for none.
TimeValue ChapterTime(Track track, int32_t index, int32_t* err);
/// The text of the sample at movie time `time` (a 16-bit big-endian byte
/// count, then the text); none when the sample cannot be read.
std::optional<std::string> ChapterText(Track track, TimeValue time, int32_t* err);

/// A new enabled text track below the first track of `referenceType`, as
/// wide as it and 20 high, in its media's scale, one sample per entry;
/// the chapter track of that track when asked. 0 when there is no such
/// track or the text media cannot be made.
Track AddTextTrack(Movie movie, OSType referenceType, const std::vector<ChapterEntry>& entries, bool isChapterTrack);
/// Removes text track `index` (1-based, within 16 bits) or, for 0, every
/// text track; 0, or -2028 (bad track index) when none was removed.
int32_t RemoveTextTracks(Movie movie, int32_t index);

/// The chapter track of the movie's first enabled track that has one, 0 for none.
Track MovieChapterTrack(Movie movie);
/// Whether another track of the movie names `track` as its chapter track.
bool IsChapterTrack(Track track);
/// Makes `text` the chapter track of the movie's first enabled track of
/// `type`, or removes that track's chapter reference; -50 without such a track.
int32_t MarkChapterTrack(Track text, OSType type, bool isChapterTrack);

}  // namespace qtmovie
