// Time code arithmetic against a clock that counts labels one frame at a
// time (skipping the dropped labels as they come up), edge tables with the
// strings time code readers show, and 'tmcd' descriptions and samples in
// the layout ffmpeg writes.
#include <gtest/gtest.h>

#include "movietoolbox/time_code_math.h"
#include "model/sample_description.h"
#include "model/time_code_track.h"

using namespace mtb;

namespace {

TimeCodeDef Def(int32_t flags, TimeScale scale, TimeValue duration, uint8_t fps) {
    TimeCodeDef d;
    d.flags = flags;
    d.fTimeScale = scale;
    d.frameDuration = duration;
    d.numFrames = fps;
    return d;
}

const TimeCodeDef kDf2997 = Def(tcDropFrame | tc24HourMax | tcNegTimesOK, 30000, 1001, 30);
const TimeCodeDef kDf5994 = Def(tcDropFrame | tc24HourMax, 60000, 1001, 60);
const TimeCodeDef kNd25 = Def(tc24HourMax, 25, 1, 25);
const TimeCodeDef kNd30Open = Def(0, 30, 1, 30);  // no 24-hour wrap, no negatives

// The independent clock: one label per frame, carrying into seconds,
// minutes and hours; a new minute not divisible by ten starts `drop`
// labels in.
struct LabelClock {
    int fps, drop, h = 0, m = 0, s = 0, f = 0;
    void Tick() {
        if (++f < fps) return;
        f = 0;
        if (++s < 60) return;
        s = 0;
        if (++m == 60) {
            m = 0;
            ++h;
        }
        if (m % 10 != 0) f = drop;
    }
    std::string Text(char separator) const {
        char t[32];
        std::snprintf(t, sizeof t, "%02d:%02d:%02d%c%02d", h, m, s, separator, f);
        return t;
    }
};

std::string StringOf(const TimeCodeDef& def, int32_t frame) {
    TimeCodeRecord r;
    if (FrameNumberToTimeCode(def, frame, &r) != noErr) return "error";
    return TimeCodeToString(def, r);
}

void CheckEveryFrame(const TimeCodeDef& def, int drop, int32_t frames) {
    LabelClock clock{def.numFrames, drop};
    const char separator = (def.flags & tcDropFrame) ? ';' : ':';
    for (int32_t n = 0; n < frames; ++n, clock.Tick()) {
        TimeCodeRecord r;
        ASSERT_EQ(FrameNumberToTimeCode(def, n, &r), noErr) << n;
        ASSERT_EQ(TimeCodeToString(def, r), clock.Text(separator)) << "frame " << n;
        int32_t back = -1;
        ASSERT_EQ(TimeCodeToFrameNumber(def, r, &back), noErr) << n;
        ASSERT_EQ(back, n);
    }
}

TEST(TimeCode, EveryFrameMatchesTheCountingClock) {
    CheckEveryFrame(kDf2997, 2, 24 * 107892);  // a whole day of 29.97 drop frame
    CheckEveryFrame(kDf5994, 4, 2 * 215784);   // two hours of 59.94
    CheckEveryFrame(kNd25, 0, 90000);          // one hour of 25 fps
}

TEST(TimeCode, Edges) {
    struct Case {
        const TimeCodeDef* def;
        int32_t frame;
        const char* text;
    };
    const Case cases[] = {
        {&kDf2997, 1799, "00:00:59;29"},     {&kDf2997, 1800, "00:01:00;02"},
        {&kDf2997, 3597, "00:01:59;29"},     {&kDf2997, 3598, "00:02:00;02"},
        {&kDf2997, 17981, "00:09:59;29"},    {&kDf2997, 17982, "00:10:00;00"},
        {&kDf2997, 17983, "00:10:00;01"},    {&kDf2997, 19781, "00:10:59;29"},
        {&kDf2997, 19782, "00:11:00;02"},    {&kDf2997, 107892, "01:00:00;00"},
        {&kDf2997, 24 * 107892 - 1, "23:59:59;29"}, {&kDf2997, 24 * 107892, "00:00:00;00"},
        {&kDf2997, -1, "-00:00:00;01"},      {&kDf2997, -1800, "-00:01:00;02"},
        {&kDf2997, -107892, "-01:00:00;00"}, {&kDf2997, -24 * 107892, "00:00:00;00"},
        {&kDf5994, 3599, "00:00:59;59"},     {&kDf5994, 3600, "00:01:00;04"},
        {&kDf5994, 35963, "00:09:59;59"},    {&kDf5994, 35964, "00:10:00;00"},
        {&kDf5994, 215784, "01:00:00;00"},   {&kDf5994, -1, "error"},
        {&kNd25, 90000, "01:00:00:00"},      {&kNd25, 24 * 90000, "00:00:00:00"},
        {&kNd30Open, 24 * 108000, "24:00:00:00"}, {&kNd30Open, 256 * 108000, "error"},
        {&kNd30Open, -1, "error"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringOf(*c.def, c.frame), c.text) << c.frame;
}

TEST(TimeCode, RecordsThatNameNoFrame) {
    struct Case {
        const TimeCodeDef* def;
        TimeCodeTime t;
        OSErr result;
        int32_t frame;
    };
    const Case cases[] = {
        {&kDf2997, {0, 1, 0, 0}, paramErr, 0},     // dropped labels
        {&kDf2997, {0, 1, 0, 1}, paramErr, 0},
        {&kDf2997, {0, 1, 0, 2}, noErr, 1800},
        {&kDf2997, {0, 10, 0, 0}, noErr, 17982},   // every tenth minute keeps them
        {&kDf5994, {0, 1, 0, 3}, paramErr, 0},
        {&kDf2997, {0, 0, 0, 30}, paramErr, 0},    // frames, seconds, minutes out of range
        {&kDf2997, {0, 0, 60, 0}, paramErr, 0},
        {&kDf2997, {0, 60, 0, 0}, paramErr, 0},
        {&kDf2997, {24, 0, 0, 0}, paramErr, 0},    // past a 24-hour clock
        {&kNd30Open, {24, 0, 0, 0}, noErr, 24 * 108000},
        {&kDf2997, {1, tctNegFlag, 0, 0}, noErr, -107892},
        {&kNd30Open, {0, tctNegFlag, 0, 1}, paramErr, 0},  // negative without tcNegTimesOK
    };
    for (const Case& c : cases) {
        TimeCodeRecord r;
        r.t = c.t;
        int32_t frame = 0;
        EXPECT_EQ(TimeCodeToFrameNumber(*c.def, r, &frame), c.result) << int(c.t.hours) << ":" << int(c.t.minutes);
        if (c.result == noErr) {
            EXPECT_EQ(frame, c.frame);
        }
    }
}

TEST(TimeCode, CounterMode) {
    const TimeCodeDef counter = Def(tcCounter | tcNegTimesOK, 2997, 100, 30);
    TimeCodeRecord r;
    ASSERT_EQ(FrameNumberToTimeCode(counter, 95, &r), noErr);
    EXPECT_EQ(r.c, 3);
    EXPECT_EQ(TimeCodeToString(counter, r), "3");
    ASSERT_EQ(FrameNumberToTimeCode(counter, -1, &r), noErr);
    EXPECT_EQ(r.c, -1);
    EXPECT_EQ(TimeCodeToString(counter, r), "-1");
    int32_t frame = 0;
    r.c = 7;
    ASSERT_EQ(TimeCodeToFrameNumber(counter, r, &frame), noErr);
    EXPECT_EQ(frame, 210);
    r.c = INT32_MAX;
    EXPECT_EQ(TimeCodeToFrameNumber(counter, r, &frame), paramErr);
    EXPECT_EQ(FrameNumberToTimeCode(Def(tcCounter, 600, 20, 30), -1, &r), paramErr);
}

TEST(TimeCode, DefaultsAndFrameCounts) {
    const TimeCodeDef d;  // 29.97 drop frame, 24-hour clock
    EXPECT_EQ(StringOf(d, 0), "00:00:00;00");
    EXPECT_EQ(DroppedFramesPerMinute(d), 2);
    EXPECT_EQ(DroppedFramesPerMinute(Def(tcDropFrame, 2500, 100, 25)), 0);
    EXPECT_EQ(FrameNumberToTimeCode(Def(0, 600, 20, 0), 0, nullptr), paramErr);
    // Frames elapsed at a media time: floor, in the media's own scale.
    EXPECT_EQ(FramesInTime(d, 299, 2997), 2);
    EXPECT_EQ(FramesInTime(d, 300, 2997), 3);
    EXPECT_EQ(FramesInTime(d, 600, 600), 29);  // one second of 29.97
    EXPECT_EQ(FramesInTime(d, -1, 2997), -1);
    EXPECT_EQ(FramesInTime(d, 100, 0), 0);
}

// The entry ffmpeg writes for -timecode 01:00:00;00 at 30000/1001 with
// reel name TAPE1, after its size and format.
const uint8_t kFfmpegEntry[] = {
    0, 0, 0, 0, 0, 0, 0, 1,                   // reserved, data reference 1
    0, 0, 0, 0,                               // reserved
    0, 0, 0, 1,                               // drop frame
    0, 0, 0x75, 0x30, 0, 0, 0x03, 0xe9,       // 30000, 1001
    30, 0,                                    // frames, padding
    0, 0, 0, 0x11, 'n', 'a', 'm', 'e', 0, 5, 0, 0, 'T', 'A', 'P', 'E', '1'};

TEST(TimeCodeDescription, ReadsAndRebuildsTheFileEntry) {
    const SampleDescription d = ParseSampleDescription(kTimeCodeType, kTimeCodeType, kFfmpegEntry, sizeof kFfmpegEntry);
    ASSERT_EQ(d.kind, DescriptionKind::TimeCode);
    EXPECT_EQ(d.timeCode.def, Def(tcDropFrame, 30000, 1001, 30));
    EXPECT_EQ(SourceNameOf(d.timeCode.sourceReference), "TAPE1");
    EXPECT_TRUE(d.extensions.empty());
    const std::vector<uint8_t> rebuilt = BuildSampleDescriptionBody(d);
    EXPECT_EQ(rebuilt, std::vector<uint8_t>(std::begin(kFfmpegEntry), std::end(kFfmpegEntry)));
    EXPECT_EQ(SourceReferenceFor("TAPE1"), std::vector<uint8_t>(kFfmpegEntry + 26, std::end(kFfmpegEntry)));

    // Too short for the definition: kept whole as the base kind.
    const SampleDescription cut = ParseSampleDescription(kTimeCodeType, kTimeCodeType, kFfmpegEntry, 20);
    EXPECT_EQ(cut.kind, DescriptionKind::Base);
    EXPECT_EQ(BuildSampleDescriptionBody(cut), std::vector<uint8_t>(kFfmpegEntry, kFfmpegEntry + 20));
}

TEST(TimeCodeDescription, SourceNamesFromDamagedReferences) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* name;
    };
    const Case cases[] = {
        {{}, ""},
        {{0, 0, 0, 0x11, 'n', 'a', 'm', 'e', 0, 9, 0, 0, 'T', 'A', 'P', 'E', '1'}, "TAPE1"},  // length past the item
        {{0, 0, 0, 0x40, 'n', 'a', 'm', 'e', 0, 1, 0, 0, 'X'}, ""},                          // item past the end
        {{0, 0, 0, 0x04, 'n', 'a', 'm', 'e'}, ""},                                          // size below a header
        {{0, 0, 0, 0x09, 'x', 'x', 'x', 'x', 0, 0, 0, 0, 0x0d, 'n', 'a', 'm', 'e', 0, 1, 0, 0, 'Y'}, "Y"},
    };
    for (const Case& c : cases) EXPECT_EQ(SourceNameOf(c.bytes), c.name);
}

TEST(TimeCodeSample, FrameNumbers) {
    for (int32_t n : {0, 107892, -1, INT32_MIN, INT32_MAX}) {
        const std::vector<uint8_t> b = BuildTimeCodeSample(n);
        int32_t back = 0;
        ASSERT_TRUE(ParseTimeCodeSample(b.data(), b.size(), &back));
        EXPECT_EQ(back, n);
    }
    EXPECT_EQ(BuildTimeCodeSample(107892), (std::vector<uint8_t>{0, 1, 0xa5, 0x74}));
    int32_t n = 5;
    EXPECT_FALSE(ParseTimeCodeSample(kFfmpegEntry, 3, &n));
}

}  // namespace
