// Chapters and metadata a host program adds and saves, read by ffprobe
// (its chapter list, also in the text media's own scale, and format
// tags) and exiftool ([Keys], [UserData], [ItemList]).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "rbtest/rbhost_command.h"
#include "rbtest/run_command.h"

namespace {

// "Group:Name : value" lines of `exiftool -a -G1 -s`, keyed "Group:Name".
std::map<std::string, std::string> ExifFields(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('['), close = line.find(']'), colon = line.find(" : ");
        if (open != 0 || close == std::string::npos || colon == std::string::npos) continue;
        std::string name = line.substr(close + 1, colon - close - 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        fields[line.substr(1, close - 1) + ":" + name] = line.substr(colon + 3);
    }
    return fields;
}

class ChapterMetadataOracle : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string build = std::getenv("RB_BUILD_DIR");
        const std::string dir = ::testing::TempDir();
        program_ = dir + "/qtmovie_chapter_oracle.rbs";
        out_ = dir + "/qtmovie_chapter_oracle.mov";
        std::ofstream(program_)
            << "#plugin \"ZPXQTMoviePlugin\"\n#plugin \"ZPXQTMoviesPlugin\"\n"
            << "Dim m As EditableMovie = GetFolderItem(Args(0)).OpenAsEditableMovie\n"
            << "Dim titles() As String = Array(\"Intro\", \"Part two\", \"Ending\")\n"
            << "Dim parts() As Integer = Array(1, 2, 1)\n"
            << "Dim chapters(2) As QTChapterDataZPX\n"
            << "For i As Integer = 0 To 2\n"
            << "  chapters(i) = New QTChapterDataZPX\n"
            << "  chapters(i).Text = titles(i)\n"
            << "  chapters(i).FrameDuration = m.TimeScaleZPX * parts(i) / 2\n"
            << "Next\n"
            << "Dim c As QTChapterTrackZPX = m.AddTextTrackZPX(chapters, \"vide\", True)\n"
            << "Dim md As QTMetaDataZPX = m.MetaDataZPX\n"
            << "md.RemoveItemsWithKey(\"udta\", \"udta\", ChrB(169) + \"swr\")\n"
            << "Call md.AddItem(\"mdta\", \"mdta\", \"com.apple.quicktime.title\", \"Keyed title\", 1)\n"
            << "Call md.AddItem(\"udta\", \"udta\", ChrB(169) + \"cmt\", \"User comment\", 1)\n"
            << "Call md.AddItem(\"itms\", \"itsk\", ChrB(169) + \"ART\", \"List artist\", 1)\n"
            << "Call md.AddItem(\"itms\", \"itsk\", \"tmpo\", ChrB(0) + ChrB(120), 21)\n"
            << "md.Close\n"
            << "Print Str(c.ChapterCount) + \" \" + Str(m.SaveZPX(GetFolderItem(Args(1)), True, False))\n";
        const rbtest::CommandResult run = rbtest::RunRbhost("run --plugins " + build + "/plugins " + program_ + " " +
                                                            build + "/test_movies/ffmpeg_small.mov " + out_);
        ASSERT_EQ(run.out, "3 0\n");
    }
    void TearDown() override {
        std::remove(program_.c_str());
        std::remove(out_.c_str());
    }
    std::string program_, out_;
};

TEST_F(ChapterMetadataOracle, FfprobeListsTheChapters) {
    const std::string chapters = rbtest::CommandOutput(
        "ffprobe -v error -show_chapters -show_entries chapter=start_time,end_time:chapter_tags=title -of csv=p=0 '" +
        out_ + "'");
    EXPECT_EQ(chapters, "0.000000,0.500000,Intro\n0.500000,1.500000,Part two\n1.500000,2.000000,Ending\n");
}

TEST_F(ChapterMetadataOracle, FfprobeAndExiftoolReadTheMetadata) {
    const std::string tags = rbtest::CommandOutput(
        "ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 '" + out_ + "'");
    for (const char* tag : {"TAG:com.apple.quicktime.title=Keyed title", "TAG:comment=User comment",
                            "TAG:artist=List artist"})
        EXPECT_NE(tags.find(tag), std::string::npos) << tag << " not in\n" << tags;
    EXPECT_EQ(tags.find("encoder"), std::string::npos) << tags;

    auto exif = ExifFields(rbtest::CommandOutput("exiftool -a -G1 -s '" + out_ + "'"));
    EXPECT_EQ(exif["Keys:Title"], "Keyed title");
    EXPECT_EQ(exif["UserData:Comment"], "User comment");
    EXPECT_EQ(exif["ItemList:Artist"], "List artist");
    EXPECT_EQ(exif["ItemList:BeatsPerMinute"], "120");
    if (HasFailure())
        for (const auto& [k, v] : exif) ADD_FAILURE() << k << " = " << v;
}

// Entries of 600, 1200 and 600 movie units (a nil one between the first
// two) in a movie of scale 600 over video media of scale 2997.
TEST(ChapterSamples, DurationsReachTheMediaScale) {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string dir = ::testing::TempDir();
    const std::string source = dir + "/qtmovie_scales_source.mov", out = dir + "/qtmovie_scales.mov",
                      program = dir + "/qtmovie_scales.rbs";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=5 "
                           "-c:v mjpeg -video_track_timescale 2997 -movie_timescale 600 '" + source + "'")
                              .c_str()),
              0);
    std::ofstream(program) << "#plugin \"ZPXQTMoviePlugin\"\n#plugin \"ZPXQTMoviesPlugin\"\n"
                           << "Dim m As EditableMovie = GetFolderItem(Args(0)).OpenAsEditableMovie\n"
                           << "Dim lengths() As Integer = Array(600, 0, 1200, 600)\n"
                           << "Dim chapters(3) As QTChapterDataZPX\n"
                           << "For i As Integer = 0 To 3\n"
                           << "  If i <> 1 Then\n"
                           << "    chapters(i) = New QTChapterDataZPX\n"
                           << "    chapters(i).Text = \"Chapter \" + Str(i)\n"
                           << "    chapters(i).FrameDuration = lengths(i)\n"
                           << "  End If\n"
                           << "Next\n"
                           << "Dim c As QTChapterTrackZPX = m.AddTextTrackZPX(chapters, \"vide\", True)\n"
                           << "Print Str(m.TimeScaleZPX) + \" \" + Str(c.ChapterCount) + \" \" + Str(c.GetChapterTime(2)) + \" \" + "
                              "Str(c.GetChapterTime(3)) + \" \" + Str(m.SaveZPX(GetFolderItem(Args(1)), True, False))\n";
    const rbtest::CommandResult run =
        rbtest::RunRbhost("run --plugins " + build + "/plugins " + program + " " + source + " " + out);
    EXPECT_EQ(run.out, "600 3 600 1800 0\n");
    // ffmpeg gives the chapters in the chapter track's own time base.
    const std::string chapters = rbtest::CommandOutput(
        "ffprobe -v error -show_entries chapter=time_base,start,end:chapter_tags=title -of csv=p=0 '" + out + "'");
    EXPECT_EQ(chapters, "1/2997,0,2997,Chapter 0\n1/2997,2997,8991,Chapter 2\n1/2997,8991,11988,Chapter 3\n");
    for (const std::string& f : {source, out, program}) std::remove(f.c_str());
}

}  // namespace
