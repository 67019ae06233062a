// Pictures of ffmpeg's movies through the engine's decompressors against
// ffmpeg's own decode of the same frames (`-pix_fmt bgra`): every frame in
// order, then frames at random, for each codec; exact for the lossless
// codecs and for libavcodec's formats, within a level per channel on
// average for Photo JPEG; and through an edit list that starts between
// sync samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "api/track_lookup.h"
#include "codecs/media_frames.h"
#include "movietoolbox/movie_files.h"
#include "open_movie.h"
#include "oracle_support.h"

using namespace mtbtest;

namespace {

constexpr int kW = 160, kH = 120, kFps = 25;

// Every frame ffmpeg decodes, as B,G,R,A.
std::vector<std::vector<uint8_t>> FfmpegFrames(const TempDir& dir, const std::string& movie) {
    const std::string out = dir.Path("frames.bgra");
    if (!Run("ffmpeg -nostdin -v error -y -i '" + movie + "' -fps_mode passthrough -f rawvideo -pix_fmt bgra '" +
             out + "'"))
        return {};
    const auto bytes = ReadFileBytes(out);
    const size_t frame = size_t(kW) * kH * 4;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + frame <= bytes.size(); at += frame)
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + frame));
    return frames;
}

// Mean absolute difference per channel between our A,R,G,B and B,G,R,A.
double MeanDifference(const mtb::ArgbFrame& ours, const std::vector<uint8_t>& bgra, bool* exact) {
    *exact = ours.width == kW && ours.height == kH && ours.pixels.size() == bgra.size();
    if (!*exact) return 1e9;
    uint64_t sum = 0;
    for (size_t i = 0; i < bgra.size(); i += 4) {
        const uint8_t* o = ours.pixels.data() + i;
        const uint8_t* r = bgra.data() + i;
        const int d[4] = {o[3] - r[0], o[2] - r[1], o[1] - r[2], o[0] - r[3]};
        for (int v : d) {
            sum += uint64_t(std::abs(v));
            if (v) *exact = false;
        }
    }
    return double(sum) / double(bgra.size());
}

struct Case {
    const char* name;
    const char* encode;  // ffmpeg's output options
    bool exact;
};

const Case kCases[] = {
    {"h264_bframes", "-c:v libx264 -bf 2 -g 12 -pix_fmt yuv420p", true},
    {"hevc", "-c:v libx265 -tag:v hvc1 -x265-params log-level=error:keyint=10", true},
    {"prores_422", "-c:v prores_ks -profile:v 2", true},
    {"mpeg4_part2", "-c:v mpeg4 -bf 1 -g 10", true},
    {"mjpa", "-c:v mjpeg -tag:v mjpa", true},
    {"png", "-c:v png", true},
    {"photo_jpeg", "-c:v mjpeg -q:v 2", false},
    {"animation_rgb24", "-c:v qtrle -pix_fmt rgb24 -g 8", true},
    {"animation_argb", "-c:v qtrle -pix_fmt argb -g 8", true},
    {"animation_rgb555be", "-c:v qtrle -pix_fmt rgb555be -g 8", true},
    {"animation_gray", "-c:v qtrle -pix_fmt gray -g 8", true},
    {"raw_rgb24", "-c:v rawvideo -pix_fmt rgb24", true},
    {"raw_argb", "-c:v rawvideo -pix_fmt argb", true},
};

class Frames : public ::testing::TestWithParam<Case> {};

// Checks the pictures at frame starts `order` against ffmpeg's frames.
void CheckFrames(Movie movie, const std::vector<std::vector<uint8_t>>& ref, const std::vector<int>& order,
                 bool exact, mtb::MediaFrames* frames, const mtb::Track& track) {
    const TimeScale scale = GetMovieTimeScale(movie);
    for (int k : order) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const mtb::TimeValue64 t = mtb::TimeValue64(k) * scale / kFps;
        const mtb::TimeValue64 mediaTime = track.MovieToMediaTime(t, scale);
        ASSERT_GE(mediaTime, 0);
        const mtb::ArgbFrame* f = nullptr;
        ASSERT_EQ(frames->FrameAt(mediaTime, &f), 0);
        bool same = false;
        const double mean = MeanDifference(*f, ref.at(size_t(k)), &same);
        if (exact)
            ASSERT_TRUE(same) << "mean difference " << mean;
        else
            ASSERT_LE(mean, 1.0);
    }
}

TEST_P(Frames, InOrderAndAtRandomEqualFfmpeg) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string path = dir.Path("in.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 " + std::string(c.encode)));
    const auto ref = FfmpegFrames(dir, path);
    ASSERT_EQ(ref.size(), 50u);
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    mtb::TrackObject* track = mtb::LookupTrack(GetMovieIndTrack(movie, 1));
    ASSERT_NE(track, nullptr);
    mtb::MediaFrames frames(track->track->media);
    std::vector<int> order(ref.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    CheckFrames(movie, ref, order, c.exact, &frames, *track->track);
    // In order, each sample is decoded once.
    EXPECT_LE(frames.decodedSamples(), uint64_t(GetMediaSampleCount(GetTrackMedia(GetMovieIndTrack(movie, 1)))));
    std::mt19937 random(23);
    std::shuffle(order.begin(), order.end(), random);
    order.resize(12);
    CheckFrames(movie, ref, order, c.exact, &frames, *track->track);
    DisposeMovie(movie);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Frames, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ffmpeg's decode of one frame on its own (-ss) is the frame of the whole
// decode, so the comparisons above are with what `-ss T` gives.
TEST(FramesSeek, SeekedFrameEqualsOurs) {
    TempDir dir;
    const std::string path = dir.Path("in.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -c:v libx264 -bf 2 -g 12"));
    const std::string one = dir.Path("one.bgra");
    ASSERT_TRUE(mtbtest::Run("ffmpeg -nostdin -v error -y -ss 1.32 -i '" + path +
                    "' -frames:v 1 -f rawvideo -pix_fmt bgra '" + one + "'"));
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    mtb::TrackObject* track = mtb::LookupTrack(GetMovieIndTrack(movie, 1));
    ASSERT_NE(track, nullptr);
    mtb::MediaFrames frames(track->track->media);
    std::vector<std::vector<uint8_t>> ref(34);
    ref[33] = ReadFileBytes(one);
    CheckFrames(movie, ref, {33}, true, &frames, *track->track);
    DisposeMovie(movie);
}

// A copy cut by ffmpeg between sync samples keeps the earlier samples and
// starts its edit list inside the group: the pictures follow the edit.
TEST(FramesEditList, CutBetweenSyncSamples) {
    TempDir dir;
    const std::string src = dir.Path("src.mov"), cut = dir.Path("cut.mov");
    ASSERT_TRUE(MakeMovie(src, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -c:v libx264 -bf 2 -g 25"));
    ASSERT_TRUE(mtbtest::Run("ffmpeg -nostdin -v error -y -ss 0.52 -i '" + src + "' -c copy '" + cut + "'"));
    const auto ref = FfmpegFrames(dir, cut);
    ASSERT_GE(ref.size(), 40u);
    Movie movie = Open(cut);
    ASSERT_NE(movie, 0u);
    mtb::TrackObject* track = mtb::LookupTrack(GetMovieIndTrack(movie, 1));
    ASSERT_NE(track, nullptr);
    ASSERT_FALSE(track->track->edits.edits.empty());
    ASSERT_GT(track->track->edits.edits[0].mediaTime, 0);
    mtb::MediaFrames frames(track->track->media);
    std::vector<int> order;
    for (int k = 0; k < 40; ++k) order.push_back(k);
    CheckFrames(movie, ref, order, true, &frames, *track->track);
    DisposeMovie(movie);
}

}  // namespace
