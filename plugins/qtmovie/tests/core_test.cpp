// Colours and time code record bytes, and drop-frame time codes at minute
// and tenth-minute edges through a time code media handler, against a
// clock that counts labels one at a time.
#include <gtest/gtest.h>

#include <vector>

#include "core/quickdraw_colors.h"
#include "movietoolbox/time_codes.h"

namespace {

using qtmovie::Rgb16;

TEST(QTMovieCore, ColoursWidenAndNarrow) {
    struct Case {
        uint32_t host;
        Rgb16 wide;
    };
    for (const Case& c : {Case{0x000000, {0, 0, 0}}, Case{0xFFFFFF, {0xFFFF, 0xFFFF, 0xFFFF}},
                          Case{0x12AB7F, {0x1212, 0xABAB, 0x7F7F}}}) {
        const Rgb16 w = qtmovie::ToRgb16(c.host);
        EXPECT_EQ(w.red, c.wide.red);
        EXPECT_EQ(w.green, c.wide.green);
        EXPECT_EQ(w.blue, c.wide.blue);
        EXPECT_EQ(qtmovie::ToHostColor(w), c.host);
    }
    EXPECT_EQ(qtmovie::ToHostColor({0x12FF, 0x3400, 0x56AA}), 0x123456u) << "the high byte of each";
}

TEST(QTMovieCore, RecordBytesAndFlags) {
    qtmovie::RecordBytes r;
    r.SetCounter(-5);
    EXPECT_EQ(r.Counter(), -5);
    EXPECT_EQ(qtmovie::WithFlag(0x3, 0x8, true), 0xB);
    EXPECT_EQ(qtmovie::WithFlag(0xB, 0x8, false), 0x3);
}

// A clock that shows labels HH:MM:SS;FF one frame at a time and skips the
// first `drop` labels of every minute but each tenth.
struct LabelClock {
    int fps, drop;
    int h = 0, m = 0, s = 0, f = 0;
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
};

class DropFrameEdges : public ::testing::TestWithParam<int> {};

TEST_P(DropFrameEdges, MinuteAndTenthMinuteEdgesMatchTheLabelClock) {
    const int fps = GetParam();
    Movie movie = NewMovie(0);
    Track track = NewMovieTrack(movie, 0, 0, 0);
    Media media = NewTrackMedia(track, mtb::FourCC("tmcd"), 600, nullptr, 0);
    MediaHandler mh = GetMediaHandler(media);
    ASSERT_NE(mh, 0u);
    TimeCodeDef def;
    def.numFrames = uint8_t(fps);
    def.frameDuration = 100;
    def.fTimeScale = fps * 100 * 1000 / 1001;
    const int drop = fps / 15;

    // Frames either side of every minute's first label for 21 minutes.
    LabelClock clock{fps, drop};
    std::vector<int> edges;
    int frame = 0;
    for (int minute = 1; minute <= 21; ++minute) {
        while (!(clock.m == minute % 60 && clock.s == 0)) {
            clock.Tick();
            ++frame;
        }
        for (int d : {-1, 0, 1}) edges.push_back(frame + d);
    }
    LabelClock walk{fps, drop};
    int at = 0;
    for (int n : edges) {
        while (at < n) {
            walk.Tick();
            ++at;
        }
        TimeCodeRecord rec;
        ASSERT_EQ(TCFrameNumberToTimeCode(mh, n, &def, &rec), 0) << n;
        EXPECT_EQ(rec.t.hours, walk.h) << n;
        EXPECT_EQ(rec.t.minutes, walk.m) << n;
        EXPECT_EQ(rec.t.seconds, walk.s) << n;
        EXPECT_EQ(rec.t.frames, walk.f) << n;
        int32_t back = -1;
        ASSERT_EQ(TCTimeCodeToFrameNumber(mh, &def, &rec, &back), 0) << n;
        EXPECT_EQ(back, n);
    }
    // A label the count leaves out is refused.
    TimeCodeRecord skipped;
    skipped.t = {0, 1, 0, 0};
    int32_t n = 0;
    EXPECT_EQ(TCTimeCodeToFrameNumber(mh, &def, &skipped, &n), mtb::paramErr);
    skipped.t = {0, 10, 0, 0};
    EXPECT_EQ(TCTimeCodeToFrameNumber(mh, &def, &skipped, &n), 0) << "each tenth minute keeps its labels";
    EXPECT_EQ(n, 10 * (60 * fps - drop) + drop * 1);
    DisposeMovie(movie);
}

INSTANTIATE_TEST_SUITE_P(Rates, DropFrameEdges, ::testing::Values(30, 60));

}  // namespace
