// The chapter core over the engine: a text track made from entries under a
// video track gives its chapter times (in movie time, whatever the media's
// scale) and texts, the chapter relation both ways, and removal by index.
#include <gtest/gtest.h>

#include <cstring>

#include "core/chapters.h"
#include "movietoolbox/media.h"
#include "movietoolbox/memory.h"

namespace {

using namespace qtmovie;

class Chapters : public ::testing::Test {
protected:
    void SetUp() override {
        movie_ = NewMovie(0);
        SetMovieTimeScale(movie_, 600);
        // A 160 x 120 video track in a media of scale 2997, four seconds long.
        video_ = NewMovieTrack(movie_, 160 << 16, 120 << 16, 0);
        const Media m = NewTrackMedia(video_, mtb::FourCC("vide"), 2997, nullptr, 0);
        ASSERT_NE(m, 0u);
        Handle data = NewHandleClear(4);
        Handle desc = NewHandleClear(16);
        SampleDescriptionHeader head{16, mtb::FourCC("raw "), 0, 0, 1};
        std::memcpy(*desc, &head, sizeof head);
        ASSERT_EQ(BeginMediaEdits(m), 0);
        ASSERT_EQ(AddMediaSample(m, data, 0, 4, 4 * 2997, desc, 1, 0, nullptr), 0);
        ASSERT_EQ(EndMediaEdits(m), 0);
        ASSERT_EQ(InsertMediaIntoTrack(video_, 0, 0, GetMediaDuration(m), 0x10000), 0);
        DisposeHandle(data);
        DisposeHandle(desc);
    }
    void TearDown() override { DisposeMovie(movie_); }

    static ChapterEntry Entry(const char* text, int32_t duration) {
        ChapterEntry e;
        e.text = text;
        e.duration = duration;
        e.fontSize = 12;
        return e;
    }

    Movie movie_ = 0;
    Track video_ = 0;
};

TEST_F(Chapters, TimesTextsAndTheRelation) {
    const Track text = AddTextTrack(movie_, mtb::FourCC("vide"),
                                    {Entry("Intro", 600), Entry("Middle", 1200), Entry("End", 600)}, true);
    ASSERT_NE(text, 0u);
    EXPECT_EQ(GetMediaTimeScale(GetTrackMedia(text)), 2997) << "the video media's scale";
    MatrixRecord m;
    GetTrackMatrix(text, &m);
    EXPECT_EQ(m.m[2][1], 120 << 16) << "below the video";

    int32_t err = -1;
    EXPECT_EQ(ChapterCount(text, &err), 3);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(FirstChapterTime(text, &err), 0);
    EXPECT_EQ(ChapterTime(text, 2, &err), 600);
    EXPECT_EQ(ChapterTime(text, 3, &err), 1800);
    EXPECT_EQ(ChapterTime(text, 4, &err), -1);
    EXPECT_EQ(NextChapterTime(text, 1800, &err), -1);
    err = 99;
    EXPECT_EQ(ChapterTime(text, 0, &err), -1);
    EXPECT_EQ(err, 99) << "an index before the first asks nothing";
    EXPECT_EQ(ChapterText(text, 600, &err), std::optional<std::string>("Middle"));
    EXPECT_EQ(ChapterText(text, 1900, &err), std::optional<std::string>("End"));

    EXPECT_EQ(MovieChapterTrack(movie_), text);
    EXPECT_TRUE(IsChapterTrack(text));
    EXPECT_FALSE(IsChapterTrack(video_));
    EXPECT_EQ(MarkChapterTrack(text, mtb::FourCC("vide"), false), 0);
    EXPECT_EQ(MovieChapterTrack(movie_), 0u);
    EXPECT_FALSE(IsChapterTrack(text));
    EXPECT_EQ(MarkChapterTrack(text, mtb::FourCC("soun"), true), -50) << "no sound track to mark it for";
    EXPECT_EQ(MarkChapterTrack(text, mtb::FourCC("vide"), true), 0);
    EXPECT_EQ(MovieChapterTrack(movie_), text);
}

TEST_F(Chapters, RemovingTextTracks) {
    EXPECT_EQ(AddTextTrack(movie_, mtb::FourCC("soun"), {Entry("x", 600)}, false), 0u) << "no sound track";
    ASSERT_NE(AddTextTrack(movie_, mtb::FourCC("vide"), {Entry("a", 600)}, true), 0u);
    ASSERT_NE(AddTextTrack(movie_, mtb::FourCC("vide"), {Entry("b", 600)}, false), 0u);
    EXPECT_EQ(RemoveTextTracks(movie_, 3), -2028);
    EXPECT_EQ(RemoveTextTracks(movie_, 65537), -2028) << "not cut to 16 bits";
    EXPECT_EQ(GetMovieTrackCount(movie_), 3);
    EXPECT_EQ(RemoveTextTracks(movie_, 1), 0);
    EXPECT_EQ(GetTrackReference(video_, mtb::FourCC("chap"), 1), 0u) << "the reference to it went too";
    EXPECT_EQ(RemoveTextTracks(movie_, 0), 0);
    EXPECT_EQ(GetMovieTrackCount(movie_), 1);
    EXPECT_EQ(RemoveTextTracks(movie_, 0), -2028) << "none left";
}

}  // namespace
