// `rbhost run --audio-out FILE`: a host program's playing movie is heard in
// the WAV file, as long as it played; a file that cannot be made is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "rbtest/rbhost_command.h"

namespace {

namespace fs = std::filesystem;

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

double Field(const std::string& stat, const std::string& name) {
    const size_t at = stat.find(name);
    return at == std::string::npos ? -1 : std::atof(stat.c_str() + stat.find(':', at) + 1);
}

class AudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
        dir = fs::temp_directory_path() / ("rbhost_audio_out_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(AudioOut, APlayingMovieIsHeardForTheTimeItPlayed) {
    const std::string movie = (dir / "tone.mov").string(), wav = (dir / "out.wav").string();
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                           "-c:a pcm_s16le '" + movie + "'").c_str()), 0);
    std::ofstream((dir / "play.rbs").string()) << "Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie\n"
                                                  "m.Position = 0.5\nm.Play\nAdvanceMovieClock 700\nm.Stop\n"
                                                  "Print \"played\"\n";
    const rbtest::CommandResult r = rbtest::RunRbhost("run --movie-clock manual --audio-out '" + wav + "' '" +
                                                      (dir / "play.rbs").string() + "' '" + movie + "'", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "played\n");
    const std::string stat = Capture("sox '" + wav + "' -n remix 1 stat 2>&1");
    EXPECT_DOUBLE_EQ(Field(stat, "Length (seconds)"), 0.7) << stat;
    EXPECT_NEAR(Field(stat, "Rough   frequency"), 440, 5) << stat;
    EXPECT_NEAR(Field(stat, "RMS     amplitude"), 0.0884, 0.002) << stat;
}

TEST_F(AudioOut, AFileThatCannotBeMadeIsAUsageError) {
    std::ofstream((dir / "empty.rbs").string()) << "Print \"ran\"\n";
    const struct {
        std::string args;
        std::string shows;
    } cases[] = {
        {"--audio-out '" + (dir / "no" / "such.wav").string() + "'", "cannot write the sound file"},
        {"--audio-out", "--audio-out needs a file"},
    };
    for (const auto& c : cases) {
        const std::string program = c.args == "--audio-out" ? "" : " '" + (dir / "empty.rbs").string() + "'";
        const rbtest::CommandResult r = rbtest::RunRbhost("run " + c.args + program, true);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    }
}

}  // namespace
