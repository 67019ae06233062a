// Played sound: ffmpeg's 440 Hz tone in every sound format played into the
// WAV sink on the manual clock, measured by sox: the frequency, the length
// of the segment played, volume and balance, bass, treble and equalizer
// bands, and the meters while playing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "movietoolbox/media.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/sound_output.h"
#include "movietoolbox/testing.h"
#include "open_movie.h"
#include "oracle_support.h"

using namespace mtbtest;

namespace {

constexpr int64_t kMs = 1'000'000;

// sox's figures of one channel (1 left, 2 right) of a WAV file.
struct Stat {
    double length = 0, rms = 0, frequency = 0;
};
Stat SoxStat(const std::string& wav, int channel) {
    std::string out;
    Stat s;
    if (!Capture("sox '" + wav + "' -n remix " + std::to_string(channel) + " stat 2>&1", &out)) return s;
    auto field = [&](const std::string& name) {
        const size_t at = out.find(name);
        return at == std::string::npos ? -1.0 : std::atof(out.c_str() + out.find(':', at) + 1);
    };
    s.length = field("Length (seconds)");
    s.rms = field("RMS     amplitude");
    s.frequency = field("Rough   frequency");
    return s;
}

// RMS of the left channel within [lo, hi] Hz (sox's band-pass filter).
double BandRms(const std::string& wav, int lo, int hi) {
    std::string out;
    if (!Capture("sox '" + wav + "' -n remix 1 sinc " + std::to_string(lo) + "-" + std::to_string(hi) + " stat 2>&1", &out))
        return -1;
    const size_t at = out.find("RMS     amplitude");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + out.find(':', at) + 1);
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
        MTBUseManualClock(true);
    }
    void TearDown() override {
        MTBSetSoundOutputFile(nullptr);
        for (Movie m : made) DisposeMovie(m);
        MTBUseManualClock(false);
    }
    // A 2-second mono 440 Hz tone (ffmpeg's amplitude 1/8) in `codec`.
    Movie Tone(const std::string& codec, const std::string& extra = "") {
        const std::string path = dir.Path(codec + std::to_string(made.size()) + ".mov");
        if (!MakeMovie(path, "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 " + extra + " -c:a " + codec))
            return 0;
        lastPath = path;
        made.push_back(Open(path));
        return made.back();
    }
    // Plays [fromMs, fromMs + forMs) in 10 ms passes into a new WAV file.
    std::string Play(Movie m, int64_t fromMs, int64_t forMs, const std::string& name) {
        const std::string wav = dir.Path(name + ".wav");
        EXPECT_EQ(MTBSetSoundOutputFile(wav.c_str()), 0);
        SetMovieTimeValue(m, TimeValue(fromMs * GetMovieTimeScale(m) / 1000));
        StartMovie(m);
        for (int64_t t = 0; t < forMs; t += 10) {
            MTBAdvanceManualClock(10 * kMs);
            MoviesTask(m, 0);
        }
        StopMovie(m);
        MTBSetSoundOutputFile(nullptr);
        return wav;
    }
    TempDir dir;
    std::vector<Movie> made;
    std::string lastPath;  // the file of the last tone made
};

TEST_F(Sound, EveryFormatPlaysTheToneForTheSegmentPlayed) {
    struct Case {
        const char* codec;
        const char* extra;
        double rmsTolerance;
    } cases[] = {
        {"pcm_s16be", "", 0.01}, {"pcm_s16le", "", 0.01}, {"pcm_s24be", "", 0.01}, {"pcm_f32le", "", 0.01},
        {"adpcm_ima_qt", "", 0.03}, {"aac", "-b:a 128k", 0.05}, {"pcm_s16le", "-ac 2", 0.01},
        {"pcm_s16be", "-ar 22050", 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + c.extra);
        const Movie m = Tone(c.codec, c.extra);
        ASSERT_NE(m, 0u);
        const std::string name = c.codec + std::to_string(made.size());
        const std::string wav = Play(m, 500, 1000, name);
        // ffmpeg's decode of the same second (a mono tone plays on both sides).
        const std::string ref = dir.Path(name + "-ref.wav");
        ASSERT_TRUE(mtbtest::Run("ffmpeg -nostdin -v error -y -i '" + lastPath + "' -ss 0.5 -t 1 -ar 44100 -c:a pcm_f32le '" + ref + "'"));
        const double expected = SoxStat(ref, 1).rms;
        ASSERT_GT(expected, 0.05);
        EXPECT_EQ(SoxStat(wav, 1).length, 1.0);  // 44100 frames exactly
        for (int ch : {1, 2}) {
            const Stat s = SoxStat(wav, ch);
            EXPECT_NEAR(s.frequency, 440, 5);
            EXPECT_NEAR(s.rms, expected, expected * c.rmsTolerance);
        }
    }
}

TEST_F(Sound, PlayingPastTheEndStopsWithTheMovie) {
    const Movie m = Tone("pcm_s16le");
    ASSERT_NE(m, 0u);
    const std::string wav = Play(m, 1500, 2000, "end");
    EXPECT_NEAR(SoxStat(wav, 1).length, 0.5, 1e-6);
    EXPECT_TRUE(IsMovieDone(m));
}

TEST_F(Sound, ALoopingMovieKeepsPlayingAcrossItsEnd) {
    // 1.5 s .. 2 s, then 0 .. 0.5 s in one pass: a second of tone, not half a second twice as loud.
    const Movie m = Tone("pcm_s16le");
    ASSERT_NE(m, 0u);
    SetTimeBaseFlags(GetMovieTimeBase(m), 1);
    const std::string wav = dir.Path("loop.wav");
    ASSERT_EQ(MTBSetSoundOutputFile(wav.c_str()), 0);
    SetMovieTimeValue(m, TimeValue(GetMovieTimeScale(m) * 3 / 2));
    StartMovie(m);
    MTBAdvanceManualClock(1000 * kMs);
    MoviesTask(m, 0);
    StopMovie(m);
    MTBSetSoundOutputFile(nullptr);
    const Stat s = SoxStat(wav, 1);
    EXPECT_NEAR(s.length, 1.0, 1e-4);
    EXPECT_NEAR(s.rms, 0.0884, 0.002);
    EXPECT_NEAR(s.frequency, 440, 5);
}

TEST_F(Sound, MoviesPlayingAtOnceAreMixed) {
    const std::string low = dir.Path("low.mov"), high = dir.Path("high.mov");
    ASSERT_TRUE(MakeMovie(low, "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -c:a pcm_s16le"));
    ASSERT_TRUE(MakeMovie(high, "-f lavfi -i sine=frequency=3200:sample_rate=44100:duration=2 -c:a pcm_s16le"));
    made.push_back(Open(low));
    made.push_back(Open(high));
    ASSERT_NE(made[0], 0u);
    ASSERT_NE(made[1], 0u);
    const std::string wav = dir.Path("both.wav");
    ASSERT_EQ(MTBSetSoundOutputFile(wav.c_str()), 0);
    StartMovie(made[0]);
    StartMovie(made[1]);
    for (int pass = 0; pass < 2; ++pass) {  // a long pass and a short one
        MTBAdvanceManualClock((pass ? 20 : 700) * kMs);
        MoviesTask(0, 0);
    }
    StopMovie(made[0]);
    StopMovie(made[1]);
    MTBSetSoundOutputFile(nullptr);
    EXPECT_NEAR(SoxStat(wav, 1).length, 0.72, 1e-4);
    EXPECT_NEAR(BandRms(wav, 100, 1500), 0.0884, 0.004);
    EXPECT_NEAR(BandRms(wav, 2000, 6000), 0.0884, 0.004);
}

TEST_F(Sound, VolumeScalesAndBalanceMovesTheSound) {
    const Movie m = Tone("pcm_s16le");
    ASSERT_NE(m, 0u);
    const double full = SoxStat(Play(m, 0, 500, "full"), 1).rms;
    ASSERT_GT(full, 0.08);
    SetMovieVolume(m, 0x80);
    const Stat half = SoxStat(Play(m, 0, 500, "half"), 1);
    EXPECT_NEAR(half.rms / full, 0.5, 0.005);
    SetMovieVolume(m, 0x100);
    const MediaHandler mh = GetMediaHandler(GetTrackMedia(GetMovieIndTrack(m, 1)));
    struct Case {
        int16_t balance;
        double left, right;  // of the full level
    } cases[] = {{-128, 1, 0}, {127, 1.0 / 128, 1}, {64, 0.5, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        ASSERT_EQ(MediaSetSoundBalance(mh, c.balance), 0);
        const std::string wav = Play(m, 0, 500, "balance" + std::to_string(c.balance));
        EXPECT_NEAR(SoxStat(wav, 1).rms / full, c.left, 0.01);
        EXPECT_NEAR(SoxStat(wav, 2).rms / full, c.right, 0.01);
    }
}

TEST_F(Sound, BassAndTrebleShapeTheirBands) {
    struct Case {
        int hz;
        int16_t bass, treble;
        double ratio;  // of the RMS unchanged
        double tolerance;
    } cases[] = {
        {100, -256, 0, 0.25, 0.05},  // -12 dB well below the bass corner
        {100, 0, 256, 1.0, 0.03},    // treble leaves low notes alone
        {10000, 0, -256, 0.25, 0.05},
        {10000, 256, 0, 1.0, 0.03},
        {100, 128, 0, 2.0, 0.2},     // +6 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz bass " + std::to_string(c.bass) + " treble " + std::to_string(c.treble));
        const std::string path = dir.Path("tone" + std::to_string(c.hz) + std::to_string(made.size()) + ".mov");
        ASSERT_TRUE(MakeMovie(path, "-f lavfi -i sine=frequency=" + std::to_string(c.hz) +
                                        ":sample_rate=44100:duration=2 -c:a pcm_s16le"));
        made.push_back(Open(path));
        const Movie m = made.back();
        ASSERT_NE(m, 0u);
        const double plain = SoxStat(Play(m, 0, 1000, "plain"), 1).rms;
        const MediaHandler mh = GetMediaHandler(GetTrackMedia(GetMovieIndTrack(m, 1)));
        ASSERT_EQ(MediaSetSoundBassAndTreble(mh, c.bass, c.treble), 0);
        const double shaped = SoxStat(Play(m, 0, 1000, "shaped"), 1).rms;
        EXPECT_NEAR(shaped / plain, c.ratio, c.tolerance);
    }
}

TEST_F(Sound, EqualizerBandsWithGainsCutAndBoostTheirFrequencies) {
    // 440 Hz and 3200 Hz at 1/8 each; each band's gain moves only its own tone.
    const std::string path = dir.Path("two-tone.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i aevalsrc='0.125*sin(2*PI*440*t)+0.125*sin(2*PI*3200*t)':s=44100:d=2 "
                                "-c:a pcm_s16le"));
    made.push_back(Open(path));
    const Movie m = made.back();
    ASSERT_NE(m, 0u);
    const MediaHandler mh = GetMediaHandler(GetTrackMedia(GetMovieIndTrack(m, 1)));
    const std::string plainWav = Play(m, 0, 1000, "eq-plain");
    const double low = BandRms(plainWav, 100, 1500), high = BandRms(plainWav, 2000, 6000);
    ASSERT_NEAR(low, 0.0884, 0.004);
    ASSERT_NEAR(high, 0.0884, 0.004);
    Fixed hz[2] = {440 << 16, 3200 << 16};
    MediaEQSpectrumBands bands{2, hz};
    ASSERT_EQ(MediaSetSoundEqualizerBands(mh, &bands), 0);
    struct Case {
        int16_t gains[2];
        double low, high;  // of the level without the equalizer
        double tolerance;
    } cases[] = {
        {{0, 0}, 1, 1, 0.002},         // bands alone change nothing
        {{-256, 0}, 0.251, 1, 0.02},   // -12 dB at 440 Hz
        {{0, 128}, 1, 1.995, 0.04},    // +6 dB at 3200 Hz
        {{-128, 256}, 0.501, 3.98, 0.08},
        {{-999, 0}, 0.251, 1, 0.02},   // beyond -12 dB is -12 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gains[0]) + " " + std::to_string(c.gains[1]));
        ASSERT_EQ(MTBSetSoundEqualizerGains(mh, 2, c.gains), 0);
        const std::string wav = Play(m, 0, 1000, "eq" + std::to_string(c.gains[0]) + "_" + std::to_string(c.gains[1]));
        EXPECT_NEAR(BandRms(wav, 100, 1500) / low, c.low, c.low * c.tolerance);
        EXPECT_NEAR(BandRms(wav, 2000, 6000) / high, c.high, c.high * c.tolerance);
        EXPECT_NEAR(SoxStat(wav, 2).rms, SoxStat(wav, 1).rms, 0.001);  // both sides alike
    }
    int16_t got[3] = {7, 7, 7};
    ASSERT_EQ(MTBGetSoundEqualizerGains(mh, 3, got), 0);
    EXPECT_EQ(got[0], -256);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);  // no band, no gain
    EXPECT_EQ(MTBSetSoundEqualizerGains(mh, 2, nullptr), mtb::paramErr);
    // The band levels measure what the equalizer let through.
    ASSERT_EQ(MediaSetSoundLevelMeteringEnabled(mh, true), 0);
    ASSERT_EQ(MTBSetSoundOutputFile(dir.Path("eq-levels.wav").c_str()), 0);
    SetMovieTimeValue(m, 0);
    StartMovie(m);
    MTBAdvanceManualClock(200 * kMs);
    MoviesTask(m, 0);
    uint8_t levels[2] = {0, 0};
    ASSERT_EQ(MediaGetSoundEqualizerBandLevels(mh, levels), 0);
    EXPECT_NEAR(levels[0], 8, 1.5);  // 1/8 cut by 12 dB
    EXPECT_NEAR(levels[1], 32, 2);
    StopMovie(m);
}

TEST_F(Sound, MetersAndBandLevelsFollowWhatPlays) {
    const Movie m = Tone("pcm_s16le");
    ASSERT_NE(m, 0u);
    const MediaHandler mh = GetMediaHandler(GetTrackMedia(GetMovieIndTrack(m, 1)));
    Fixed hz[3] = {200 << 16, 440 << 16, 3200 << 16};
    MediaEQSpectrumBands bands{3, hz};
    ASSERT_EQ(MediaSetSoundEqualizerBands(mh, &bands), 0);
    ASSERT_EQ(MediaSetSoundLevelMeteringEnabled(mh, true), 0);
    ASSERT_EQ(MTBSetSoundOutputFile(dir.Path("meters.wav").c_str()), 0);
    LevelMeterInfo info{};
    uint8_t levels[3] = {9, 9, 9};
    StartMovie(m);
    MTBAdvanceManualClock(100 * kMs);
    MoviesTask(m, 0);
    ASSERT_EQ(MediaGetSoundLevelMeterInfo(mh, &info), 0);
    EXPECT_EQ(info.numChannels, 1);
    EXPECT_NEAR(info.leftMeter, 32, 1);  // a peak of 1/8
    EXPECT_NEAR(info.rightMeter, 32, 1);
    ASSERT_EQ(MediaGetSoundEqualizerBandLevels(mh, levels), 0);
    EXPECT_NEAR(levels[1], 32, 2);
    EXPECT_LT(levels[0], 4);
    EXPECT_LT(levels[2], 4);
    SetMovieVolume(m, 0x80);
    MTBAdvanceManualClock(100 * kMs);
    MoviesTask(m, 0);
    ASSERT_EQ(MediaGetSoundLevelMeterInfo(mh, &info), 0);
    EXPECT_NEAR(info.leftMeter, 16, 1);
    StopMovie(m);
    ASSERT_EQ(MediaGetSoundLevelMeterInfo(mh, &info), 0);
    EXPECT_EQ(info.leftMeter, 0);
    ASSERT_EQ(MediaGetSoundEqualizerBandLevels(mh, levels), 0);
    EXPECT_EQ(levels[1], 0);
    // Metering off reads silence while playing.
    ASSERT_EQ(MediaSetSoundLevelMeteringEnabled(mh, false), 0);
    StartMovie(m);
    MTBAdvanceManualClock(100 * kMs);
    MoviesTask(m, 0);
    ASSERT_EQ(MediaGetSoundLevelMeterInfo(mh, &info), 0);
    EXPECT_EQ(info.leftMeter, 0);
}

TEST_F(Sound, AMovieDisposedWhileItsSoundDecodesStopsCleanly) {
    const std::string path = dir.Path("long.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 -ac 2 -c:a aac"));
    const std::string wav = dir.Path("short.wav");
    ASSERT_EQ(MTBSetSoundOutputFile(wav.c_str()), 0);
    for (int round = 0; round < 3; ++round) {
        Movie m = Open(path);
        ASSERT_NE(m, 0u);
        StartMovie(m);
        MTBAdvanceManualClock(10 * kMs);
        MoviesTask(m, 0);  // the decoding has only begun
        DisposeMovie(m);
    }
    EXPECT_EQ(MTBSoundOutputFrames(), 3 * 441);
    MTBSetSoundOutputFile(nullptr);
}

TEST_F(Sound, NoOutputFileRendersNothingAndBadPathsFail) {
    EXPECT_NE(MTBSetSoundOutputFile(dir.Path("no/such/folder.wav").c_str()), 0);
    EXPECT_EQ(MTBSoundOutputFrames(), 0);
    const Movie m = Tone("pcm_s16le");
    ASSERT_NE(m, 0u);
    StartMovie(m);
    MTBAdvanceManualClock(100 * kMs);
    MoviesTask(m, 0);
    EXPECT_EQ(MTBSoundOutputFrames(), 0);
}

}  // namespace
