// The standard controller over an ffmpeg movie on the manual clock: steps,
// selections, playing the selection, the filter seeing (and ending) actions
// and status strings, bounds attached and detached, and editing with undo
// read back by ffprobe from the saved file; the control bar's parts, what
// clicks, drags and keys on it do, and what it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "movietoolbox/movie_controller.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/testing.h"
#include "open_movie.h"
#include "oracle_support.h"

using namespace mtbtest;

namespace {

struct Seen {
    std::vector<int16_t> actions;
    int32_t statusFlags = -1;
    std::string status;
    bool blockSteps = false;
};

Boolean Filter(MovieController, int16_t action, void* params, int64_t refCon) {
    Seen* seen = reinterpret_cast<Seen*>(refCon);
    seen->actions.push_back(action);
    if (action == mcActionShowStatusString && params) {
        const auto* r = static_cast<const QTStatusStringRecord*>(params);
        seen->statusFlags = r->stringTypeFlags;
        seen->status = r->statusString ? r->statusString : "(nil)";
    }
    return action == mcActionStep && seen->blockSteps;
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        MTBUseManualClock(true);
        path = dir.Path("video.mov");
        ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc=size=160x120:rate=30:duration=2 -c:v mjpeg -q:v 8"));
        movie = Open(path);
        ASSERT_NE(movie, 0u);
        const Rect box{0, 0, 120, 160};
        mc = NewMovieController(movie, &box, 0);
        ASSERT_NE(mc, 0u);
    }
    void TearDown() override {
        DisposeMovieController(mc);
        for (Movie m : {movie, clip})
            if (m) DisposeMovie(m);
        EXPECT_EQ(MTBOpenMovieCount(), 0);
        MTBUseManualClock(false);
    }
    void Select(double start, double length) {
        TimeRecord a{int64_t(start * 1000), 1000, 0}, b{int64_t(length * 1000), 1000, 0};
        ASSERT_EQ(MCDoAction(mc, mcActionSetSelectionBegin, &a), 0);
        ASSERT_EQ(MCDoAction(mc, mcActionSetSelectionDuration, &b), 0);
    }
    // ffprobe's duration and video packet count of the movie saved as it is now.
    std::pair<double, size_t> Saved(const std::string& leaf) {
        const std::string out = dir.Path(leaf);
        FSSpec fileSpec{};
        EXPECT_EQ(NativePathNameToFSSpec(out.c_str(), &fileSpec, 0), 0);
        const Movie flat = FlattenMovieData(movie, 0, &fileSpec, mtb::FourCC("TVOD"), 0, int32_t(0x80000000));
        EXPECT_NE(flat, 0u);
        if (flat) DisposeMovie(flat);
        const Probe p = RunProbe(out);
        EXPECT_TRUE(p.ok);
        return {p.duration, p.PacketsOf(0).size()};
    }
    TempDir dir;
    std::string path;
    Movie movie = 0, clip = 0;
    MovieController mc = 0;
};

TEST_F(Controller, StepsFramesBothWays) {
    const TimeScale scale = GetMovieTimeScale(movie);
    struct Case {
        intptr_t step;
        int frame;  // where it ends, in 30 fps frames
    } cases[] = {{1, 1}, {3, 4}, {-2, 2}, {-5, 0}, {100, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(c.step)), 0);
        // The first movie tick at or after the frame starts.
        EXPECT_EQ(GetMovieTime(movie, nullptr), TimeValue((int64_t(c.frame) * scale + 29) / 30));
        EXPECT_EQ(GetMovieRate(movie), 0);
    }
}

TEST_F(Controller, SelectsAllAndNoneAndPlaysTheSelection) {
    Select(0, 2);
    TimeValue start = -1, length = -1;
    GetMovieSelection(movie, &start, &length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, GetMovieDuration(movie));
    Select(0, 0);
    GetMovieSelection(movie, &start, &length);
    EXPECT_EQ(length, 0);
    Select(0.5, 0.5);
    ASSERT_EQ(MCDoAction(mc, mcActionSetPlaySelection, reinterpret_cast<void*>(1)), 0);
    Boolean on = 0;
    ASSERT_EQ(MCDoAction(mc, mcActionGetPlaySelection, &on), 0);
    EXPECT_TRUE(on);
    ASSERT_EQ(MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0x10000))), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 500 * GetMovieTimeScale(movie) / 1000);
    MTBAdvanceManualClock(250'000'000);
    ASSERT_EQ(MCIdle(mc), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 750 * GetMovieTimeScale(movie) / 1000);
    MTBAdvanceManualClock(2'000'000'000);
    ASSERT_EQ(MCIdle(mc), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 1000 * GetMovieTimeScale(movie) / 1000);
    EXPECT_TRUE(IsMovieDone(movie));
    ASSERT_EQ(MCDoAction(mc, mcActionSetPlayEveryFrame, reinterpret_cast<void*>(1)), 0);
    ASSERT_EQ(MCDoAction(mc, mcActionGetPlayEveryFrame, &on), 0);
    EXPECT_TRUE(on);
    ASSERT_EQ(MCDoAction(mc, mcActionSetKeysEnabled, nullptr), 0);
    ASSERT_EQ(MCDoAction(mc, mcActionGetKeysEnabled, &on), 0);
    EXPECT_FALSE(on);
}

TEST_F(Controller, TheFilterSeesEveryActionFirst) {
    Seen seen;
    ASSERT_EQ(MCSetActionFilterWithRefCon(mc, Filter, reinterpret_cast<int64_t>(&seen)), 0);
    char text[] = "";
    QTStatusStringRecord record{4, text};
    ASSERT_EQ(MCDoAction(mc, mcActionShowStatusString, &record), 0);
    EXPECT_EQ(seen.statusFlags, 4);
    EXPECT_EQ(seen.status, "");
    char hello[] = "loading";
    record.statusString = hello;
    ASSERT_EQ(MCDoAction(mc, mcActionShowStatusString, &record), 0);
    EXPECT_STREQ(MTBControllerStatusString(mc), "loading");
    seen.blockSteps = true;
    ASSERT_EQ(MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(1)), 0);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);  // the filter ended it
    ASSERT_EQ(MCIdle(mc), 0);
    EXPECT_EQ(seen.actions, (std::vector<int16_t>{mcActionShowStatusString, mcActionShowStatusString, mcActionStep,
                                                  mcActionIdle}));
    ASSERT_EQ(MCSetActionFilterWithRefCon(mc, nullptr, 0), 0);
    ASSERT_EQ(MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(1)), 0);
    EXPECT_GT(GetMovieTime(movie, nullptr), 0);
    EXPECT_EQ(MCDoAction(mc + 12345, mcActionStep, nullptr), ComponentResult(0x80008001));
}

TEST_F(Controller, BoundsFollowTheAttachment) {
    Rect r{};
    EXPECT_EQ(MCIsControllerAttached(mc), 1);
    ASSERT_EQ(MCGetControllerBoundsRect(mc, &r), 0);
    EXPECT_EQ(std::vector<int16_t>({r.top, r.left, r.bottom, r.right}), std::vector<int16_t>({0, 0, 136, 160}));
    ASSERT_EQ(MCSetControllerAttached(mc, false), 0);
    EXPECT_EQ(MCIsControllerAttached(mc), 0);
    ASSERT_EQ(MCGetControllerBoundsRect(mc, &r), 0);
    EXPECT_EQ(std::vector<int16_t>({r.top, r.left, r.bottom, r.right}), std::vector<int16_t>({120, 0, 136, 160}));
    EXPECT_EQ(MCGetIndMovie(mc, 0), movie);
    EXPECT_EQ(MCGetIndMovie(mc, 1), 0u);
}

TEST_F(Controller, CutPasteClearAndUndoAsFfprobeReadsThem) {
    Select(0.5, 0.5);
    EXPECT_EQ(MCCut(mc), 0u);  // editing is off
    EXPECT_EQ(MCClear(mc), editingNotAllowed);
    ASSERT_EQ(MCEnableEditing(mc, true), 0);
    clip = MCCut(mc);
    ASSERT_NE(clip, 0u);
    EXPECT_EQ(GetMovieDuration(clip), GetMovieDuration(movie) / 3);
    struct Step {
        const char* name;
        double duration;
        size_t packets;
    };
    auto check = [&](const Step& s) {
        SCOPED_TRACE(s.name);
        const auto [duration, packets] = Saved(std::string(s.name) + ".mov");
        EXPECT_NEAR(duration, s.duration, 0.001);
        EXPECT_EQ(packets, s.packets);
    };
    check({"cut", 1.5, 45});
    ASSERT_EQ(MCUndo(mc), 0);
    check({"undone", 2.0, 60});
    ASSERT_EQ(MCUndo(mc), 0);  // undoing the undo cuts again
    check({"redone", 1.5, 45});
    Select(1.5, 0);
    ASSERT_EQ(MCPaste(mc, clip), 0);
    check({"pasted at the end", 2.0, 60});
    Select(0, 1);
    ASSERT_EQ(MCClear(mc), 0);
    check({"cleared", 1.0, 30});
    ASSERT_EQ(MCUndo(mc), 0);
    check({"clear undone", 2.0, 60});
    Movie copy = MCCopy(mc);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(GetMovieDuration(copy), GetMovieDuration(movie) / 2);
    DisposeMovie(copy);
}

}  // namespace

namespace {

// The bar of a controller placed at 20,10 (window coordinates) over the 160 x 120 movie.
class Bar : public Controller {
protected:
    void SetUp() override {
        Controller::SetUp();
        const Rect place{10, 20, 146, 180};
        ASSERT_EQ(MCSetControllerBoundsRect(mc, &place), 0);
        ASSERT_TRUE(MTBGetControllerLayout(mc, &layout));
    }
    ComponentResult Mouse(int16_t phase, int h, int32_t modifiers = 0) {
        return MTBControllerMouse(mc, phase, int16_t(h), 138, modifiers);
    }
    double Now() { return double(GetMovieTime(movie, nullptr)) / GetMovieTimeScale(movie); }
    MTBControllerLayout layout{};
};

std::vector<int16_t> Sides(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

Boolean TakeMouse(MovieController, int16_t action, void* params, int64_t refCon) {
    auto* seen = reinterpret_cast<std::vector<MCEventRecord>*>(refCon);
    if (action == mcActionMouseDown || action == mcActionKey) seen->push_back(*static_cast<MCEventRecord*>(params));
    return action == mcActionMouseDown;
}

}  // namespace

TEST_F(Bar, PartsSitUnderTheMovie) {
    Rect r{};
    ASSERT_EQ(MCGetControllerBoundsRect(mc, &r), 0);
    EXPECT_EQ(Sides(r), std::vector<int16_t>({10, 20, 146, 180}));
    EXPECT_EQ(Sides(layout.bar), std::vector<int16_t>({130, 20, 146, 180}));
    EXPECT_EQ(Sides(layout.playButton), std::vector<int16_t>({130, 20, 146, 36}));
    EXPECT_EQ(Sides(layout.slider), std::vector<int16_t>({130, 40, 146, 144}));
    EXPECT_EQ(Sides(layout.stepBack), std::vector<int16_t>({130, 148, 146, 164}));
    EXPECT_EQ(Sides(layout.stepForward), std::vector<int16_t>({130, 164, 146, 180}));
    ASSERT_EQ(MCDoAction(mc, mcActionSetFlags, reinterpret_cast<void*>(intptr_t(mcFlagSuppressStepButtons))), 0);
    int32_t flags = 0;
    ASSERT_EQ(MCDoAction(mc, mcActionGetFlags, &flags), 0);
    EXPECT_EQ(flags, mcFlagSuppressStepButtons);
    ASSERT_TRUE(MTBGetControllerLayout(mc, &layout));
    EXPECT_EQ(layout.stepBack.right, layout.stepBack.left);
    EXPECT_EQ(layout.slider.right, 176);
    // Detached, the bar moves on its own and the bounds are the bar's.
    ASSERT_EQ(MCSetControllerAttached(mc, false), 0);
    const Rect alone{200, 0, 216, 100};
    ASSERT_EQ(MCSetControllerBoundsRect(mc, &alone), 0);
    ASSERT_EQ(MCGetControllerBoundsRect(mc, &r), 0);
    EXPECT_EQ(Sides(r), Sides(alone));
    ASSERT_TRUE(MTBGetControllerLayout(mc, &layout));
    EXPECT_EQ(Sides(layout.playButton), std::vector<int16_t>({200, 0, 216, 16}));
    const Rect upsideDown{20, 0, 10, 100};
    EXPECT_EQ(MCSetControllerBoundsRect(mc, &upsideDown), mtb::paramErr);
}

TEST_F(Bar, ClicksPlayStepAndSeek) {
    EXPECT_EQ(Mouse(mtbMouseDown, 25), 1);
    EXPECT_NE(GetMovieRate(movie), 0);
    EXPECT_EQ(Mouse(mtbMouseUp, 25), 0);  // a button press is not a drag
    EXPECT_EQ(Mouse(mtbMouseDown, 25), 1);
    EXPECT_EQ(GetMovieRate(movie), 0);
    GoToBeginningOfMovie(movie);
    EXPECT_EQ(Mouse(mtbMouseDown, 170), 1);
    EXPECT_NEAR(Now(), 1 / 30.0, 1e-3);  // the movie counts milliseconds
    EXPECT_EQ(Mouse(mtbMouseDown, 150), 1);
    EXPECT_EQ(Now(), 0);
    // The slider's ends are the movie's; a drag follows the mouse.
    EXPECT_EQ(Mouse(mtbMouseDown, layout.slider.right - 1), 1);
    EXPECT_NEAR(Now(), 2.0, 1e-6);
    EXPECT_EQ(Mouse(mtbMouseDrag, layout.slider.left), 1);
    EXPECT_EQ(Now(), 0);
    EXPECT_EQ(Mouse(mtbMouseUp, (layout.slider.left + layout.slider.right - 1) / 2), 1);
    EXPECT_NEAR(Now(), 1.0, 0.02);
    EXPECT_EQ(Mouse(mtbMouseDrag, layout.slider.left), 0);  // released
    // Off the bar, or with the bar hidden, nothing is taken.
    EXPECT_EQ(MTBControllerMouse(mc, mtbMouseDown, 100, 60, 0), 0);
    ASSERT_EQ(MCSetVisible(mc, false), 0);
    EXPECT_EQ(MCGetVisible(mc), 0);
    EXPECT_EQ(Mouse(mtbMouseDown, 25), 0);
    EXPECT_EQ(GetMovieRate(movie), 0);
}

TEST_F(Bar, ShiftDragSelectsWhenEditing) {
    const int quarter = layout.slider.left + (layout.slider.right - 1 - layout.slider.left) / 4;
    const int threeQuarters = layout.slider.left + 3 * (layout.slider.right - 1 - layout.slider.left) / 4;
    TimeValue start = 0, length = 0;
    ASSERT_EQ(Mouse(mtbMouseDown, quarter, shiftKey), 1);
    ASSERT_EQ(Mouse(mtbMouseUp, threeQuarters, shiftKey), 1);
    GetMovieSelection(movie, &start, &length);
    EXPECT_EQ(length, 0);  // editing is off: the drag moves the time
    EXPECT_NEAR(Now(), 1.5, 0.02);
    ASSERT_EQ(MCEnableEditing(mc, true), 0);
    ASSERT_EQ(Mouse(mtbMouseDown, quarter), 1);  // the time the selection starts from
    ASSERT_EQ(Mouse(mtbMouseUp, quarter), 1);
    ASSERT_EQ(Mouse(mtbMouseDown, quarter, shiftKey), 1);
    ASSERT_EQ(Mouse(mtbMouseDrag, threeQuarters, shiftKey), 1);
    ASSERT_EQ(Mouse(mtbMouseUp, layout.slider.left, shiftKey), 1);  // back before the anchor
    GetMovieSelection(movie, &start, &length);
    const double scale = GetMovieTimeScale(movie);
    EXPECT_EQ(start, 0);
    EXPECT_NEAR(length / scale, 0.5, 0.02);
}

TEST_F(Bar, KeysPlayAndStep) {
    EXPECT_EQ(MCKey(mc, kRightArrowCharCode, 0), 1);
    EXPECT_NEAR(Now(), 1 / 30.0, 1e-3);  // the movie counts milliseconds
    EXPECT_EQ(MCKey(mc, kLeftArrowCharCode, 0), 1);
    EXPECT_EQ(Now(), 0);
    EXPECT_EQ(MCKey(mc, kSpaceCharCode, 0), 1);
    EXPECT_NE(GetMovieRate(movie), 0);
    EXPECT_EQ(MCKey(mc, kSpaceCharCode, 0), 1);
    EXPECT_EQ(GetMovieRate(movie), 0);
    EXPECT_EQ(MCKey(mc, 'x', 0), 0);
    ASSERT_EQ(MCDoAction(mc, mcActionSetKeysEnabled, reinterpret_cast<void*>(0)), 0);
    EXPECT_EQ(MCKey(mc, kRightArrowCharCode, 0), 0);
    EXPECT_EQ(Now(), 0);
}

TEST_F(Bar, TheFilterSeesMouseAndKeyEvents) {
    std::vector<MCEventRecord> seen;
    ASSERT_EQ(MCSetActionFilterWithRefCon(mc, TakeMouse, reinterpret_cast<int64_t>(&seen)), 0);
    EXPECT_EQ(Mouse(mtbMouseDown, 25, shiftKey), 1);
    EXPECT_EQ(GetMovieRate(movie), 0);  // the filter took the press
    EXPECT_EQ(MCKey(mc, kRightArrowCharCode, 0), 1);
    EXPECT_NEAR(Now(), 1 / 30.0, 1e-3);  // the movie counts milliseconds
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, 1);
    EXPECT_EQ(seen[0].h, 25);
    EXPECT_EQ(seen[0].v, 138);
    EXPECT_EQ(seen[0].modifiers, shiftKey);
    EXPECT_EQ(seen[1].what, 3);
    EXPECT_EQ(seen[1].message, uint32_t(kRightArrowCharCode));
    EXPECT_TRUE(MTBActionTakesPointer(mcActionMouseDown));
    EXPECT_TRUE(MTBActionTakesPointer(mcActionKey));
}

TEST_F(Bar, DrawsButtonsSliderSelectionAndThumb) {
    Select(1.0, 0.5);
    TimeRecord half{1000, 1000, 0};
    ASSERT_EQ(MCDoAction(mc, mcActionGoToTime, &half), 0);
    ASSERT_TRUE(MTBGetControllerLayout(mc, &layout));
    GWorldPtr world = 0;
    ASSERT_EQ(NewGWorld(&world, 32, &layout.bar, nullptr, 0, 0), 0);
    std::vector<int16_t> actions;
    ASSERT_EQ(MCDraw(mc, world), 0);
    auto pixel = [&](int h, int v) {
        PixMapHandle pm = GetGWorldPixMap(world);
        const uint8_t* p = GetPixBaseAddr(pm) + size_t(v - layout.bar.top) * GetPixRowBytes(pm) + size_t(h - layout.bar.left) * 4;
        return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    const int mid = (layout.bar.top + layout.bar.bottom) / 2;
    const int16_t sl = layout.slider.left, w = int16_t(layout.slider.right - 1 - sl);
    EXPECT_EQ(pixel(layout.bar.left, layout.bar.top), 0xD0D0D0u);    // ground
    EXPECT_EQ(pixel(25, mid), 0x202020u);                              // play triangle
    EXPECT_EQ(pixel(sl + w / 4, mid), 0x808080u);                      // track at 0.5 s
    EXPECT_EQ(pixel(sl + w * 5 / 8, mid), 0x3060C0u);                  // selection 1.0-1.5 s
    EXPECT_EQ(layout.thumbH, sl + w / 2);
    EXPECT_EQ(pixel(layout.thumbH, mid - 4), 0x000000u);               // the thumb at 1 s
    EXPECT_EQ(pixel(layout.stepBack.left + 2, mid), 0x202020u);
    EXPECT_EQ(pixel(layout.stepForward.right - 3, mid), 0x202020u);
    // Playing, the button shows two bars with a gap between them.
    ASSERT_EQ(MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0x10000))), 0);
    ASSERT_EQ(MCDraw(mc, world), 0);
    EXPECT_EQ(pixel(28, mid), 0xD0D0D0u);
    EXPECT_EQ(pixel(25, mid), 0x202020u);
    // Hidden, nothing is drawn; the filter still sees the draw action.
    Seen seen;
    ASSERT_EQ(MCSetActionFilterWithRefCon(mc, Filter, reinterpret_cast<int64_t>(&seen)), 0);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    CGrafPtr saved = 0;
    GDHandle device = 0;
    GetGWorld(&saved, &device);
    SetGWorld(world, 0);
    RGBForeColor(&white);
    PaintRect(&layout.bar);
    SetGWorld(saved, device);
    ASSERT_EQ(MCSetVisible(mc, false), 0);
    ASSERT_EQ(MCDraw(mc, world), 0);
    EXPECT_EQ(pixel(25, mid), 0xFFFFFFu);
    EXPECT_EQ(seen.actions, std::vector<int16_t>({mcActionDraw}));
    DisposeGWorld(world);
}

TEST_F(Controller, LoopingByItsActionNumbers) {
    Boolean looping = true;
    ASSERT_EQ(MCDoAction(mc, 22, &looping), 0);
    EXPECT_FALSE(looping);
    ASSERT_EQ(MCDoAction(mc, 21, reinterpret_cast<void*>(1)), 0);
    ASSERT_EQ(MCDoAction(mc, 22, &looping), 0);
    EXPECT_TRUE(looping);
    // Playing on past the end wraps to the start.
    ASSERT_EQ(MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0x10000))), 0);
    MTBAdvanceManualClock(2500000000LL);
    MCIdle(mc);
    EXPECT_NEAR(double(GetMovieTime(movie, nullptr)) / GetMovieTimeScale(movie), 0.5, 0.01);
    EXPECT_NE(GetMovieRate(movie), 0);
}
