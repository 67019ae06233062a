// Time code tracks against ffprobe: ffmpeg's files (drop frame and not)
// read through the engine with the time code and reel name ffprobe
// reports, and time code tracks we add read back by ffprobe.
#include <gtest/gtest.h>

#include <map>

#include "file/mov_file.h"
#include "model/time_code_track.h"
#include "compact_lines.h"
#include "oracle_support.h"

using namespace mtb;
using namespace mtbtest;

namespace {

// Stream tags by stream index, from ffprobe.
std::map<int, std::map<std::string, std::string>> StreamTags(const std::string& path) {
    std::string out;
    std::map<int, std::map<std::string, std::string>> tags;
    if (!Capture("ffprobe -v error -show_entries stream=index:stream_tags -of compact=p=0:nk=0 '" + path + "'", &out))
        return tags;
    for (const Fields& line : CompactLines(out)) {
        const auto index = line.find("index");
        if (index == line.end()) continue;
        std::map<std::string, std::string>& fields = tags[std::stoi(index->second)];
        for (const auto& [key, value] : line)
            if (key.rfind("tag:", 0) == 0) fields[key.substr(4)] = value;
    }
    return tags;
}

struct FfmpegCase {
    const char* name;
    const char* rate;
    const char* timecode;
    const char* reel;
    bool drop;
};

const FfmpegCase kFfmpegCases[] = {
    {"df2997", "30000/1001", "01:00:00;00", "TAPE1", true},
    {"nd2997", "30000/1001", "01:00:00:00", "REEL 2", false},
    {"df5994", "60000/1001", "00:10:00;00", "", true},
    {"nd25", "25", "10:59:59:24", "B", false},
};

class FfmpegTimeCode : public testing::TestWithParam<FfmpegCase> {};

TEST_P(FfmpegTimeCode, ReadsWhatFfprobeReports) {
    const FfmpegCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Path(std::string(c.name) + ".mov");
    std::string args = std::string("-f lavfi -i testsrc=size=32x24:rate=") + c.rate +
                       ":duration=2 -c:v mjpeg -timecode '" + c.timecode + "'";
    if (*c.reel) args += std::string(" -metadata:s:v reel_name='") + c.reel + "'";
    ASSERT_TRUE(MakeMovie(path, args + " -f mov"));
    auto tags = StreamTags(path);
    ASSERT_EQ(tags.size(), 2u);
    ASSERT_EQ(tags[1]["timecode"], c.timecode);  // the oracle agrees with what was asked

    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(path, &movie), noErr);
    ASSERT_EQ(movie->tracks.size(), 2u);
    Track* tc = ReferencedTimeCodeTrack(*movie, *movie->tracks[0]);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc, FirstTimeCodeTrack(*movie));
    TimeCodeAt at;
    ASSERT_EQ(TimeCodeAtMediaTime(*tc->media, 0, &at), noErr);
    EXPECT_EQ(TimeCodeToString(at.def, at.record), tags[1]["timecode"]);
    EXPECT_EQ(TimeCodeToString(at.def, at.record), tags[0]["timecode"]);
    EXPECT_EQ(at.sourceName, tags[1]["reel_name"]);
    EXPECT_EQ(bool(at.def.flags & tcDropFrame), c.drop);

    // A second in, the time code has moved on by a second's whole frames.
    const Media& media = *tc->media;
    ASSERT_GT(media.duration, media.timeScale);
    TimeCodeAt later;
    ASSERT_EQ(TimeCodeAtMediaTime(media, media.timeScale, &later), noErr);
    EXPECT_EQ(later.frameNumber - at.frameNumber, FramesInTime(at.def, media.timeScale, media.timeScale));
    EXPECT_EQ(TimeCodeAtMediaTime(media, media.duration, &later), timeNotInMedia);
    EXPECT_EQ(TimeCodeAtMediaTime(*movie->tracks[0]->media, 0, &later), invalidMedia);
}

INSTANTIATE_TEST_SUITE_P(Files, FfmpegTimeCode, testing::ValuesIn(kFfmpegCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OurCase {
    const char* name;
    int32_t flags;
    TimeScale scale;
    TimeValue duration;
    uint8_t fps;
    TimeCodeTime start;
    const char* expected;
};

const OurCase kOurCases[] = {
    {"default", tcDropFrame | tc24HourMax, 2997, 100, 30, {0, 0, 0, 0}, "00:00:00;00"},
    {"df_hour", tcDropFrame | tc24HourMax, 2997, 100, 30, {1, 0, 0, 0}, "01:00:00;00"},
    {"df_tenth_minute", tcDropFrame, 30000, 1001, 30, {0, 20, 0, 0}, "00:20:00;00"},
    {"df5994", tcDropFrame | tc24HourMax, 60000, 1001, 60, {0, 1, 0, 4}, "00:01:00;04"},
    {"nd24", tc24HourMax, 24, 1, 24, {23, 59, 59, 23}, "23:59:59:23"},
};

class OurTimeCode : public testing::TestWithParam<OurCase> {};

TEST_P(OurTimeCode, FfprobeReadsIt) {
    const OurCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.Path("source.mov"), ours = dir.Path("ours.mov");
    ASSERT_TRUE(MakeMovie(source, "-f lavfi -i testsrc=size=32x24:rate=30000/1001:duration=2 -c:v mjpeg -f mov"));
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(source, &movie), noErr);
    ASSERT_EQ(movie->tracks.size(), 1u);

    TimeCodeTrackParameters p;
    p.def.flags = c.flags;
    p.def.fTimeScale = c.scale;
    p.def.frameDuration = c.duration;
    p.def.numFrames = c.fps;
    TimeCodeRecord start;
    start.t = c.start;
    ASSERT_EQ(TimeCodeToFrameNumber(p.def, start, &p.startFrame), noErr);
    p.sourceName = c.name;
    p.duration = movie->tracks[0]->Duration();
    p.referencedBy = {movie->tracks[0]->id};
    Track* added = nullptr;
    ASSERT_EQ(AddTimeCodeTrack(*movie, p, &added), noErr);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(FlattenMovieToFile(*movie, ours), noErr);

    auto tags = StreamTags(ours);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[1]["timecode"], c.expected);
    EXPECT_EQ(tags[0]["timecode"], c.expected);  // through the video track's reference
    EXPECT_EQ(tags[1]["reel_name"], c.name);

    std::unique_ptr<Movie> back;
    ASSERT_EQ(ReadMovieFile(ours, &back), noErr);
    Track* tc = ReferencedTimeCodeTrack(*back, *back->tracks[0]);
    ASSERT_NE(tc, nullptr);
    TimeCodeAt at;
    ASSERT_EQ(TimeCodeAtMediaTime(*tc->media, 0, &at), noErr);
    EXPECT_EQ(at.def, p.def);
    EXPECT_EQ(at.frameNumber, p.startFrame);
    EXPECT_EQ(at.sourceName, c.name);
    EXPECT_EQ(tc->Duration(), back->tracks[0]->Duration());
}

INSTANTIATE_TEST_SUITE_P(Tracks, OurTimeCode, testing::ValuesIn(kOurCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeCodeTrack, RefusesWhatCannotBeAdded) {
    Movie movie;
    TimeCodeTrackParameters p;
    p.duration = 600;
    p.referencedBy = {7};
    EXPECT_EQ(AddTimeCodeTrack(movie, p, nullptr), trackIDNotFound);
    EXPECT_TRUE(movie.tracks.empty());
    p.referencedBy.clear();
    p.duration = 0;
    EXPECT_EQ(AddTimeCodeTrack(movie, p, nullptr), invalidDuration);
    p.duration = 600;
    p.def.numFrames = 0;
    EXPECT_EQ(AddTimeCodeTrack(movie, p, nullptr), paramErr);
    EXPECT_TRUE(movie.tracks.empty());
}

}  // namespace
