// Chapters and subtitles against ffmpeg: the chapter tracks we add are the
// chapters ffprobe lists, and ffmpeg's chapters and mov_text subtitles read
// back as our chapters and text samples.
#include <gtest/gtest.h>

#include <fstream>

#include "compact_lines.h"
#include "file/mov_file.h"
#include "oracle_support.h"
#include "text/chapters.h"
#include "text/text_track.h"

using namespace mtb;
using namespace mtbtest;

namespace {

std::vector<Fields> ProbeChapters(const std::string& path) {
    std::string out;
    if (!Capture("ffprobe -v error -show_chapters -of compact=p=0 '" + path + "'", &out)) return {};
    return CompactLines(out);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ChapterOracle, FfprobeListsOurChapters) {
    TempDir dir;
    const std::string source = dir.Path("video.mov"), ours = dir.Path("chapters.mov");
    ASSERT_TRUE(MakeMovie(source, "-f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=5 -c:v mjpeg"));
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(source, &movie), noErr);
    const TimeScale s = movie->timeScale;
    ASSERT_EQ(AddChapterTrack(*movie, movie->tracks[0]->id,
                              {{"Opening", s}, {"Second chapter", 2 * s}, {"Ende \xc3\xa4", 2 * s}}),
              noErr);
    ASSERT_EQ(FlattenMovieToFile(*movie, ours), noErr);

    auto chapters = ProbeChapters(ours);
    ASSERT_EQ(chapters.size(), 3u);
    const char* titles[] = {"Opening", "Second chapter", "Ende \xc3\xa4"};
    const char* starts[] = {"0.000000", "1.000000", "3.000000"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chapters[i]["tag:title"], titles[i]);
        EXPECT_EQ(chapters[i]["start_time"], starts[i]);
    }

    std::unique_ptr<Movie> back;
    ASSERT_EQ(ReadMovieFile(ours, &back), noErr);
    const auto read = ReadChapters(*back);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].start, 3 * s);
    EXPECT_EQ(read[2].title, titles[2]);
}

// With a time code track ffmpeg keeps only the 'tmcd' reference, and its
// chapters are then read from the 'chpl' list alone.
class FfmpegChapters : public testing::TestWithParam<const char*> {};

TEST_P(FfmpegChapters, ReadBackAsFfprobeListsThem) {
    TempDir dir;
    const std::string meta = dir.Path("chapters.txt"), path = dir.Path("ffmpeg.mov");
    WriteText(meta, ";FFMETADATA1\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Cold open\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=2500\ntitle=Titles\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=4000\ntitle=Act one\n");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc=size=64x48:rate=10:duration=4 -i '" + meta +
                                    "' -map 0 -map_chapters 1 -c:v mjpeg " + GetParam()));
    auto probe = ProbeChapters(path);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(path, &movie), noErr);
    const auto chapters = ReadChapters(*movie);
    ASSERT_EQ(chapters.size(), probe.size());
    ASSERT_EQ(chapters.size(), 3u);
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(chapters[i].title, probe[i]["tag:title"]);
        const double seconds = double(chapters[i].start) / movie->timeScale;
        EXPECT_NEAR(seconds, std::stod(probe[i]["start_time"]), 1e-3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FfmpegChapters, testing::Values("", "-timecode 00:00:10:00"));

// ffmpeg writes mov_text as 'tx3g' in MPEG-4 files and as 'text' in QuickTime ones.
class MovText : public testing::TestWithParam<const char*> {};

TEST_P(MovText, SubtitlesReadAsTextSamples) {
    TempDir dir;
    const std::string srt = dir.Path("subs.srt"), path = dir.Path(std::string("subs.") + GetParam());
    WriteText(srt, "1\n00:00:00,500 --> 00:00:01,500\nFirst line\n\n"
                   "2\n00:00:02,000 --> 00:00:03,250\nZweite Zeile \xc3\xbc\n\n");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc=size=64x48:rate=10:duration=4 -i '" + srt +
                                    "' -map 0 -map 1 -c:v mjpeg -c:s mov_text"));
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(path, &movie), noErr);
    const Track* subtitles = nullptr;
    for (const auto& t : movie->tracks)
        if (t->media && IsTextMediaType(t->media->handlerType)) subtitles = t.get();
    ASSERT_NE(subtitles, nullptr);
    ASSERT_FALSE(subtitles->media->samples.descriptions.empty());
    const OSType format = subtitles->media->samples.descriptions[0].format;
    EXPECT_TRUE(format == kTimedTextType || format == kTextType);

    std::vector<TimedTextSample> lines;
    for (auto& s : TextSamplesOf(*subtitles, movie->timeScale))
        if (!s.sample.text.empty()) lines.push_back(std::move(s));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].sample.text, "First line");
    EXPECT_EQ(lines[1].sample.text, "Zweite Zeile \xc3\xbc");
    const double ts = movie->timeScale;
    EXPECT_NEAR(lines[0].start / ts, 0.5, 1e-3);
    EXPECT_NEAR(lines[0].duration / ts, 1.0, 1e-3);
    EXPECT_NEAR(lines[1].start / ts, 2.0, 1e-3);
    EXPECT_NEAR(lines[1].duration / ts, 1.25, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Containers, MovText, testing::Values("mov", "mp4"));

}  // namespace
