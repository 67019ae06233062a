// The movie extension's drawing rows with the movie engine behind the host:
// graphics worlds made here (host code has no way to make one) drawn into
// by the Draw and Show methods, with boxes and graphics worlds restored as
// each method promises, and frame pictures equal to ffmpeg's frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "movietoolbox/movie_drawing.h"
#include "quickdraw/gworld.h"
#include "rbtest/host_runtime.h"

namespace {

using rbhost::Value;
constexpr int kW = 160, kH = 120;

class QtMoviesDrawing : public rbtest::HostTest {
protected:
    QtMoviesDrawing() : HostTest({.plugins = {"ZPXQTMoviesPlugin"}}) {}
    static void SetUpTestSuite() {
        std::string tmpl = ::testing::TempDir() + "/qtmovies_drawing.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);  // its own folder: builds may run this at once
        dir_ = tmpl;
        path_ = dir_ + "/in.mov";
        const std::string frames = dir_ + "/in.rgb";
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=2 "
                               "-c:v libx264 -bf 2 '" + path_ + "' && ffmpeg -nostdin -v error -y -i '" + path_ +
                               "' -f rawvideo -pix_fmt rgb24 '" + frames + "'")
                                  .c_str()),
                  0);
        std::ifstream in(frames, std::ios::binary);
        rgb_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(rgb_.size(), size_t(kW) * kH * 3 * 50);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void SetUp() override {
        movie_ = rbtest::Call(rbtest::Global("GetFolderItem", {Value::Text(path_)}), "OpenAsMovie");
        ASSERT_FALSE(movie_.isNil());
        const Rect r{0, 0, kH, kW};
        ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, 0, 0), 0);
    }
    void TearDown() override { DisposeGWorld(world_); }
    int32_t Int(const Value& v) { return int32_t(v.asInt64()); }
    // Frame k's pixel as 0x00RRGGBB.
    uint32_t Ref(int k, int x, int y) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rgb_.data()) + ((size_t(k) * kH + y) * kW + x) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    bool WorldIsFrame(int k) {
        auto w = mtb::qd::Find(world_);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((w->Get(x, y) & 0xFFFFFF) != Ref(k, x, y)) return false;
        return true;
    }
    bool PictureIsFrame(const Value& pic, int k) {
        if (pic.isNil() || Int(rbtest::Get(pic, "Width")) != kW || Int(rbtest::Get(pic, "Height")) != kH) return false;
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3)
                if ((uint32_t(rbtest::Call(pic, "Pixel", {Value::Integer(x), Value::Integer(y)}).asInt64()) & 0xFFFFFF) !=
                    Ref(k, x, y))
                    return false;
        return true;
    }

    static std::string dir_, path_, rgb_;
    Value movie_;
    GWorldPtr world_ = 0;
};
std::string QtMoviesDrawing::dir_, QtMoviesDrawing::path_, QtMoviesDrawing::rgb_;

TEST_F(QtMoviesDrawing, DrawAndShowIntoGraphicsWorlds) {
    EXPECT_EQ(Int(rbtest::Call(movie_, "DrawMovieGWorldZPX", {Value::Integer(0)})), -1);
    EXPECT_EQ(Int(rbtest::Call(movie_, "DrawMovieZPX", {Value()})), -1);
    EXPECT_EQ(Int(rbtest::Call(movie_, "ShowMovieIntoRectZPX", {Value(), Value::Integer(0), Value::Integer(0),
                                                                 Value::Integer(9), Value::Integer(9)})),
              -1);
    ASSERT_EQ(Int(rbtest::Call(movie_, "DrawMovieGWorldZPX", {Value::Integer(int32_t(world_))})), 0);
    EXPECT_TRUE(WorldIsFrame(0));
    // Into a rectangle: scaled into it, and the box is back afterwards.
    ASSERT_EQ(Int(rbtest::Call(movie_, "ShowMovieGWorldIntoRectZPX",
                               {Value::Integer(int32_t(world_)), Value::Integer(10), Value::Integer(20),
                                Value::Integer(80), Value::Integer(60)})),
              0);
    EXPECT_EQ(Int(rbtest::Get(movie_, "MovieWidthZPX")), kW);
    EXPECT_EQ(Int(rbtest::Get(movie_, "MovieHeightZPX")), kH);
    auto w = mtb::qd::Find(world_);
    EXPECT_EQ(w->Get(10 + 1, 20 + 1) & 0xFFFFFF, Ref(0, 2 * 1 + 1, 2 * 1 + 1));
    // Show left the movie drawing into the world: moving the time and
    // updating draws there without naming the world again.
    rbtest::Set(movie_, "TimeZPX", Value::Integer(1000));  // 1 s at scale 1000: frame 25
    EXPECT_EQ(Int(rbtest::Get(movie_, "UpdateZPX")), 0);
    MoviesTask(0, 0);
    EXPECT_TRUE(WorldIsFrame(25));
    // Draw into a rectangle restores both: a second world stays untouched by updates.
    GWorldPtr other = 0;
    const Rect r{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&other, 32, &r, nullptr, 0, 0), 0);
    ASSERT_EQ(Int(rbtest::Call(movie_, "DrawMovieGWorldIntoRectZPX",
                               {Value::Integer(int32_t(other)), Value::Integer(10), Value::Integer(20),
                                Value::Integer(320), Value::Integer(240)})),
              0);
    EXPECT_EQ(Int(rbtest::Get(movie_, "MovieWidthZPX")), kW);
    auto o = mtb::qd::Find(other);
    EXPECT_EQ(o->Get(5, 5), 0xFFFFFFFFu);                       // outside the rectangle
    EXPECT_EQ(o->Get(10, 20) & 0xFFFFFF, Ref(25, 0, 0));        // the rectangle's first pixel
    rbtest::Set(movie_, "TimeZPX", Value::Integer(0));
    rbtest::Get(movie_, "UpdateZPX");
    MoviesTask(0, 0);
    EXPECT_TRUE(WorldIsFrame(0));  // still the world Show left it drawing into
    EXPECT_EQ(o->Get(10, 20) & 0xFFFFFF, Ref(25, 0, 0));
    DisposeGWorld(other);
    // The current port is what it was.
    GrafPtr port = 1;
    GetPort(&port);
    EXPECT_EQ(port, 0u);
}

TEST_F(QtMoviesDrawing, FramePictures) {
    EXPECT_TRUE(PictureIsFrame(rbtest::Call(movie_, "MoviePictureZPX", {Value::Double(1.32)}), 33));
    EXPECT_TRUE(PictureIsFrame(rbtest::Call(movie_, "MoviePictureFramesZPX", {Value::Double(1320.7)}), 33));
    rbtest::Set(movie_, "PosterTimeZPX", Value::Integer(200));
    EXPECT_TRUE(PictureIsFrame(rbtest::Get(movie_, "PosterPictureZPX"), 5));
    // No width, no picture.
    rbtest::Set(movie_, "MovieWidthZPX", Value::Integer(0));
    EXPECT_TRUE(rbtest::Call(movie_, "MoviePictureZPX", {Value::Double(0.0)}).isNil());
}

}  // namespace
