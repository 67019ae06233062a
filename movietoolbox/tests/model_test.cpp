// The model's arithmetic: fixed point, time scales, the movie-to-media
// mapping through edits, sample table reconciliation and lookups, sample
// descriptions and user data.
#include <gtest/gtest.h>

#include <climits>

#include "core/fixed_math.h"
#include "model/edit_list.h"
#include "model/sample_description.h"
#include "model/sample_table.h"
#include "model/user_data.h"

using namespace mtb;

namespace {

TEST(FixedMath, Conversions) {
    EXPECT_EQ(FixRatio(1, 3), 21845);
    EXPECT_EQ(FixRatio(-1, 2), -0x8000);
    EXPECT_EQ(FixRatio(1, 0), INT32_MAX);
    EXPECT_EQ(FixMul(0x18000, 0x20000), 0x30000);
    EXPECT_EQ(FixMul(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(FixDiv(kFixed1, 0), INT32_MAX);
    EXPECT_EQ(FixDiv(3 * kFixed1, 2 * kFixed1), 0x18000);
    EXPECT_EQ(Fix2Long(0x18000), 2);
    EXPECT_EQ(Fix2Long(-0x18000), -2);
    EXPECT_EQ(Long2Fix(40000), INT32_MAX);
    EXPECT_EQ(X2Fix(1e10), INT32_MAX);
    EXPECT_EQ(X2Fix(-0.5), -0x8000);
}

TEST(FixedMath, ConvertTimeScaleTruncatesTowardZero) {
    struct Case {
        TimeValue64 value;
        TimeScale from, to;
        TimeValue64 expected;
    } cases[] = {
        {1, 600, 1000, 1},       {-1, 600, 1000, -1},  {599, 600, 1, 0},     {600, 600, 1, 1},
        {-599, 600, 1, 0},       {7, 0, 600, 0},       {7, 600, 0, 0},       {INT64_MAX, 1, 2, INT64_MAX},
        {INT64_MAX / 3, 3, 3, INT64_MAX / 3},          {1LL << 40, 30000, 1001, (1LL << 40) * 1001 / 30000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertTimeScale(c.value, c.from, c.to), c.expected) << c.value << " " << c.from << "->" << c.to;
    EXPECT_EQ(SaturateTime(1LL << 40), INT32_MAX);
}

TEST(EditList, MovieToMediaTimeThroughEmptyFastAndDwellEdits) {
    EditList list;
    list.edits = {{300, -1, kFixed1}, {600, 0, kFixed1}, {300, 120, 2 * kFixed1}, {100, 60, 0}};
    const TimeScale movieScale = 600, mediaScale = 1200;
    struct Case {
        TimeValue64 t, media;
    } cases[] = {{-1, -1},  {0, -1},     {299, -1},   {300, 0},    {599, 598}, {899, 1198},
                 {900, 120}, {1000, 520}, {1199, 1316}, {1200, 60}, {1299, 60}, {1300, -1}};
    for (const auto& c : cases) EXPECT_EQ(list.TrackToMediaTime(c.t, movieScale, mediaScale), c.media) << c.t;
    EXPECT_EQ(list.Duration(), 1300);
    size_t index = 0;
    TimeValue64 start = 0;
    list.TrackToMediaTime(950, movieScale, mediaScale, &index, &start);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(start, 900);
}

SampleTable Table(std::vector<TimeToSampleRun> times, std::vector<uint32_t> sizes,
                  std::vector<SampleToChunkRun> chunks, size_t chunkCount) {
    SampleTable t;
    t.descriptions.resize(1);
    t.timeRuns = std::move(times);
    t.sizes = std::move(sizes);
    t.declaredCount = uint32_t(t.sizes.size());
    t.chunkRuns = std::move(chunks);
    for (size_t i = 0; i < chunkCount; ++i) t.chunkOffsets.push_back(1000 * (i + 1));
    return t;
}

TEST(SampleTable, CountIsWhatEveryTableJustifies) {
    struct Case {
        const char* name;
        SampleTable table;
        uint32_t count;
        bool clean;
    } cases[] = {
        {"consistent", Table({{4, 10}}, {1, 2, 3, 4}, {{1, 2, 1}}, 2), 4, true},
        {"fewer sizes", Table({{4, 10}}, {1, 2, 3}, {{1, 2, 1}}, 2), 3, false},
        {"fewer times", Table({{2, 10}}, {1, 2, 3, 4}, {{1, 2, 1}}, 2), 2, false},
        {"fewer chunks", Table({{4, 10}}, {1, 2, 3, 4}, {{1, 2, 1}}, 1), 2, false},
        {"first chunk 0", Table({{4, 10}}, {1, 2, 3, 4}, {{0, 2, 1}}, 2), 0, false},
        {"first chunks not increasing", Table({{4, 10}}, {1, 2, 3, 4}, {{1, 1, 1}, {1, 1, 1}}, 4), 1, false},
        {"missing description", Table({{4, 10}}, {1, 2, 3, 4}, {{1, 1, 1}, {3, 1, 2}}, 4), 2, false},
        {"run past the chunk table", Table({{4, 10}}, {1, 2, 3, 4}, {{1, 1, 1}, {9, 1, 1}}, 4), 4, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.table.Finish(), c.clean) << c.name;
        EXPECT_EQ(c.table.sampleCount(), c.count) << c.name;
    }
}

TEST(SampleTable, ConstantSizesAreBoundedByTheData) {
    SampleTable t = Table({{UINT32_MAX, UINT32_MAX}, {UINT32_MAX, UINT32_MAX}}, {}, {{1, UINT32_MAX, 1}}, 3);
    t.constantSize = 100;
    t.declaredCount = UINT32_MAX;
    EXPECT_FALSE(t.Finish(1000));
    EXPECT_EQ(t.sampleCount(), 10u);
    SampleInfo s;
    ASSERT_TRUE(t.Info(10, &s));
    EXPECT_EQ(s.offset, 1000u + 9 * 100);
    EXPECT_FALSE(t.Info(11, &s));
}

TEST(SampleTable, LookupsByNumberAndTime) {
    // 3 samples of 10, 2 of 0, 2 of 5; chunks of 3, 3, 1; sizes 1..7
    SampleTable t = Table({{3, 10}, {2, 0}, {2, 5}}, {1, 2, 3, 4, 5, 6, 7}, {{1, 3, 1}, {3, 1, 1}}, 3);
    t.compositionRuns = {{2, 0}, {1, 4}};
    t.hasSyncTable = true;
    t.syncSamples = {5, 1, 9};
    EXPECT_FALSE(t.Finish()) << "sync sample 9 does not exist";
    ASSERT_EQ(t.sampleCount(), 7u);
    EXPECT_EQ(t.duration(), 40);
    SampleInfo s;
    ASSERT_TRUE(t.Info(5, &s));
    EXPECT_EQ(s.decodeTime, 30);
    EXPECT_EQ(s.chunk, 2u);
    EXPECT_EQ(s.offset, 2000u + 4);
    EXPECT_TRUE(s.sync);
    ASSERT_TRUE(t.Info(3, &s));
    EXPECT_EQ(s.compositionOffset, 4);
    EXPECT_FALSE(s.sync);
    ASSERT_TRUE(t.Info(7, &s));
    EXPECT_EQ(s.chunk, 3u);
    EXPECT_EQ(s.offset, 3000u);
    EXPECT_EQ(s.decodeTime, 35);
    struct Case {
        TimeValue64 time;
        uint32_t sample;
    } cases[] = {{-1, 0}, {0, 1}, {9, 1}, {10, 2}, {29, 3}, {30, 6}, {34, 6}, {35, 7}, {1000, 7}};
    for (const auto& c : cases) EXPECT_EQ(t.SampleAtTime(c.time), c.sample) << c.time;
}

TEST(SampleTable, AppendKeepsRunsAndSyncSet) {
    SampleTable t;
    t.descriptions.resize(1);
    t.Append(10, 5, true, 0);
    t.Append(10, 6, false, 0);
    t.Append(20, 7, true, 3);
    t.SetChunks({3}, {1}, {64});
    ASSERT_TRUE(t.Finish());
    EXPECT_EQ(t.timeRuns, (std::vector<TimeToSampleRun>{{2, 10}, {1, 20}}));
    EXPECT_EQ(t.compositionRuns, (std::vector<CompositionOffsetRun>{{2, 0}, {1, 3}}));
    EXPECT_EQ(t.syncSamples, (std::vector<uint32_t>{1, 3}));
    SampleInfo s;
    ASSERT_TRUE(t.Info(3, &s));
    EXPECT_EQ(s.offset, 64u + 11);
}

TEST(SampleDescription, VideoAndSoundRoundTrip) {
    SampleDescription video;
    video.format = FourCC("rle ");
    video.kind = DescriptionKind::Video;
    video.video.width = 320;
    video.video.height = 240;
    video.video.compressorName = "Animation";
    video.video.depth = 32;
    video.extensions = {0, 0, 0, 10, 'f', 'i', 'e', 'l', 1, 0};
    SampleDescription sound;
    sound.format = FourCC("twos");
    sound.kind = DescriptionKind::Sound;
    sound.sound.version = 1;
    sound.sound.channels = 2;
    sound.sound.sampleRate = 44100u << 16;
    sound.sound.samplesPerPacket = 1;
    sound.sound.bytesPerFrame = 4;
    SampleDescription wide = sound;
    wide.sound = {};
    wide.sound.version = 2;
    wide.sound.sampleRate64 = 96000;
    wide.sound.channels32 = 6;
    wide.sound.bitsPerChannel = 24;
    for (const auto& d : {video, sound, wide}) {
        const auto body = BuildSampleDescriptionBody(d);
        const OSType handler = d.kind == DescriptionKind::Video ? FourCC("vide") : FourCC("soun");
        const auto back = ParseSampleDescription(handler, d.format, body.data(), body.size());
        EXPECT_EQ(back.kind, d.kind);
        EXPECT_EQ(back.video, d.video);
        EXPECT_EQ(back.sound, d.sound);
        EXPECT_EQ(back.extensions, d.extensions);
        EXPECT_EQ(BuildSampleDescriptionBody(back), body);
    }
    EXPECT_EQ(wide.sound.Rate(), 96000);
}

TEST(SampleDescription, ShortEntriesStayOpaque) {
    const uint8_t body[12] = {0, 0, 0, 0, 0, 0, 0, 1, 9, 9, 9, 9};
    const auto d = ParseSampleDescription(FourCC("vide"), FourCC("avc1"), body, sizeof body);
    EXPECT_EQ(d.kind, DescriptionKind::Base);
    EXPECT_EQ(d.dataRefIndex, 1);
    EXPECT_EQ(d.extensions, (std::vector<uint8_t>{9, 9, 9, 9}));
    const auto none = ParseSampleDescription(FourCC("vide"), FourCC("avc1"), body, 4);
    EXPECT_EQ(none.dataRefIndex, 0) << "no data reference: its samples cannot be read";
}

TEST(UserData, IndexedPerType) {
    UserData u;
    u.Add(FourCC("name"), {'a'});
    u.Add(FourCC("LOOP"), {0, 0, 0, 1});
    u.Add(FourCC("name"), {'b'});
    EXPECT_EQ(u.Count(FourCC("name")), 2u);
    ASSERT_NE(u.Find(FourCC("name"), 2), nullptr);
    EXPECT_EQ(u.Find(FourCC("name"), 2)->data, (std::vector<uint8_t>{'b'}));
    EXPECT_EQ(u.Find(FourCC("name"), 3), nullptr);
    EXPECT_EQ(u.NextType(0), FourCC("name"));
    EXPECT_EQ(u.NextType(FourCC("name")), FourCC("LOOP"));
    EXPECT_EQ(u.NextType(FourCC("LOOP")), 0u);
    EXPECT_TRUE(u.Remove(FourCC("name"), 1));
    EXPECT_EQ(u.Find(FourCC("name"), 1)->data, (std::vector<uint8_t>{'b'}));
    EXPECT_FALSE(u.Remove(FourCC("ctyp"), 1));
}

}  // namespace
