// Right-angle turns and the six mirrors through the host, pixel for pixel
// against ImageMagick's -rotate, -flip and -flop on the same raw pictures.
// Odd sizes and a distinct colour at every pixel, so a misplaced pixel shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rbhost/runtime.h"

namespace {

using rbhost::Value;

// The package's own binary: a stand-in named convert may come first in PATH.
constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        return o;
    }());
    static bool loaded = (rt.loadPlugin("MPImageFilter"), rt.loadPlugin("PellumRotation"), true);
    (void)loaded;
    return rt;
}

uint32_t Distinct(int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | (uint32_t(x * 7 + y * 3 + 1) & 0xFF); }

struct Raw {
    int32_t width = 0, height = 0;
    std::string rgb;  // top-down rows of red, green, blue
};

Raw Read(const Value& pic) {
    Raw r{Host().getProperty(pic, "Width").asInteger(), Host().getProperty(pic, "Height").asInteger(), {}};
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const uint32_t c = Host().callMethod(pic, "Pixel", {Value::Integer(x), Value::Integer(y)}).asColor();
            r.rgb += {char(c >> 16), char(c >> 8), char(c)};
        }
    return r;
}

Value MakePicture(int32_t w, int32_t h) {
    Value pic = Host().newObject("Picture", {Value::Integer(w), Value::Integer(h), Value::Integer(32)});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            std::vector<Value> at{Value::Integer(x), Value::Integer(y)};
            Host().callSetter(pic, "Pixel", at, Value::Color(Distinct(x, y)));
        }
    return pic;
}

// ImageMagick's result of `operation` (its arguments) on `in`; its size
// comes from the operation: swapped sides for a quarter turn.
Raw Magick(const Raw& in, const std::string& operation, bool swapsSides) {
    const std::string base = "/tmp/rb-rotation-oracle-" + std::to_string(getpid());
    { std::ofstream(base + ".in", std::ios::binary) << in.rgb; }
    const std::string command = std::string(kConvert) + " -size " + std::to_string(in.width) + "x" +
                                std::to_string(in.height) + " -depth 8 rgb:" + base + ".in " + operation +
                                " -depth 8 rgb:" + base + ".out";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream f(base + ".out", std::ios::binary);
    Raw out{swapsSides ? in.height : in.width, swapsSides ? in.width : in.height,
            std::string(std::istreambuf_iterator<char>(f), {})};
    std::remove((base + ".in").c_str());
    std::remove((base + ".out").c_str());
    return out;
}

void ExpectSame(const Raw& ours, const Raw& theirs, const std::string& what) {
    ASSERT_EQ(ours.width, theirs.width) << what;
    ASSERT_EQ(ours.height, theirs.height) << what;
    ASSERT_EQ(ours.rgb.size(), theirs.rgb.size()) << what;
    for (size_t k = 0; k < ours.rgb.size(); k += 3)
        ASSERT_EQ(ours.rgb.substr(k, 3), theirs.rgb.substr(k, 3))
            << what << " at " << (k / 3) % ours.width << "," << (k / 3) / ours.width;
}

const std::pair<int32_t, int32_t> kSizes[] = {{1, 1}, {1, 4}, {5, 1}, {3, 5}, {7, 2}, {13, 11}, {37, 21}, {20, 35}};

class Oracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kConvert, X_OK) != 0) GTEST_SKIP() << kConvert << " is not installed";
    }
};

TEST_F(Oracle, RightAngleTurns) {
    // Our angles turn anticlockwise as displayed; ImageMagick's clockwise.
    const struct {
        double angle;
        const char* operation;
        bool swaps;
    } kTurns[] = {{90, "-rotate 270", true}, {180, "-rotate 180", false}, {270, "-rotate 90", true},
                  {-90, "-rotate 90", true}, {450, "-rotate 270", true}};
    Value turn = Host().newObject("RotateEffect");
    for (auto [w, h] : kSizes) {
        Value pic = MakePicture(w, h);
        const Raw source = Read(pic);
        for (const auto& t : kTurns) {
            Value made = Host().callMethod(turn, "Apply",
                                           {pic, Value::Double(t.angle), Value::Color(0xFF8000), Value::Integer(0)});
            ASSERT_FALSE(made.isNil());
            ExpectSame(Read(made), Magick(source, t.operation, t.swaps),
                       std::to_string(w) + "x" + std::to_string(h) + " turned " + std::to_string(t.angle));
        }
    }
}

TEST_F(Oracle, MirrorsIntoNewPicturesAndInPlace) {
    const struct {
        const char* mirror;
        const char* operation;
    } kMirrors[] = {{"Horizontal", "-flop"}, {"Vertical", "-flip"}, {"Both", "-flip -flop"}};
    Value flip = Host().newObject("FlipEffect");
    for (auto [w, h] : kSizes)
        for (const auto& m : kMirrors) {
            Value pic = MakePicture(w, h);
            const Raw source = Read(pic);
            const Raw expected = Magick(source, m.operation, false);
            const std::string what = std::to_string(w) + "x" + std::to_string(h) + " " + m.mirror;
            Value made = Host().callMethod(flip, std::string("Apply") + m.mirror, {pic});
            ASSERT_FALSE(made.isNil());
            ExpectSame(Read(made), expected, what);
            ExpectSame(Read(pic), source, what + ": the source is left alone");
            Host().callMethod(flip, std::string("ApplyInPlace") + m.mirror, {pic});
            ExpectSame(Read(pic), expected, what + " in place");
        }
}

}  // namespace
