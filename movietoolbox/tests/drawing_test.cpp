// Drawing movies: frames of ffmpeg's movies drawn into graphics worlds
// through UpdateMovie and MoviesTask equal ffmpeg's decode; frame pictures
// (PICT) read back through GetDIBFromPICT and through ImageMagick to the
// same pixels; the movie box scales; layers, graphics modes and clip
// regions composite as numpy computes them; aperture dimensions written
// into files are what exiftool reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_files.h"
#include "open_movie.h"
#include "oracle_support.h"
#include "platform/gdi/dib.h"
#include "quickdraw/gworld.h"

using namespace mtbtest;

namespace {

constexpr int kW = 160, kH = 120;

// ffmpeg's frames of stream `stream` as R,G,B.
std::vector<std::vector<uint8_t>> FramesRgb(const TempDir& dir, const std::string& movie, int stream = 0) {
    const std::string out = dir.Path("frames" + std::to_string(stream) + ".rgb");
    if (!mtbtest::Run("ffmpeg -nostdin -v error -y -i '" + movie + "' -map 0:" + std::to_string(stream) +
                      " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + out + "'"))
        return {};
    const auto bytes = ReadFileBytes(out);
    std::vector<std::vector<uint8_t>> frames;
    const size_t n = size_t(kW) * kH * 3;
    for (size_t at = 0; at + n <= bytes.size(); at += n) frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + n));
    return frames;
}

std::vector<uint8_t> RgbOf(GWorldPtr g) {
    auto w = mtb::qd::Find(g);
    std::vector<uint8_t> out;
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x) {
            const uint32_t p = w->Get(x, y);
            out.push_back(uint8_t(p >> 16)), out.push_back(uint8_t(p >> 8)), out.push_back(uint8_t(p));
        }
    return out;
}

class Drawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(EnterMovies(), 0);
        dir_ = new TempDir;
        path_ = dir_->Path("in.mov");
        ASSERT_TRUE(MakeMovie(path_, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -c:v libx264 -bf 2 -g 12"));
        frames_ = new std::vector<std::vector<uint8_t>>(FramesRgb(*dir_, path_));
        ASSERT_EQ(frames_->size(), 50u);
    }
    static void TearDownTestSuite() {
        delete frames_;
        delete dir_;
    }
    void SetUp() override {
        movie_ = Open(path_);
        ASSERT_NE(movie_, 0u);
    }
    void TearDown() override { DisposeMovie(movie_); }

    static TempDir* dir_;
    static std::string path_;
    static std::vector<std::vector<uint8_t>>* frames_;
    Movie movie_ = 0;
};
TempDir* Drawing::dir_ = nullptr;
std::string Drawing::path_;
std::vector<std::vector<uint8_t>>* Drawing::frames_ = nullptr;

TEST_F(Drawing, UpdateAndMoviesTaskDrawTheCurrentFrame) {
    GWorldPtr g = 0;
    const Rect r{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, 0, 0), 0);
    SetMovieGWorld(movie_, g, 0);
    CGrafPtr got = 0;
    GetMovieGWorld(movie_, &got, nullptr);
    EXPECT_EQ(got, g);
    const TimeScale scale = GetMovieTimeScale(movie_);
    for (int k : {0, 1, 2, 7, 30, 12, 49}) {
        SCOPED_TRACE(k);
        SetMovieTimeValue(movie_, TimeValue(int64_t(k) * scale / 25));
        ASSERT_EQ(UpdateMovie(movie_), 0);
        MoviesTask(movie_, 0);
        ASSERT_TRUE(RgbOf(g) == (*frames_)[size_t(k)]);
    }
    SetMovieGWorld(movie_, 0, 0);
    DisposeGWorld(g);
}

TEST_F(Drawing, FramePicturesThroughDibAndImageMagick) {
    const TimeScale scale = GetMovieTimeScale(movie_);
    PicHandle pic = GetMoviePict(movie_, TimeValue(33 * scale / 25));
    ASSERT_NE(pic, nullptr);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    EXPECT_EQ(frame.right, kW);
    EXPECT_EQ(frame.bottom, kH);
    // The bitmap: bottom-up B,G,R,A.
    const uint32_t bmp = GetDIBFromPICT(pic);
    ASSERT_NE(bmp, 0u);
    platform::gdi::DIBSECTION ds{};
    ASSERT_EQ(platform::gdi::GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, kW);
    const auto& ref = (*frames_)[33];
    const uint8_t* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    bool same = true;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = bits + size_t(kH - 1 - y) * ds.dsBm.bmWidthBytes + 4 * x;
            const uint8_t* q = ref.data() + (size_t(y) * kW + x) * 3;
            same &= p[2] == q[0] && p[1] == q[1] && p[0] == q[2];
        }
    EXPECT_TRUE(same);
    platform::gdi::DeleteObject(bmp);
    // ImageMagick reads the picture as a PICT file: 512 bytes, then the handle's bytes.
    std::vector<uint8_t> file(512, 0);
    file.insert(file.end(), reinterpret_cast<uint8_t*>(*pic), reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(pic));
    WriteFileBytes(dir_->Path("frame.pct"), file);
    ASSERT_TRUE(mtbtest::Run("/usr/bin/convert 'pict:" + dir_->Path("frame.pct") + "' -depth 8 'rgb:" +
                             dir_->Path("frame.rgb") + "'"));
    EXPECT_TRUE(ReadFileBytes(dir_->Path("frame.rgb")) == ref);
    KillPicture(pic);
    // The poster is the frame at the poster time.
    SetMoviePosterTime(movie_, TimeValue(5 * scale / 25));
    PicHandle poster = GetMoviePosterPict(movie_);
    ASSERT_NE(poster, nullptr);
    const uint32_t posterBmp = GetDIBFromPICT(poster);
    ASSERT_NE(posterBmp, 0u);
    ASSERT_EQ(platform::gdi::GetObjectA(posterBmp, sizeof ds, &ds), int(sizeof ds));
    const uint8_t* top = static_cast<const uint8_t*>(ds.dsBm.bmBits) + size_t(kH - 1) * ds.dsBm.bmWidthBytes;
    EXPECT_EQ(top[2], (*frames_)[5][0]);
    platform::gdi::DeleteObject(posterBmp);
    KillPicture(poster);
    EXPECT_EQ(GetMoviePict(movie_, -1), nullptr);
    EXPECT_EQ(GetDIBFromPICT(nullptr), 0u);
}

// ImageMagick's own PICT files (the 512-byte header dropped) read to its pixels.
TEST(Pictures, ImageMagickPictsRead) {
    TempDir dir;
    for (const char* size : {"20x12", "300x7"}) {
        SCOPED_TRACE(size);
        const std::string pct = dir.Path("im.pct"), rgb = dir.Path("im.rgb");
        ASSERT_TRUE(mtbtest::Run(std::string("/usr/bin/convert -size ") + size + " plasma:fractal -type TrueColor 'pict:" +
                                 pct + "' && /usr/bin/convert 'pict:" + pct + "' -depth 8 'rgb:" + rgb + "'"));
        auto bytes = ReadFileBytes(pct);
        ASSERT_GT(bytes.size(), 512u);
        Handle h = NewHandle(Size(bytes.size() - 512));
        std::memcpy(*h, bytes.data() + 512, bytes.size() - 512);
        const uint32_t bmp = GetDIBFromPICT(h);
        ASSERT_NE(bmp, 0u);
        platform::gdi::DIBSECTION ds{};
        ASSERT_EQ(platform::gdi::GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
        const auto ref = ReadFileBytes(rgb);
        ASSERT_EQ(ref.size(), size_t(ds.dsBm.bmWidth) * ds.dsBm.bmHeight * 3);
        bool same = true;
        for (int y = 0; y < ds.dsBm.bmHeight; ++y)
            for (int x = 0; x < ds.dsBm.bmWidth; ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                                   size_t(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes + 4 * x;
                const uint8_t* q = ref.data() + (size_t(y) * ds.dsBm.bmWidth + x) * 3;
                same &= p[2] == q[0] && p[1] == q[1] && p[0] == q[2];
            }
        EXPECT_TRUE(same);
        platform::gdi::DeleteObject(bmp);
        KillPicture(h);
    }
}

// Pictures wider than 4095 pixels are written in strips (row bytes have 14
// bits) that both readers put together again.
TEST(Pictures, WidePicturesInStrips) {
    TempDir dir;
    constexpr int W = 5000, H = 3;
    GWorldPtr g = 0;
    const Rect r{0, 0, H, W};
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, 0, 0), 0);
    auto w = mtb::qd::Find(g);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) w->Put(x, y, 0xFF000000u | uint32_t(x * 7 + y) << 8 | uint32_t(x / 20), false);
    PicHandle pic = PictureOfGWorld(g);
    ASSERT_NE(pic, nullptr);
    const uint32_t bmp = GetDIBFromPICT(pic);
    ASSERT_NE(bmp, 0u);
    platform::gdi::DIBSECTION ds{};
    ASSERT_EQ(platform::gdi::GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
    ASSERT_EQ(ds.dsBm.bmWidth, W);
    std::vector<uint8_t> file(512, 0);
    file.insert(file.end(), reinterpret_cast<uint8_t*>(*pic), reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(pic));
    WriteFileBytes(dir.Path("wide.pct"), file);
    ASSERT_TRUE(mtbtest::Run("/usr/bin/convert 'pict:" + dir.Path("wide.pct") + "' -depth 8 'rgb:" + dir.Path("wide.rgb") + "'"));
    const auto im = ReadFileBytes(dir.Path("wide.rgb"));
    ASSERT_EQ(im.size(), size_t(W) * H * 3);
    bool same = true;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = w->Get(x, y);
            const uint8_t* d = static_cast<const uint8_t*>(ds.dsBm.bmBits) + size_t(H - 1 - y) * ds.dsBm.bmWidthBytes + 4 * x;
            const uint8_t* q = im.data() + (size_t(y) * W + x) * 3;
            same &= d[2] == uint8_t(p >> 16) && d[1] == uint8_t(p >> 8) && d[0] == uint8_t(p);
            same &= q[0] == uint8_t(p >> 16) && q[1] == uint8_t(p >> 8) && q[2] == uint8_t(p);
        }
    EXPECT_TRUE(same);
    platform::gdi::DeleteObject(bmp);
    KillPicture(pic);
    DisposeGWorld(g);
}

// The movie box scales the frame (nearest pixel, centres sampled).
TEST_F(Drawing, MovieBoxScales) {
    const Rect half{10, 20, 10 + kH / 2, 20 + kW / 2};
    SetMovieBox(movie_, &half);
    GWorldPtr g = 0;
    const Rect r{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, 0, 0), 0);
    SetMovieGWorld(movie_, g, 0);
    SetMovieTimeValue(movie_, 0);
    UpdateMovie(movie_);
    MoviesTask(movie_, 0);
    auto w = mtb::qd::Find(g);
    const auto& ref = (*frames_)[0];
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2; ++x) {
            const uint8_t* q = ref.data() + (size_t(2 * y + 1) * kW + 2 * x + 1) * 3;
            ASSERT_EQ(w->Get(20 + x, 10 + y) & 0xFFFFFF, uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]) << x << "," << y;
        }
    EXPECT_EQ(w->Get(5, 5), 0xFFFFFFFFu);  // outside the box: untouched
    SetMovieGWorld(movie_, 0, 0);
    DisposeGWorld(g);
}

// Two tracks: the front one blended over the back one, inside an L-shaped
// clip region; then transparent over its operation colour.
TEST(DrawingModes, LayersGraphicsModesAndClipRegionsMatchNumpy) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("two.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i "
                                "mandelbrot=size=160x120:rate=25 -t 1 -map 0 -map 1 -c:v rawvideo -pix_fmt rgb24"));
    const auto back = FramesRgb(dir, path, 0), front = FramesRgb(dir, path, 1);
    ASSERT_FALSE(back.empty());
    ASSERT_FALSE(front.empty());
    WriteFileBytes(dir.Path("back.rgb"), back[0]);
    WriteFileBytes(dir.Path("front.rgb"), front[0]);
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    Track second = GetMovieIndTrack(movie, 2);
    SetTrackEnabled(second, 1);  // ffmpeg enables one track of a kind
    SetTrackLayer(second, -1);
    const RGBColor op{0x4000, 0x8000, 0xC000};
    ASSERT_EQ(MediaSetGraphicsMode(GetMediaHandler(GetTrackMedia(second)), blend, &op), 0);
    int32_t mode = 0;
    RGBColor opBack{};
    ASSERT_EQ(MediaGetGraphicsMode(GetMediaHandler(GetTrackMedia(second)), &mode, &opBack), 0);
    EXPECT_EQ(mode, blend);
    EXPECT_EQ(opBack.green, 0x8000);
    // The clip: an L made from a bit map.
    GWorldPtr shape = 0, saved = 0;
    const Rect all{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&shape, 1, &all, nullptr, 0, 0), 0);
    GetGWorld(&saved, nullptr);
    SetGWorld(shape, 0);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    const Rect a{10, 10, 100, 50}, b{70, 10, 100, 150};
    PaintRect(&a);
    PaintRect(&b);
    SetGWorld(saved, 0);
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(BitMapToRegion(rgn, GetPortBitMapForCopyBits(shape)), 0);
    SetTrackClipRgn(second, rgn);
    RgnHandle back2 = GetTrackClipRgn(second);
    ASSERT_NE(back2, nullptr);
    EXPECT_EQ(GetHandleSize(back2), GetHandleSize(rgn));
    DisposeRgn(back2);
    GWorldPtr g = 0;
    ASSERT_EQ(NewGWorld(&g, 32, &all, nullptr, 0, 0), 0);
    SetMovieGWorld(movie, g, 0);
    UpdateMovie(movie);
    MoviesTask(movie, 0);
    WriteFileBytes(dir.Path("blend.rgb"), RgbOf(g));
    // Transparent: the front track's pixels of the operation colour are left out.
    const RGBColor key{uint16_t(front[0][0] * 257), uint16_t(front[0][1] * 257), uint16_t(front[0][2] * 257)};
    ASSERT_EQ(MediaSetGraphicsMode(GetMediaHandler(GetTrackMedia(second)), transparent, &key), 0);
    SetTrackClipRgn(second, nullptr);
    EXPECT_EQ(GetTrackClipRgn(second), nullptr);
    UpdateMovie(movie);
    MoviesTask(movie, 0);
    WriteFileBytes(dir.Path("transparent.rgb"), RgbOf(g));
    // One track's picture: the back track alone, whatever is in front of it.
    PicHandle backPict = GetTrackPict(GetMovieIndTrack(movie, 1), 0);
    ASSERT_NE(backPict, nullptr);
    const uint32_t backBmp = GetDIBFromPICT(backPict);
    platform::gdi::DIBSECTION ds{};
    ASSERT_EQ(platform::gdi::GetObjectA(backBmp, sizeof ds, &ds), int(sizeof ds));
    bool backOnly = true;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(ds.dsBm.bmBits) + size_t(kH - 1 - y) * ds.dsBm.bmWidthBytes + 4 * x;
            const uint8_t* q = back[0].data() + (size_t(y) * kW + x) * 3;
            backOnly &= p[2] == q[0] && p[1] == q[1] && p[0] == q[2];
        }
    EXPECT_TRUE(backOnly);
    platform::gdi::DeleteObject(backBmp);
    KillPicture(backPict);
    const std::string script = R"PY(
import numpy as np, sys
d = sys.argv[1]
shape = (120, 160, 3)
back = np.fromfile(d + '/back.rgb', np.uint8).reshape(shape).astype(np.int64)
front = np.fromfile(d + '/front.rgb', np.uint8).reshape(shape).astype(np.int64)
op = np.array([0x4000, 0x8000, 0xC000])
region = np.zeros(shape[:2], bool); region[10:100, 10:50] = True; region[70:100, 10:150] = True
blend = back.copy()
mixed = (front * op + back * (65535 - op) + 32767) // 65535
blend[region] = mixed[region]
ok = np.array_equal(np.fromfile(d + '/blend.rgb', np.uint8).reshape(shape), blend.astype(np.uint8))
trans = back.copy()
keep = ~np.all(front == front[0, 0], axis=-1)
trans[keep] = front[keep]
ok &= np.array_equal(np.fromfile(d + '/transparent.rgb', np.uint8).reshape(shape), trans.astype(np.uint8))
if not ok:
    got = np.fromfile(d + '/blend.rgb', np.uint8).reshape(shape).astype(np.int64)
    print('blend diff at', np.argwhere(got != blend)[:5].tolist(), got[np.where(got != blend)][:5], blend[np.where(got != blend)][:5])
    got = np.fromfile(d + '/transparent.rgb', np.uint8).reshape(shape).astype(np.int64)
    print('trans diff count', int((got != trans).sum()), np.argwhere(got != trans)[:3].tolist())
sys.exit(0 if ok else 1)
)PY";
    std::ofstream(dir.Path("ref.py")) << script;
    EXPECT_TRUE(mtbtest::Run("/usr/bin/python3 '" + dir.Path("ref.py") + "' '" + dir.Path("") + "'"));
    SetMovieGWorld(movie, 0, 0);
    DisposeGWorld(g);
    DisposeGWorld(shape);
    DisposeRgn(rgn);
    DisposeMovie(movie);
}

// Aperture dimensions: made from the description, kept in 'tapt', read by
// exiftool from the flattened file, and removed again.
TEST(Apertures, WrittenAndReadByExiftool) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("in.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v libx264 -vf setsar=4/3"));
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    Track video = GetMovieIndTrack(movie, 1);
    Fixed w = 0, h = 0;
    // ffmpeg writes them for a non-square pixel aspect ratio; we read its.
    ASSERT_TRUE(GetTrackApertureDimensions(video, mtb::FourCC("prod"), &w, &h));
    EXPECT_EQ(w >> 16, 213);
    ASSERT_EQ(RemoveTrackApertureModeDimensions(video), 0);
    EXPECT_FALSE(GetTrackApertureDimensions(video, mtb::FourCC("clea"), &w, &h));
    ASSERT_EQ(GenerateTrackApertureModeDimensions(video), 0);
    ASSERT_TRUE(GetTrackApertureDimensions(video, mtb::FourCC("prod"), &w, &h));
    EXPECT_EQ(w, Fixed(160 * 4 / 3) << 16 | 0x5555);  // 213.333: the pixel aspect ratio 4:3
    EXPECT_EQ(h, 120 << 16);
    const std::string out = dir.Path("tapt.mov");
    FSSpec fileSpec{};
    ASSERT_EQ(NativePathNameToFSSpec(out.c_str(), &fileSpec, 0), 0);
    Movie flat = FlattenMovieData(movie, 0, &fileSpec, mtb::FourCC("TVOD"), 0, int32_t(0x80000000));
    ASSERT_NE(flat, 0u);
    std::string text;
    ASSERT_TRUE(Capture("exiftool -a -G1 -s -CleanApertureDimensions -ProductionApertureDimensions "
                        "-EncodedPixelsDimensions '" + out + "'",
                        &text));
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    EXPECT_NE(text.find("CleanApertureDimensions:160x120"), std::string::npos) << text;
    EXPECT_NE(text.find("ProductionApertureDimensions:213.33333x120"), std::string::npos) << text;
    EXPECT_NE(text.find("EncodedPixelsDimensions:160x120"), std::string::npos) << text;
    const Probe probe = RunProbe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_EQ(probe.streams.size(), 1u);
    ASSERT_EQ(RemoveMovieApertureModeDimensions(movie), 0);
    EXPECT_FALSE(GetTrackApertureDimensions(video, mtb::FourCC("enco"), &w, &h));
    ASSERT_EQ(GenerateMovieApertureModeDimensions(movie), 0);
    EXPECT_TRUE(GetTrackApertureDimensions(video, mtb::FourCC("enco"), &w, &h));
    DisposeMovie(flat);
    DisposeMovie(movie);
}

}  // namespace
