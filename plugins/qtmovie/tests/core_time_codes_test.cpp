// The time code core over the engine: creation settings become the
// definition and first record, a time code track added to a movie reads
// back with its start and source name, shows and hides, and goes away;
// the fields a time code object keeps round-trip its definition and record.
#include <gtest/gtest.h>

#include <cstring>

#include "core/time_codes.h"
#include "movietoolbox/media.h"
#include "movietoolbox/memory.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/tracks.h"

namespace {

using namespace qtmovie;

constexpr OSType k(const char (&s)[5]) { return mtb::FourCC(s); }

TEST(QTMovieTimeCodes, SettingsGiveTheDefinitionAndStart) {
    struct Case {
        bool useTimeCode, dropFrames, isNeg, use24Hours;
        int32_t flags;
    };
    for (const Case& c : {Case{true, true, false, true, mtb::tcDropFrame | mtb::tc24HourMax},
                          Case{true, false, true, false, mtb::tcNegTimesOK},
                          Case{false, true, true, true, mtb::tcCounter}}) {
        TimeCodeTrackSettings s;
        s.useTimeCode = c.useTimeCode, s.dropFrames = c.dropFrames, s.isNeg = c.isNeg, s.use24Hours = c.use24Hours;
        s.hours = 1, s.minutes = 2, s.seconds = 3, s.frames = 4, s.counterStartValue = 77;
        const TimeCodeDef def = DefinitionOf(s);
        EXPECT_EQ(def.flags, c.flags);
        EXPECT_EQ(def.fTimeScale, 2997);
        EXPECT_EQ(def.frameDuration, 100);
        EXPECT_EQ(def.numFrames, 30);
        const TimeCodeRecord start = StartOf(s);
        if (c.useTimeCode) {
            EXPECT_EQ(start.t.hours, 1);
            EXPECT_EQ(start.t.minutes, c.isNeg ? (2 | mtb::tctNegFlag) : 2) << "negative times carry the sign bit";
            EXPECT_EQ(start.t.frames, 4);
        } else {
            EXPECT_EQ(start.c, 77);
        }
    }
}

TEST(QTMovieTimeCodes, FieldsKeepTheRecordAsCounterOrTime) {
    TimeCodeFields f{};
    TimeCodeDef def;
    TimeCodeRecord r;
    r.t = {10, 20, 30, 5};
    Store(f, def, r);
    EXPECT_EQ(RecordOf(f).t.minutes, 20);
    EXPECT_EQ(DefinitionOf(f).flags, def.flags);
    def.flags = mtb::tcCounter;
    r.c = -12345;
    Store(f, def, r);
    EXPECT_EQ(RecordOf(f).c, -12345);
    // A flag property with a negative parameter is on while its bit is clear.
    EXPECT_TRUE(FlagProperty(0, -intptr_t(mtb::tcCounter)));
    EXPECT_EQ(WithFlagProperty(0, -intptr_t(mtb::tcCounter), false), mtb::tcCounter);
    EXPECT_EQ(WithFlagProperty(mtb::tcDropFrame, mtb::tcDropFrame, false), 0);
}

class TimeCodeTrack : public ::testing::Test {
protected:
    void SetUp() override {
        movie_ = NewMovie(0);
        SetMovieTimeScale(movie_, 600);
    }
    void TearDown() override { DisposeMovie(movie_); }

    // A 320 x 240 video track of one sample lasting two seconds.
    void AddVideo() {
        const Track t = NewMovieTrack(movie_, 320 << 16, 240 << 16, 0);
        const Media m = NewTrackMedia(t, k("vide"), 600, nullptr, 0);
        ASSERT_NE(m, 0u);
        Handle data = NewHandleClear(4);
        Handle desc = NewHandleClear(16);
        SampleDescriptionHeader head{16, k("raw "), 0, 0, 1};
        std::memcpy(*desc, &head, sizeof head);
        ASSERT_EQ(BeginMediaEdits(m), 0);
        ASSERT_EQ(AddMediaSample(m, data, 0, 4, 1200, desc, 1, 0, nullptr), 0);
        ASSERT_EQ(EndMediaEdits(m), 0);
        ASSERT_EQ(InsertMediaIntoTrack(t, 0, 0, GetMediaDuration(m), 0x10000), 0);
        DisposeHandle(data);
        DisposeHandle(desc);
    }

    Movie movie_ = 0;
};

TEST_F(TimeCodeTrack, WithoutVideoNothingIsAdded) {
    TimeCodeTrackSettings s;
    s.height = 3;
    EXPECT_EQ(AddTimeCodeTrack(movie_, s), -2030);
    EXPECT_EQ(s.height, 3);
    EXPECT_FALSE(MovieHasTimeCodeTrack(movie_));
    EXPECT_FALSE(MovieTimeCodeText(movie_));
}

TEST_F(TimeCodeTrack, AddedTrackReadsBackAndGoesAway) {
    AddVideo();
    TimeCodeTrackSettings s;
    s.height = 1;
    s.hours = 1;
    s.sourceName = "Tape 7";
    s.displayTimeCode = true;
    ASSERT_EQ(AddTimeCodeTrack(movie_, s), 0);
    EXPECT_GT(s.height, 1) << "raised to the font's line height";
    ASSERT_TRUE(MovieHasTimeCodeTrack(movie_));

    uint32_t track = 0;
    const uint32_t mh = MovieTimeCodeHandler(movie_, &track);
    ASSERT_NE(mh, 0u);
    EXPECT_EQ(GetTrackDuration(track), 1200);
    Fixed w = 0, h = 0;
    GetTrackDimensions(track, &w, &h);
    EXPECT_EQ(w, 320 << 16);
    MatrixRecord m;
    GetTrackMatrix(track, &m);
    EXPECT_EQ(m.m[2][1], 240 << 16) << "below the video";

    TimeCodeValue at;
    ASSERT_EQ(TimeCodeAt(mh, 0, &at), 0);
    EXPECT_EQ(at.record.t.hours, 1);
    EXPECT_EQ(at.record.t.minutes, 0);
    EXPECT_EQ(at.sourceName, std::optional<std::string>("Tape 7"));
    std::string text;
    ASSERT_EQ(TimeCodeText(mh, at.def, at.record, &text), 0);
    EXPECT_EQ(text, "01:00:00;00");
    EXPECT_EQ(MovieTimeCodeText(movie_), std::optional<std::string>("01:00:00;00"));

    EXPECT_TRUE(TimeCodeShown(movie_));
    ShowTimeCode(movie_, false);
    EXPECT_FALSE(TimeCodeShown(movie_));
    EXPECT_FALSE(GetTrackEnabled(track));

    DeleteMovieTimeCodeTracks(movie_);
    EXPECT_FALSE(MovieHasTimeCodeTrack(movie_));
    EXPECT_EQ(MovieTimeCodeHandler(movie_), 0u);
}

}  // namespace
