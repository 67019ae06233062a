// The handle-based API: handle checks and errors, time and playback on the
// manual clock (exact, never sleeping), next interesting time across edits
// and empty edits, user data, selection editing and saving.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "api/engine.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/testing.h"

using namespace mtb;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// A video track of `frames` samples of 20 units at media scale 600 (30 fps),
// with the given edits (movie scale 600).
std::unique_ptr<mtb::Movie> VideoMovie(uint32_t frames, std::vector<Edit> edits, uint32_t syncEvery = 1) {
    auto movie = std::make_unique<mtb::Movie>();
    auto media = std::make_shared<mtb::Media>();
    media->handlerType = FourCC("vide");
    media->timeScale = 600;
    SampleDescription raw;
    raw.format = FourCC("raw ");
    media->samples.descriptions.push_back(raw);
    for (uint32_t i = 0; i < frames; ++i) media->samples.Append(20, 100, i % syncEvery == 0, 0);
    media->samples.SetChunks({frames}, {1}, {0});
    media->samples.Finish();
    DataReference ref;
    ref.source = MakeMemorySource(std::vector<uint8_t>(frames * 100, 7));
    media->dataRefs.push_back(ref);
    media->duration = media->samples.duration();
    auto track = std::make_shared<mtb::Track>();
    track->id = movie->nextTrackId++;
    track->width = 320 << 16;
    track->height = 240 << 16;
    track->media = media;
    track->edits.edits = edits.empty() ? std::vector<Edit>{{media->duration, 0, kFixed1}} : edits;
    movie->tracks.push_back(track);
    return movie;
}

class Api : public ::testing::Test {
protected:
    void SetUp() override { MTBUseManualClock(true); }
    void TearDown() override {
        for (::Movie m : made) DisposeMovie(m);
        EXPECT_EQ(MTBOpenMovieCount(), 0);
        MTBUseManualClock(false);
    }
    ::Movie Adopt(std::unique_ptr<mtb::Movie> model) {
        made.push_back(AdoptMovie(std::move(model), true));
        return made.back();
    }
    std::vector<::Movie> made;
};

TEST_F(Api, StaleAndWrongKindHandlesFailCleanly) {
    const ::Movie m = Adopt(VideoMovie(30, {}));
    const ::Track t = GetMovieIndTrack(m, 1);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(GetMovieDuration(t), 0);  // a track is not a movie
    EXPECT_EQ(GetMoviesError(), invalidMovie);
    EXPECT_EQ(GetMovieDuration(m), 600);
    EXPECT_EQ(GetMoviesError(), noErr);
    EXPECT_EQ(GetMoviesStickyError(), invalidMovie);
    ClearMoviesStickyError();
    EXPECT_EQ(GetMovieIndTrack(m, 2), 0u);
    EXPECT_EQ(GetMoviesError(), badTrackIndex);
    DisposeMovie(m);
    made.clear();
    EXPECT_EQ(GetMovieTimeScale(m), 0);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
    EXPECT_EQ(platform::handles::FindObject(t, platform::handles::Kind::Track), nullptr);
    DisposeMovie(m);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
}

TEST_F(Api, PlaysAtItsRateAndStopsAtTheEnd) {
    const ::Movie m = Adopt(VideoMovie(60, {}));  // 1200 units, 2 s
    StartMovie(m);
    EXPECT_EQ(GetMovieRate(m), kFixed1);
    MTBAdvanceManualClock(kSecond / 2);
    EXPECT_EQ(GetMovieTime(m, nullptr), 300);
    SetMovieRate(m, 2 * kFixed1);
    MTBAdvanceManualClock(kSecond / 4);
    EXPECT_EQ(GetMovieTime(m, nullptr), 600);
    EXPECT_FALSE(IsMovieDone(m));
    MTBAdvanceManualClock(10 * kSecond);
    MoviesTask(0, 0);
    EXPECT_EQ(GetMovieTime(m, nullptr), 1200);
    EXPECT_EQ(GetMovieRate(m), 0);
    EXPECT_TRUE(IsMovieDone(m));
    StartMovie(m);  // from the end, playing starts again at the beginning
    EXPECT_EQ(GetMovieTime(m, nullptr), 0);
    EXPECT_FALSE(IsMovieDone(m));
    // Pieces of a unit add up exactly: 1 ms is 0.6 units at scale 600.
    for (int i = 0; i < 200; ++i) MTBAdvanceManualClock(kSecond / 200);
    EXPECT_EQ(GetMovieTime(m, nullptr), 600);
    MTBAdvanceManualClock(kSecond / 1000);
    EXPECT_EQ(GetMovieTime(m, nullptr), 600);
    MTBAdvanceManualClock(kSecond / 1000);
    EXPECT_EQ(GetMovieTime(m, nullptr), 601);
}

TEST_F(Api, LoopsAndPalindromesWithinTheActiveSegment) {
    struct Case {
        int32_t flags;
        int64_t elapsedMs;
        TimeValue time;
        Fixed rate;
    } cases[] = {
        {0, 1500, 900, 0},                                            // stops at the segment's end
        {loopTimeBase, 1500, 600, kFixed1},                           // 300 + 900 wraps within 300..900
        {loopTimeBase | palindromeLoopTimeBase, 1500, 600, -kFixed1},  // 300 + 900 = 1200 -> back to 600
        {loopTimeBase | palindromeLoopTimeBase, 2500, 600, kFixed1},  // down to 300 and up again
    };
    for (const Case& c : cases) {
        const ::Movie m = Adopt(VideoMovie(60, {}));
        SetMovieActiveSegment(m, 300, 600);
        GoToBeginningOfMovie(m);
        EXPECT_EQ(GetMovieTime(m, nullptr), 300);
        SetTimeBaseFlags(GetMovieTimeBase(m), c.flags);
        StartMovie(m);
        MTBAdvanceManualClock(c.elapsedMs * 1'000'000);
        MoviesTask(m, 0);
        EXPECT_EQ(GetMovieTime(m, nullptr), c.time) << c.flags << " " << c.elapsedMs;
        EXPECT_EQ(GetMovieRate(m), c.rate) << c.flags << " " << c.elapsedMs;
        EXPECT_EQ(IsMovieDone(m), c.flags == 0);
    }
}

TEST_F(Api, SelectionSegmentAndStateRoundTrip) {
    const ::Movie m = Adopt(VideoMovie(30, {}));
    TimeValue s = 0, d = 0;
    GetMovieActiveSegment(m, &s, &d);
    EXPECT_EQ(s, -1);
    SetMovieSelection(m, 900, 33);
    GetMovieSelection(m, &s, &d);
    EXPECT_EQ(s, 900);
    EXPECT_EQ(d, 33);
    EXPECT_FALSE(HasMovieChanged(m));
    SetMoviePreferredRate(m, kFixed1 / 2);
    EXPECT_TRUE(HasMovieChanged(m));
    ClearMovieChanged(m);
    EXPECT_FALSE(HasMovieChanged(m));
    SetMoviePlayHints(m, hintsHighQuality | hintsAllowInterlace, hintsHighQuality | hintsAllowInterlace);
    SetMoviePlayHints(m, 0, hintsAllowInterlace);
    EXPECT_EQ(MTBGetMoviePlayHints(m), hintsHighQuality);
    SetMovieVolume(m, ShortFixed(0x8100));
    EXPECT_EQ(GetMovieVolume(m), ShortFixed(0x8100));
    Rect box;
    GetMovieBox(m, &box);
    EXPECT_EQ(box.right, 320);
    EXPECT_EQ(box.bottom, 240);
    EXPECT_EQ(GetMovieLoadState(m), kMovieLoadStateComplete);
    EXPECT_EQ(LoadMovieIntoRam(m, 0, 600, keepInRam), noErr);
}

TEST_F(Api, NextInterestingTimeAcrossEditsAndEmptyEdits) {
    // 100 units empty, then media 0..200 (10 frames), then media 400..600.
    const ::Movie m = Adopt(VideoMovie(30, {{100, -1, kFixed1}, {200, 0, kFixed1}, {200, 400, kFixed1}}, 5));
    const OSType vide = FourCC("vide");
    struct Case {
        int16_t flags;
        TimeValue from;
        Fixed rate;
        TimeValue time, duration;
    } cases[] = {
        {nextTimeStep, 0, 0, 100, 20},                     // the first frame after the empty edit
        {nextTimeStep | nextTimeEdgeOK, 100, 0, 100, 20},  // the start itself with the edge flag
        {nextTimeStep, 100, 0, 120, 20},
        {nextTimeStep, 105, 0, 120, 20},
        {nextTimeStep, 290, kFixed1, 300, 20},             // the second edit's first frame
        {nextTimeSyncSample, 101, 0, 200, 20},             // sync every 5th frame: media 100
        {nextTimeSyncSample, 200, 0, 300, 20},             // media 400 = sample 21, a sync sample
        {nextTimeTrackEdit, 0, 0, 100, 200},
        {nextTimeStep, 150, -kFixed1, 140, 20},            // backward
        {nextTimeStep, 100, -kFixed1, -1, 0},              // nothing before the first frame
        {nextTimeStep, 470, 0, 480, 20},                   // the last frame
        {nextTimeStep, 480, 0, -1, 0},                     // none after it
        {nextTimeStep, 500, 0, -1, 0},
    };
    for (const Case& c : cases) {
        TimeValue t = 7, d = 7;
        GetMovieNextInterestingTime(m, c.flags, 1, &vide, c.from, c.rate, &t, &d);
        EXPECT_EQ(t, c.time) << c.flags << " from " << c.from;
        EXPECT_EQ(d, c.duration) << c.flags << " from " << c.from;
    }
    const OSType soun = FourCC("soun");
    TimeValue t = 0, d = 0;
    GetMovieNextInterestingTime(m, nextTimeStep, 1, &soun, 0, 0, &t, &d);
    EXPECT_EQ(t, -1);
}

TEST_F(Api, UserDataItems) {
    const ::Movie m = Adopt(VideoMovie(3, {}));
    const ::UserData ud = GetMovieUserData(m);
    const uint8_t one[4] = {0, 0, 0, 1};
    EXPECT_EQ(SetUserDataItem(ud, one, 4, FourCC("LOOP"), 0), noErr);
    EXPECT_EQ(SetUserDataItem(ud, one, 4, FourCC("LOOP"), 2), noErr);
    EXPECT_EQ(CountUserDataType(ud, FourCC("LOOP")), 2);
    uint8_t buf[4] = {};
    EXPECT_EQ(GetUserDataItem(ud, buf, 4, FourCC("LOOP"), 1), noErr);
    EXPECT_EQ(buf[3], 1);
    EXPECT_EQ(GetUserDataItem(ud, buf, 1, FourCC("LOOP"), 1), paramErr);
    EXPECT_EQ(GetUserDataItem(ud, buf, 4, FourCC("play"), 1), userDataItemNotFound);
    EXPECT_EQ(RemoveUserData(ud, FourCC("LOOP"), 1), noErr);
    EXPECT_EQ(CountUserDataType(ud, FourCC("LOOP")), 1);
    EXPECT_EQ(CountUserDataType(m, FourCC("LOOP")), 0);  // a movie is not user data
    EXPECT_EQ(GetMoviesError(), paramErr);
}

TEST_F(Api, ClearAndAddSelectionEditTheTracks) {
    const ::Movie m = Adopt(VideoMovie(30, {}));  // 600 units
    SetMovieSelection(m, 100, 200);
    ClearMovieSelection(m);
    EXPECT_EQ(GetMovieDuration(m), 400);
    EXPECT_TRUE(HasMovieChanged(m));
    const ::Movie dest = Adopt(VideoMovie(30, {}));
    SetMovieSelection(m, 0, 300);
    SetMovieSelection(dest, 600, 0);
    AddMovieSelection(dest, m);
    EXPECT_EQ(GetMoviesError(), noErr);
    EXPECT_EQ(GetMovieTrackCount(dest), 2);
    EXPECT_EQ(GetMovieDuration(dest), 900);
    AddMovieSelection(dest, 12345);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
}

TEST_F(Api, AddingAMovieToItselfAddsWhatItHadOnce) {
    const ::Movie m = Adopt(VideoMovie(30, {}));
    AddMovieSelection(m, m);
    EXPECT_EQ(GetMoviesError(), noErr);
    EXPECT_EQ(GetMovieTrackCount(m), 2);
    EXPECT_EQ(GetMovieDuration(m), 600);
    SetMovieSelection(m, 600, 0);
    AddMovieSelection(m, m);  // no selection: the whole movie, after its end
    EXPECT_EQ(GetMovieTrackCount(m), 4);
    EXPECT_EQ(GetMovieDuration(m), 1200);
}

// A leaf names one entry of its folder: nothing that climbs out of it, names
// another folder or is cut at a NUL reaches the file system.
TEST_F(Api, FileSpecificationLeavesStayInTheirFolder) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(::testing::TempDir()) / ("mtb_leaf_" + std::to_string(getpid()));
    const fs::path inner = base / "inner", victim = base / "victim.mov";
    fs::create_directories(inner / "sub");
    { std::FILE* f = std::fopen(victim.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
    FSSpec good;
    ASSERT_EQ(NativePathNameToFSSpec((inner / "out.mov").c_str(), &good, 0), noErr);
    const ::Movie m = Adopt(VideoMovie(3, {}));
    const std::string leaves[] = {"../victim.mov", "..", ".", "sub/x.mov", std::string("out.mov\0.txt", 12),
                                  std::string("\0", 1)};
    for (const std::string& leaf : leaves) {
        SCOPED_TRACE(leaf);
        FSSpec bad = good;
        bad.name[0] = uint8_t(leaf.size());
        std::memcpy(bad.name + 1, leaf.data(), leaf.size());
        char path[1024];
        EXPECT_EQ(FSSpecToNativePathName(&bad, path, sizeof path, 0), bdNamErr);
        int16_t ref = 0;
        EXPECT_EQ(OpenMovieFile(&bad, &ref, fsRdPerm), bdNamErr);
        EXPECT_EQ(CreateMovieFile(&bad, FourCC("TVOD"), -1, createMovieFileDeleteCurFile | createMovieFileDontOpenFile,
                                  nullptr, nullptr), bdNamErr);
        FlattenMovie(m, flattenAddMovieToDataFork, &bad, FourCC("TVOD"), -1, createMovieFileDeleteCurFile, nullptr,
                     nullptr);
        EXPECT_EQ(GetMoviesError(), bdNamErr);
    }
    EXPECT_EQ(fs::file_size(victim), 4u);
    EXPECT_TRUE(fs::is_directory(inner / "sub"));
    EXPECT_TRUE(fs::is_empty(inner / "sub"));
    EXPECT_FALSE(fs::exists(inner / "out.mov"));
    fs::remove_all(base);
}

TEST_F(Api, SavesFlattenedAndOpensTheResult) {
    const std::string dir =
        (std::filesystem::path(::testing::TempDir()) / ("mtb_api_" + std::to_string(getpid()))).lexically_normal();
    std::filesystem::create_directories(dir);
    const ::Movie m = Adopt(VideoMovie(30, {}));
    SetMovieSelection(m, 60, 120);
    SetMovieTimeScale(m, 1200);
    EXPECT_EQ(GetMovieDuration(m), 1200);
    FSSpec location;
    EXPECT_EQ(NativePathNameToFSSpec((dir + "/out.mov").c_str(), &location, 0), noErr);  // not made yet
    EXPECT_EQ(NativePathNameToFSSpec((dir + "/no/such/out.mov").c_str(), &location, 0), dirNFErr);
    NativePathNameToFSSpec((dir + "/out.mov").c_str(), &location, 0);
    char path[1024];
    ASSERT_EQ(FSSpecToNativePathName(&location, path, sizeof path, 0), noErr);
    EXPECT_EQ(std::string(path), dir + "/out.mov");
    FlattenMovie(m, flattenAddMovieToDataFork, &location, FourCC("TVOD"), -1, createMovieFileDeleteCurFile, nullptr, nullptr);
    ASSERT_EQ(GetMoviesError(), noErr);
    FlattenMovie(m, flattenAddMovieToDataFork, &location, FourCC("TVOD"), -1, 0, nullptr, nullptr);
    EXPECT_EQ(GetMoviesError(), dupFNErr);  // no replacing unless asked
    int16_t ref = 0, resId = 0;
    ASSERT_EQ(OpenMovieFile(&location, &ref, fsRdPerm), noErr);
    ::Movie back = 0;
    ASSERT_EQ(NewMovieFromFile(&back, ref, &resId, nullptr, 0, nullptr), noErr);
    made.push_back(back);
    CloseMovieFile(ref);
    EXPECT_EQ(GetMovieTimeScale(back), 1200);
    EXPECT_EQ(GetMovieDuration(back), 1200);
    TimeValue s = 0, d = 0;
    GetMovieSelection(back, &s, &d);
    EXPECT_EQ(s, 120);
    EXPECT_EQ(d, 240);
    // A reference-movie save through CreateMovieFile + AddMovieResource.
    int16_t out = 0;
    FSSpec refSpec;
    NativePathNameToFSSpec((dir + "/ref.mov").c_str(), &refSpec, 0);
    ASSERT_EQ(CreateMovieFile(&refSpec, FourCC("TVOD"), -1, createMovieFileDeleteCurFile | createMovieFileDontCreateMovie,
                              &out, nullptr), noErr);
    EXPECT_EQ(AddMovieResource(back, out, &resId, nullptr), noErr);
    EXPECT_EQ(resId, 128);
    CloseMovieFile(out);
    ASSERT_EQ(OpenMovieFile(&refSpec, &ref, fsRdPerm), noErr);
    ::Movie again = 0;
    EXPECT_EQ(NewMovieFromFile(&again, ref, nullptr, nullptr, 0, nullptr), noErr);
    made.push_back(again);
    CloseMovieFile(ref);
    EXPECT_EQ(GetMovieTrackCount(again), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
