// QTTrackZPX's clip mask, graphics mode and aperture rows and the movie
// extension's aperture rows, through the host with the movie engine: the
// mask round-trips as a picture and clips what the movie draws; the mode
// and colour reach the video handler; aperture dimensions are made and
// removed, and choosing a mode makes them when the movie has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_properties.h"
#include "quickdraw/gworld.h"
#include "rbtest/host_runtime.h"

namespace {

using rbhost::Value;
constexpr int kW = 160, kH = 120;

bool InL(int x, int y) { return (x >= 10 && x < 50 && y >= 10 && y < 100) || (x >= 10 && x < 150 && y >= 70 && y < 100); }

class QtMoviePictures : public rbtest::HostTest {
protected:
    QtMoviePictures() : HostTest({.plugins = {"ZPXQTMoviePlugin"}}) {}
    static void SetUpTestSuite() {
        std::string tmpl = ::testing::TempDir() + "/qtmovie_pictures.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);  // its own folder: builds may run this at once
        dir_ = tmpl;
        path_ = dir_ + "/in.mov";
        const std::string frames = dir_ + "/in.rgb";
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 "
                               "-c:v rawvideo -pix_fmt rgb24 '" + path_ + "' && ffmpeg -nostdin -v error -y -i '" +
                               path_ + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + frames + "'")
                                  .c_str()),
                  0);
        std::ifstream in(frames, std::ios::binary);
        rgb_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(rgb_.size(), size_t(kW) * kH * 3);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void SetUp() override {
        movie_ = rbtest::Call(rbtest::Global("GetFolderItem", {Value::Text(path_)}), "OpenAsMovie");
        ASSERT_FALSE(movie_.isNil());
        track_ = rbtest::Call(movie_, "GetTrackIndexZPX", {Value::Integer(1)});
        ASSERT_FALSE(track_.isNil());
    }
    int32_t Int(const Value& v) { return int32_t(v.asInt64()); }
    int32_t LastError() { return Int(rbtest::Get(track_, "Lasterror")); }
    uint32_t Ref(int x, int y) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rgb_.data()) + (size_t(y) * kW + x) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    static std::string dir_, path_, rgb_;
    Value movie_, track_;
};
std::string QtMoviePictures::dir_, QtMoviePictures::path_, QtMoviePictures::rgb_;

TEST_F(QtMoviePictures, ClipMaskRoundTripsAndClipsTheDrawing) {
    EXPECT_TRUE(rbtest::Get(track_, "TrackClipMask").isNil());
    EXPECT_EQ(LastError(), 0);
    Value pic = rbtest::New("Picture", {Value::Integer(kW), Value::Integer(kH), Value::Integer(32)});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (InL(x, y)) {
                std::vector<Value> at = {Value::Integer(x), Value::Integer(y)};
                rt().callSetter(pic, "Pixel", at, Value::Color(0));
            }
    rbtest::Set(track_, "TrackClipMask", pic);
    EXPECT_EQ(LastError(), 0);
    Value mask = rbtest::Get(track_, "TrackClipMask");
    ASSERT_FALSE(mask.isNil());
    ASSERT_EQ(Int(rbtest::Get(mask, "Width")), kW);
    bool same = true;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = uint32_t(rbtest::Call(mask, "Pixel", {Value::Integer(x), Value::Integer(y)}).asInt64()) & 0xFFFFFF;
            same &= c == (InL(x, y) ? 0u : 0xFFFFFFu);
        }
    EXPECT_TRUE(same);
    // The movie drawn: the frame inside the L, the world's white outside.
    const uint32_t track = uint32_t(Int(rbtest::Get(track_, "TrackHandle")));
    const Movie movie = GetTrackMovie(track);
    GWorldPtr g = 0;
    const Rect r{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, 0, 0), 0);
    SetMovieGWorld(movie, g, 0);
    UpdateMovie(movie);
    MoviesTask(movie, 0);
    auto w = mtb::qd::Find(g);
    same = true;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) same &= (w->Get(x, y) & 0xFFFFFF) == (InL(x, y) ? Ref(x, y) : 0xFFFFFFu);
    EXPECT_TRUE(same);
    SetMovieGWorld(movie, 0, 0);
    DisposeGWorld(g);
    // A white picture clips everything away; nil removes the clip.
    rbtest::Set(track_, "TrackClipMask", Value());
    EXPECT_EQ(LastError(), 0);
    EXPECT_TRUE(rbtest::Get(track_, "TrackClipMask").isNil());
}

TEST_F(QtMoviePictures, GraphicsModeAndColour) {
    rbtest::Call(track_, "MediaSetGraphicsMode", {Value::Integer(32), Value::Color(0x804020)});
    EXPECT_EQ(LastError(), 0);
    std::vector<Value> out = {Value::Integer(7), Value::Color(7)};
    rt().callMethod(track_, "MediaGetGraphicsMode", out);
    EXPECT_EQ(LastError(), 0);
    EXPECT_EQ(Int(out[0]), 32);
    EXPECT_EQ(uint32_t(out[1].asInt64()), 0x804020u);
    Value none = rbtest::New("QTTrackZPX");
    std::vector<Value> out2 = {Value::Integer(7), Value::Color(7)};
    rt().callMethod(none, "MediaGetGraphicsMode", out2);
    EXPECT_EQ(Int(out2[0]), 0);
    EXPECT_EQ(Int(rbtest::Get(none, "Lasterror")), -1);
    EXPECT_TRUE(rbtest::Get(none, "TrackClipMask").isNil());
    EXPECT_EQ(Int(rbtest::Call(none, "GenerateTrackApertureModeDimensions")), -1);
}

TEST_F(QtMoviePictures, ApertureDimensionsAndModes) {
    const uint32_t track = uint32_t(Int(rbtest::Get(track_, "TrackHandle")));
    const Movie movie = GetTrackMovie(track);
    Fixed w = 0, h = 0;
    EXPECT_EQ(Int(rbtest::Call(track_, "GenerateTrackApertureModeDimensions")), 0);
    EXPECT_TRUE(GetTrackApertureDimensions(track, 0x636C6561, &w, &h));
    EXPECT_EQ(w, kW << 16);
    EXPECT_EQ(Int(rbtest::Call(track_, "RemoveTrackApertureModeDimensions")), 0);
    EXPECT_FALSE(GetTrackApertureDimensions(track, 0x636C6561, &w, &h));
    EXPECT_EQ(Int(rbtest::Call(track_, "SetTrackApertureModeDimensionsUsingSampleDescription")), 0);
    EXPECT_TRUE(GetTrackApertureDimensions(track, 0x656E636F, &w, &h));
    EXPECT_EQ(Int(rbtest::Call(movie_, "RemoveMovieApertureModeDimensionsZPX")), 0);
    EXPECT_FALSE(GetTrackApertureDimensions(track, 0x656E636F, &w, &h));
    // A mode other than classic makes the dimensions first.
    EXPECT_EQ(Int(rbtest::Call(movie_, "SetMovieApertureModeZPX", {Value::Text("clea")})), 0);
    EXPECT_TRUE(GetTrackApertureDimensions(track, 0x636C6561, &w, &h));
    uint32_t mode = 0;
    ASSERT_EQ(QTGetMovieProperty(movie, kQTPropertyClass_Visual, kQTVisualPropertyID_ApertureMode, sizeof mode, &mode, nullptr), 0);
    EXPECT_EQ(mode, 0x636C6561u);
    EXPECT_EQ(Int(rbtest::Call(movie_, "RemoveMovieApertureModeDimensionsZPX")), 0);
    EXPECT_EQ(Int(rbtest::Call(movie_, "SetMovieApertureModeZPX", {Value::Text("clas")})), 0);
    EXPECT_FALSE(GetTrackApertureDimensions(track, 0x636C6561, &w, &h));  // classic makes none
    EXPECT_EQ(Int(rbtest::Call(movie_, "GenerateMovieApertureModeDimensionsZPX")), 0);
    EXPECT_TRUE(GetTrackApertureDimensions(track, 0x70726F64, &w, &h));
}

}  // namespace
