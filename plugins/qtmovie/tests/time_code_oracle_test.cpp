// Time code tracks a host program adds and saves, read by ffprobe (the
// stream's timecode and reel_name tags) and mediainfo (the time code
// track and its first frame), drop frame and not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "rbtest/rbhost_command.h"
#include "rbtest/run_command.h"

namespace {

struct Case {
    const char* name;
    bool drop;
    int hours, minutes, seconds, frames;
    const char* source;
    const char* timecode;
};

class TimeCodeOracle : public ::testing::TestWithParam<Case> {};

TEST_P(TimeCodeOracle, FfprobeAndMediainfoReadOurTrack) {
    const Case& c = GetParam();
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string dir = ::testing::TempDir();
    const std::string program = dir + "/qtmovie_oracle_" + c.name + ".rbs";
    const std::string out = dir + "/qtmovie_oracle_" + c.name + ".mov";
    std::ofstream(program) << "#plugin \"ZPXQTMoviePlugin\"\n#plugin \"ZPXQTMoviesPlugin\"\n"
                           << "Dim m As EditableMovie = GetFolderItem(Args(0)).OpenAsEditableMovie\n"
                           << "Dim p As New QTTimeCodeCreationParametersZPX\n"
                           << "p.DropFrames = " << (c.drop ? "True" : "False") << "\n"
                           << "p.Hours = " << c.hours << "\np.Minutes = " << c.minutes << "\np.Seconds = " << c.seconds
                           << "\np.Frames = " << c.frames << "\np.SourceName = \"" << c.source << "\"\n"
                           << "Print Str(m.AddTimeCodeToMovieZPX(p)) + \" \" + Str(m.SaveZPX(GetFolderItem(Args(1)), True, False))\n";
    const rbtest::CommandResult run = rbtest::RunRbhost("run --plugins " + build + "/plugins " + program + " " + build +
                                                        "/test_movies/ffmpeg_small.mov " + out);
    ASSERT_EQ(run.out, "0 0\n");

    const std::string tags = rbtest::CommandOutput(
        "ffprobe -v error -select_streams d -show_entries stream_tags=timecode,reel_name -of compact=p=0 '" + out +
        "'");
    EXPECT_NE(tags.find(std::string("timecode=") + c.timecode), std::string::npos) << tags;
    EXPECT_NE(tags.find(std::string("reel_name=") + c.source), std::string::npos) << tags;

    const std::string info =
        rbtest::CommandOutput("mediainfo --Inform='Other;%Type%|%TimeCode_FirstFrame%\\n' '" + out + "'");
    EXPECT_NE(info.find(std::string("Time code|") + c.timecode), std::string::npos) << info;
    std::remove(program.c_str());
    std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimeCodeOracle,
                         ::testing::Values(Case{"drop", true, 1, 0, 0, 0, "TAPE1", "01:00:00;00"},
                                           Case{"nondrop", false, 10, 59, 59, 29, "REEL 2", "10:59:59:29"},
                                           Case{"default", true, 0, 0, 0, 0, "ZPX", "00:00:00;00"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
