// Time code arithmetic: a time code definition (flags, frame duration in a
// time scale, frames per second), frame numbers <-> time code records with
// drop-frame counting, and the record's string form. No host, no files.
#pragma once
#include <cstdint>
#include <string>

#include "movietoolbox/errors.h"
#include "movietoolbox/types.h"

namespace mtb {

enum TimeCodeFlags : int32_t {
    tcDropFrame = 1 << 0,
    tc24HourMax = 1 << 1,
    tcNegTimesOK = 1 << 2,
    tcCounter = 1 << 3,
};

/// Set on a record's minutes when the time is negative.
constexpr uint8_t tctNegFlag = 0x80;

struct TimeCodeDef {
    int32_t flags = tcDropFrame | tc24HourMax;
    TimeScale fTimeScale = 2997;
    TimeValue frameDuration = 100;
    uint8_t numFrames = 30;  // frames per second; per counter tick in counter mode
    uint8_t padding = 0;
    bool operator==(const TimeCodeDef&) const = default;
};

struct TimeCodeTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;  // tctNegFlag marks a negative time
    uint8_t seconds = 0;
    uint8_t frames = 0;
    bool operator==(const TimeCodeTime&) const = default;
};

/// Hours, minutes, seconds and frames, or a counter in counter mode.
struct TimeCodeRecord {
    TimeCodeTime t;
    int32_t c = 0;
    bool operator==(const TimeCodeRecord&) const = default;
};

/// Frames each minute leaves out of its count in drop-frame mode (none in
/// the nine of ten minutes divisible by ten): 2 at 30 fps, 4 at 60 fps, 0
/// for rates that are no multiple of 30 or without the drop flag.
int DroppedFramesPerMinute(const TimeCodeDef& def);

/// Frame number -> record. Errors: paramErr for a zero frame rate, a
/// negative frame without tcNegTimesOK, or hours beyond 255 without
/// tc24HourMax (with it the count wraps every 24 hours).
OSErr FrameNumberToTimeCode(const TimeCodeDef& def, int32_t frameNumber, TimeCodeRecord* out);

/// Record -> frame number. Errors: paramErr for fields out of range
/// (minutes or seconds past 59, frames past the rate, a label drop frame
/// leaves out) or a negative record without tcNegTimesOK.
OSErr TimeCodeToFrameNumber(const TimeCodeDef& def, const TimeCodeRecord& record, int32_t* frameNumber);

/// "HH:MM:SS:FF", ';' before the frames in drop-frame mode, '-' first for a
/// negative time; counter mode gives the counter in decimal.
std::string TimeCodeToString(const TimeCodeDef& def, const TimeCodeRecord& record);

/// Whole frames in `time` units of `scale` (floor), for the media time
/// since a time code sample's start.
int64_t FramesInTime(const TimeCodeDef& def, int64_t time, TimeScale scale);

}  // namespace mtb
