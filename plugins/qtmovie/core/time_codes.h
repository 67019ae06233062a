// Time codes over the engine, with no host types: the fields a time code
// object keeps and their definition and record, time code tracks made from
// creation settings, time codes read at a media time with their source
// name, their text, and a movie's first time code track.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/quickdraw_colors.h"
#include "movietoolbox/time_codes.h"

namespace qtmovie {

/// A time code's definition and record as a time code object lays them
/// out (the record as its four bytes).
struct TimeCodeFields {
    int32_t flags;
    int32_t timeScale;
    int32_t frameDuration;
    uint8_t numberOfFrames;
    uint8_t reserved;
    RecordBytes record;
};

TimeCodeDef DefinitionOf(const TimeCodeFields& f);
/// The record: its bytes as hours, minutes, seconds and frames, and as the counter.
TimeCodeRecord RecordOf(const TimeCodeFields& f);
/// Stores a definition and a record (the counter, or the four time bytes).
void Store(TimeCodeFields& f, const TimeCodeDef& def, const TimeCodeRecord& record);

/// A flag property's value: `param` is the bit, negative for a flag that
/// is on while the bit is clear.
bool FlagProperty(int32_t flags, intptr_t param);
int32_t WithFlagProperty(int32_t flags, intptr_t param, bool on);

/// What a new time code track starts from and how it shows.
struct TimeCodeTrackSettings {
    int32_t height = 20;  // raised to the font's line height
    bool isNeg = false;
    int32_t frameDuration = 100;
    int32_t numberOfFrames = 30;
    bool dropFrames = true;
    bool useTimeCode = true;  // false: a counter
    bool use24Hours = true;
    int32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    int32_t timeScale = 2997;
    int32_t counterStartValue = 0;
    bool displayBelowVideo = true;
    std::optional<std::string> sourceName;  // none: no source reference
    std::optional<std::string> fontName;    // none: font 0
    bool displayTimeCode = false;
    int32_t fontFace = -1, fontSize = -1;   // negative: the default
    uint32_t fontForeColor = 0, fontBackColor = 0xFFFFFF;
};

/// The definition and the first frame's record the settings describe.
TimeCodeDef DefinitionOf(const TimeCodeTrackSettings& s);
TimeCodeRecord StartOf(const TimeCodeTrackSettings& s);

/// Adds a time code track to `movie` for its first video track, one sample
/// over the whole movie, referenced by the video track; its height is
/// raised in `settings` to the font's line height. The engine's result;
/// -2030 (track not in movie) without a video track.
int32_t AddTimeCodeTrack(uint32_t movie, TimeCodeTrackSettings& settings);

/// A time code read from a time code media.
struct TimeCodeValue {
    int32_t frame = 0;
    TimeCodeDef def;
    TimeCodeRecord record;
    std::optional<std::string> sourceName;  // the source reference's name item, bytes as stored
};

/// The time code at `mediaTime`, with its source name; the engine's result.
int32_t TimeCodeAt(uint32_t handler, int32_t mediaTime, TimeCodeValue* out);
/// The time code now (no source name).
int32_t CurrentTimeCodeOf(uint32_t handler, TimeCodeValue* out);
/// The string form of a time code; the engine's result.
int32_t TimeCodeText(uint32_t handler, const TimeCodeDef& def, const TimeCodeRecord& record, std::string* text);

/// The source name in a source reference: the first 'name' item's text
/// (16-bit length, 16-bit language, then the bytes).
std::optional<std::string> SourceNameOf(UserData source);

/// The media handler of a movie's first time code track (and the track), 0 for none.
uint32_t MovieTimeCodeHandler(uint32_t movie, uint32_t* track = nullptr);
bool MovieHasTimeCodeTrack(uint32_t movie);
void DeleteMovieTimeCodeTracks(uint32_t movie);
/// The movie's current time code as text; none without a time code track or on failure.
std::optional<std::string> MovieTimeCodeText(uint32_t movie);
bool TimeCodeShown(uint32_t movie);
/// Shows or hides the first time code track (its display flag and its enabled state).
void ShowTimeCode(uint32_t movie, bool shown);

/// The number of a font name (at most 255 bytes of it).
int16_t FontNumberOf(std::string_view name);

}  // namespace qtmovie
