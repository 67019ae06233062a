// `rbhost run --audio-out FILE`: a host program's playing movie is heard in
// the WAV file, as long as it played; a file that cannot be made is refused.
// Without it the movie plays on ALSA's default device: a private ALSA
// configuration makes that device libasound's file plugin, whose file sox
// measures, or a card that does not exist, which leaves the program playing
// in silence with one message.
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
    // A 2-second 440 Hz tone and a program that plays 0.7 s of it from 0.5 s.
    void MakeToneAndProgram() {
        movie = (dir / "tone.mov").string();
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                               "-c:a pcm_s16le '" + movie + "'").c_str()), 0);
        program = (dir / "play.rbs").string();
        std::ofstream(program) << "Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie\n"
                                  "m.Position = 0.5\nm.Play\nAdvanceMovieClock 700\nm.Stop\n"
                                  "Print \"played\"\n";
    }
    rbtest::CommandResult Play(const std::string& options) {
        return rbtest::RunRbhost("run --movie-clock manual " + options + " '" + program + "' '" + movie + "'", true);
    }
    fs::path dir;
    std::string movie, program;
};

// ALSA reads the configuration the test writes, and nothing else.
class AlsaOut : public AudioOut {
protected:
    void SetUp() override {
        AudioOut::SetUp();
        if (IsSkipped()) return;
        config = (dir / "asound.conf").string();
        raw = (dir / "played.raw").string();
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave { pcm { type null } }\n  file \"" << raw
                              << "\"\n  format \"raw\"\n}\n"
                                 "pcm.elsewhere {\n  type file\n  slave { pcm { type null } }\n  file \"" << raw
                              << ".elsewhere\"\n  format \"raw\"\n}\n"
                                 "pcm.nocard { type hw card 31 }\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        MakeToneAndProgram();
    }
    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        AudioOut::TearDown();
    }
    std::string config, raw;
};

double RawField(const std::string& raw, const std::string& name) {
    const std::string stat = Capture("sox -t raw -r 44100 -e signed -b 16 -c 2 '" + raw + "' -n remix 1 stat 2>&1");
    return Field(stat, name);
}

TEST_F(AlsaOut, WithoutAFileTheMovieIsHeardOnTheDefaultDevice) {
    const rbtest::CommandResult r = Play("");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "played\n");  // libasound says nothing of its own
    EXPECT_DOUBLE_EQ(RawField(raw, "Length (seconds)"), 0.7);
    EXPECT_NEAR(RawField(raw, "Rough   frequency"), 440, 5);
    EXPECT_NEAR(RawField(raw, "RMS     amplitude"), 0.0884, 0.002);
}

TEST_F(AlsaOut, TheDeviceCanBeChosenOrSilenced) {
    rbtest::CommandResult r = Play("--audio-device elsewhere");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_DOUBLE_EQ(RawField(raw + ".elsewhere", "Length (seconds)"), 0.7);
    EXPECT_FALSE(fs::exists(raw));
    r = Play("--audio-device none");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "played\n");
    EXPECT_FALSE(fs::exists(raw));
}

TEST_F(AlsaOut, WithoutADeviceTheProgramPlaysInSilenceAndSaysSo) {
    const rbtest::CommandResult r = Play("--audio-device nocard");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("played\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sound: no ALSA device \"nocard\" to play on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("movies play in silence"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;  // one message, ours
}

TEST_F(AudioOut, APlayingMovieIsHeardForTheTimeItPlayed) {
    MakeToneAndProgram();
    const std::string wav = (dir / "out.wav").string();
    const rbtest::CommandResult r = Play("--audio-out '" + wav + "'");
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
        {"--audio-device", "--audio-device needs a device name"},
        {"--audio-out '" + (dir / "a.wav").string() + "' --audio-device default", "exclude each other"},
    };
    for (const auto& c : cases) {
        const bool alone = c.args == "--audio-out" || c.args == "--audio-device";
        const std::string program = alone ? "" : " '" + (dir / "empty.rbs").string() + "'";
        const rbtest::CommandResult r = rbtest::RunRbhost("run " + c.args + program, true);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    }
}

}  // namespace
