// The host-free parts of the system services: the delay loop and its mode
// bits, the GMT delta, ticks, the cursor counter and the speaker mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/delay.h"
#include "core/desktop.h"
#include "core/speaker_mixer.h"
#include "core/time_zone.h"
#include "platform/audio/mixer.h"

namespace {

using namespace maincore;

TEST(Delay, WaitsInMillisecondsKeptTo32Bits) {
    struct Case {
        double seconds;
        uint32_t ms;
    } cases[] = {{0, 0}, {-1, 0}, {NAN, 0}, {-INFINITY, 0}, {INFINITY, 0}, {0.5, 500}, {0.0019, 1}, {4294967.297, 1}};
    for (const Case& c : cases) EXPECT_EQ(DelayMilliseconds(c.seconds), c.ms) << c.seconds;
}

struct Counts {
    int sleep = 0, yield = 0, movies = 0;
};

DelaySteps CountingSteps(Counts& n) {
    return {[&n] { ++n.sleep; }, [&n] { ++n.yield; }, [&n] { ++n.movies; }};
}

TEST(Delay, ModeBitsSwitchStepsOff) {
    struct Case {
        int32_t mode;
        bool sleep, yield, movies;
    } cases[] = {{0, true, true, true},      {0x02, true, false, true}, {0x08, true, true, false},
                 {0x40, false, true, true}, {0x4A, false, false, false}, {0x35, true, true, true}};
    for (const Case& c : cases) {
        Counts n;
        const uint64_t start = MonotonicMilliseconds();
        Delay(0.03, c.mode, CountingSteps(n));
        EXPECT_GE(MonotonicMilliseconds() - start, 30u) << c.mode;
        EXPECT_EQ(n.sleep > 0, c.sleep) << c.mode;
        EXPECT_EQ(n.yield > 0, c.yield) << c.mode;
        EXPECT_EQ(n.movies > 0, c.movies) << c.mode;
    }
}

TEST(Delay, NoTimeTakesNoTurn) {
    for (double t : {0.0, -1.0}) {
        Counts n;
        Delay(t, 0, CountingSteps(n));
        EXPECT_EQ(n.sleep + n.yield + n.movies, 0) << t;
    }
}

TEST(TimeZone, DeltaFromBias) {
    struct Case {
        int32_t bias;
        GmtDelta delta;
    } cases[] = {{-330, {19800, 0, 30, 5}}, {210, {-12600, 0, -30, -3}}, {0, {0, 0, 0, 0}},
                 {480, {-28800, 0, 0, -8}}, {-765, {45900, 0, 45, 12}}};
    for (const Case& c : cases) {
        const GmtDelta d = GmtDeltaFromBias(c.bias);
        EXPECT_EQ(d.totalSeconds, c.delta.totalSeconds) << c.bias;
        EXPECT_EQ(d.seconds, 0) << c.bias;
        EXPECT_EQ(d.minutes, c.delta.minutes) << c.bias;
        EXPECT_EQ(d.hours, c.delta.hours) << c.bias;
    }
}

TEST(TimeZone, CurrentZoneFromTZ) {
    ::setenv("TZ", "IST-5:30", 1);
    EXPECT_EQ(CurrentGmtDelta().totalSeconds, 19800);
    ::setenv("TZ", "NST3:30", 1);
    const GmtDelta d = CurrentGmtDelta();
    EXPECT_EQ(d.totalSeconds, -12600);
    EXPECT_EQ(d.hours, -3);
    EXPECT_EQ(d.minutes, -30);
    ::unsetenv("TZ");
}

TEST(Desktop, TicksAndCursorCounter) {
    EXPECT_EQ(TicksFromMilliseconds(kDoubleClickMilliseconds), 30);
    EXPECT_EQ(TicksFromMilliseconds(16), 0);
    EXPECT_EQ(TicksFromMilliseconds(17), 1);
    const int32_t start = CursorDisplayCount();
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(ShowCursor(false), start - 2);
    EXPECT_EQ(ShowCursor(true), start - 1);
    EXPECT_EQ(ShowCursor(true), start);
}

TEST(SpeakerMixer, MasterChannelsAndMute) {
    SetSpeakerVolume(Channel::Master, 0.5);
    EXPECT_EQ(SpeakerVolume(Channel::Master), 32767 / 65535.0);
    SetSpeakerVolume(Channel::Master, 1.0);
    SetSpeakerVolume(Channel::Left, 0.25);
    EXPECT_EQ(SpeakerVolume(Channel::Left), 16383 / 65535.0);
    EXPECT_EQ(SpeakerVolume(Channel::Right), 1.0);
    SetSpeakerVolume(Channel::Right, 0.75);
    EXPECT_EQ(SpeakerVolume(Channel::Left), 16383 / 65535.0);
    EXPECT_EQ(SpeakerVolume(Channel::Right), 49151 / 65535.0);
    SetSpeakerVolume(Channel::Master, 1.0);

    // A negative level is silence, not a wrapped one the mixer caps at full.
    SetSpeakerVolume(Channel::Master, -0.5);
    EXPECT_EQ(SpeakerVolume(Channel::Master), 0.0);
    SetSpeakerVolume(Channel::Master, 1.0);
    SetSpeakerVolume(Channel::Left, -1e300);
    EXPECT_EQ(SpeakerVolume(Channel::Left), 0.0);
    EXPECT_EQ(SpeakerVolume(Channel::Right), 1.0);
    SetSpeakerVolume(Channel::Master, 1.0);

    EXPECT_FALSE(SpeakerMute());
    SetSpeakerMute(true);
    EXPECT_TRUE(SpeakerMute());
    SetSpeakerMute(false);
    EXPECT_FALSE(SpeakerMute());
    EXPECT_EQ(platform::audio::OpenMixerCount(), 0u);
}

TEST(SpeakerMixer, LevelsNoIntegerHoldsAreHarmless) {
    SetSpeakerVolume(Channel::Master, NAN);
    SetSpeakerVolume(Channel::Master, 1e300);
    EXPECT_GE(SpeakerVolume(Channel::Master), 0.0);
    SetSpeakerVolume(Channel::Master, 1.0);
}

}  // namespace
