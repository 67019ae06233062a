// Time code arithmetic. Frame numbers count real frames; labels count what
// the clock shows, which in drop-frame mode skips the first labels of every
// minute except each tenth, so 29.97 fps time code keeps up with real time.
#include "movietoolbox/time_code_math.h"

#include <cstdio>
#include <limits>

namespace mtb {
namespace {

constexpr int64_t kMinutesPerDay = 24 * 60;

bool Fits32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Real frames in a day of labels.
int64_t FramesPerDay(const TimeCodeDef& def) {
    const int64_t fps = def.numFrames, drop = DroppedFramesPerMinute(def);
    return kMinutesPerDay * 60 * fps - (kMinutesPerDay - kMinutesPerDay / 10) * drop;
}

// Real frame count (non-negative) -> label count.
int64_t FramesToLabels(const TimeCodeDef& def, int64_t frames) {
    const int64_t drop = DroppedFramesPerMinute(def);
    if (drop == 0) return frames;
    const int64_t perMinute = 60 * int64_t(def.numFrames) - drop;
    const int64_t perTenMinutes = 10 * perMinute + drop;  // the tenth minute keeps its labels
    const int64_t tens = frames / perTenMinutes, rest = frames % perTenMinutes;
    // The first minute of each ten is whole; each later one began `drop` labels in.
    const int64_t laterMinutes = rest < 60 * int64_t(def.numFrames) ? 0 : (rest - drop) / perMinute;
    return frames + drop * (9 * tens + laterMinutes);
}

}  // namespace

int DroppedFramesPerMinute(const TimeCodeDef& def) {
    if (!(def.flags & tcDropFrame) || def.numFrames == 0 || def.numFrames % 30 != 0) return 0;
    return def.numFrames / 15;
}

OSErr FrameNumberToTimeCode(const TimeCodeDef& def, int32_t frameNumber, TimeCodeRecord* out) {
    if (!out || def.numFrames == 0) return paramErr;
    if (frameNumber < 0 && !(def.flags & tcNegTimesOK)) return paramErr;
    *out = {};
    if (def.flags & tcCounter) {
        out->c = int32_t(FloorDiv(frameNumber, def.numFrames));
        return noErr;
    }
    int64_t frames = frameNumber < 0 ? -int64_t(frameNumber) : int64_t(frameNumber);
    if (def.flags & tc24HourMax) frames %= FramesPerDay(def);
    const bool negative = frameNumber < 0 && frames != 0;  // whole days back are 00:00:00:00, not "-0"
    const int64_t fps = def.numFrames;
    const int64_t labels = FramesToLabels(def, frames);
    const int64_t hours = labels / (3600 * fps);
    if (hours > 255) return paramErr;
    out->t.hours = uint8_t(hours);
    out->t.minutes = uint8_t(labels / (60 * fps) % 60) | (negative ? tctNegFlag : 0);
    out->t.seconds = uint8_t(labels / fps % 60);
    out->t.frames = uint8_t(labels % fps);
    return noErr;
}

OSErr TimeCodeToFrameNumber(const TimeCodeDef& def, const TimeCodeRecord& record, int32_t* frameNumber) {
    if (!frameNumber || def.numFrames == 0) return paramErr;
    const int64_t fps = def.numFrames;
    if (def.flags & tcCounter) {
        const int64_t frames = int64_t(record.c) * fps;
        if ((frames < 0 && !(def.flags & tcNegTimesOK)) || !Fits32(frames)) return paramErr;
        *frameNumber = int32_t(frames);
        return noErr;
    }
    const TimeCodeTime& t = record.t;
    const bool negative = t.minutes & tctNegFlag;
    const int64_t minutes = t.minutes & ~tctNegFlag;
    if (minutes > 59 || t.seconds > 59 || t.frames >= fps) return paramErr;
    if (negative && !(def.flags & tcNegTimesOK)) return paramErr;
    if ((def.flags & tc24HourMax) && t.hours > 23) return paramErr;
    const int64_t drop = DroppedFramesPerMinute(def);
    if (drop && t.seconds == 0 && minutes % 10 != 0 && t.frames < drop) return paramErr;  // a skipped label
    const int64_t totalMinutes = int64_t(t.hours) * 60 + minutes;
    const int64_t labels = (totalMinutes * 60 + t.seconds) * fps + t.frames;
    const int64_t frames = labels - drop * (totalMinutes - totalMinutes / 10);
    const int64_t value = negative ? -frames : frames;
    if (!Fits32(value)) return paramErr;
    *frameNumber = int32_t(value);
    return noErr;
}

std::string TimeCodeToString(const TimeCodeDef& def, const TimeCodeRecord& record) {
    char text[32];
    if (def.flags & tcCounter) {
        std::snprintf(text, sizeof text, "%d", int(record.c));
        return text;
    }
    const TimeCodeTime& t = record.t;
    std::snprintf(text, sizeof text, "%s%02u:%02u:%02u%c%02u", (t.minutes & tctNegFlag) ? "-" : "", unsigned(t.hours),
                  unsigned(t.minutes & ~tctNegFlag), unsigned(t.seconds), (def.flags & tcDropFrame) ? ';' : ':',
                  unsigned(t.frames));
    return text;
}

int64_t FramesInTime(const TimeCodeDef& def, int64_t time, TimeScale scale) {
    if (scale <= 0 || def.frameDuration <= 0 || def.fTimeScale <= 0) return 0;
    const __int128 num = __int128(time) * def.fTimeScale;
    const __int128 den = __int128(scale) * def.frameDuration;
    __int128 q = num / den;
    if (num % den != 0 && num < 0) --q;
    return int64_t(q);
}

}  // namespace mtb
