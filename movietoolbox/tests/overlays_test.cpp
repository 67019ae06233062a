// What the compositor lays over and around the video: ffmpeg's text track
// drawn inside its text box in its colours over its background, nothing
// changed outside the box; ffmpeg's time code track drawn as the time code
// of the frame when shown and not at all when hidden; the movie's clip
// region and display clip region cutting the picture as numpy computes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "fonts/font_table.h"
#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/text_media.h"
#include "movietoolbox/time_codes.h"
#include "open_movie.h"
#include "oracle_support.h"
#include "quickdraw/gworld.h"
#include "text/text_sample.h"

using namespace mtbtest;

namespace {

constexpr int kW = 160, kH = 120;

Track TrackOfType(Movie m, OSType type) {
    for (int32_t i = 1; i <= GetMovieTrackCount(m); ++i) {
        Track t = GetMovieIndTrack(m, i);
        OSType mediaType = 0;
        GetMediaHandlerDescription(GetTrackMedia(t), &mediaType, nullptr, nullptr);
        if (mediaType == type) return t;
    }
    return 0;
}

// The movie's frame at `time` drawn into a new 32-bit world of the box's
// size first filled with `fill`, as 0xRRGGBB pixels.
std::vector<uint32_t> Draw(Movie m, TimeValue time, uint32_t fill = 0xFFFFFF, int w = kW, int h = kH) {
    const Rect all{0, 0, int16_t(h), int16_t(w)};
    GWorldPtr g = 0;
    EXPECT_EQ(NewGWorld(&g, 32, &all, nullptr, 0, 0), 0);
    auto world = mtb::qd::Find(g);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) world->Put(x, y, 0xFF000000u | fill, false);
    SetMovieTimeValue(m, time);
    SetMovieGWorld(m, g, 0);
    UpdateMovie(m);
    MoviesTask(m, 0);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(world->Get(x, y) & 0xFFFFFF);
    SetMovieGWorld(m, 0, 0);
    DisposeGWorld(g);
    return out;
}

uint32_t Rgb(const mtb::Color16& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

bool Between(uint32_t p, uint32_t a, uint32_t b) {
    for (int s : {16, 8, 0}) {
        const int v = p >> s & 0xFF, x = a >> s & 0xFF, y = b >> s & 0xFF;
        if (v < std::min(x, y) || v > std::max(x, y)) return false;
    }
    return true;
}

TEST(Overlays, TextTrackDrawsInsideItsBoxInItsColours) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    std::ofstream(dir.Path("s.srt")) << "1\n00:00:00,000 --> 00:00:01,500\nHello\n";
    const std::string path = dir.Path("text.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -i '" + dir.Path("s.srt") +
                                    "' -map 0 -map 1 -c:v rawvideo -pix_fmt rgb24 -c:s mov_text"));
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    Track text = TrackOfType(movie, mtb::FourCC("text"));
    ASSERT_NE(text, 0u);
    // The description as the file holds it: ffmpeg writes the timed text
    // layout under 'text' (its 'ftab' follows 30 bytes of fields).
    const auto file = ReadFileBytes(path);
    const std::string needle = "stsd";
    size_t at = std::string(file.begin(), file.end()).find(needle);
    ASSERT_NE(at, std::string::npos);
    for (; at + 28 < file.size(); at = std::string(file.begin(), file.end()).find(needle, at + 4))
        if (std::memcmp(file.data() + at + 16, "text", 4) == 0) break;
    ASSERT_LT(at + 28 + 38, file.size());
    const uint8_t* entry = file.data() + at + 12;  // size, format, 6 reserved, data reference index
    ASSERT_EQ(std::memcmp(entry + 16 + 34, "ftab", 4), 0);
    mtb::TextDescription td;
    ASSERT_TRUE(mtb::ParseTextDescription(mtb::FourCC("tx3g"), std::vector<uint8_t>(entry + 16, entry + 16 + 60), &td));
    // Our own colours, so that neither is white or black by chance.
    const TimeScale scale = GetMovieTimeScale(movie);
    SetTrackEnabled(text, 0);
    const auto video = Draw(movie, scale / 2);
    SetTrackEnabled(text, 1);
    Fixed tw = 0, th = 0;
    GetTrackDimensions(text, &tw, &th);
    mtb::TextBox box = td.box;
    if (box.right <= box.left || box.bottom <= box.top) box = {0, 0, int16_t(th >> 16), int16_t(tw >> 16)};
    if (box.right <= box.left || box.bottom <= box.top) {
        // No box and no size (as ffmpeg writes it): a strip of one line at the video's bottom.
        const auto metrics = mtb::MetricsOf(0, 0, int16_t(td.defaultStyle.size));
        ASSERT_TRUE(metrics);
        const int strip = metrics->ascent + metrics->descent + metrics->leading + 4;
        box = {int16_t(kH - strip), 0, int16_t(kH), int16_t(kW)};
    }
    MatrixRecord m{};
    GetTrackMatrix(text, &m);
    const int ox = m.m[2][0] >> 16, oy = m.m[2][1] >> 16;
    const auto shown = Draw(movie, scale / 2);
    const uint32_t fore = Rgb(td.defaultStyle.color), back = Rgb(td.background);
    int inText = 0, inBack = 0, outsideChanged = 0, mixedWrongly = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t i = size_t(y) * kW + x;
            const bool inside = x >= box.left + ox && x < box.right + ox && y >= box.top + oy && y < box.bottom + oy;
            if (!inside) {
                outsideChanged += shown[i] != video[i];
                continue;
            }
            inText += shown[i] == fore;
            inBack += shown[i] == back;
            mixedWrongly += !Between(shown[i], fore, back);
        }
    EXPECT_EQ(outsideChanged, 0) << "box " << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    EXPECT_GT(inText, 20) << "text colour " << std::hex << fore;
    EXPECT_GT(inBack, inText) << "background " << std::hex << back;
    EXPECT_EQ(mixedWrongly, 0);
    // After the sample's end nothing is drawn.
    const TimeValue after = scale * 9 / 5;
    SetTrackEnabled(text, 0);
    const auto late = Draw(movie, after);
    SetTrackEnabled(text, 1);
    EXPECT_EQ(Draw(movie, after), late);
    DisposeMovie(movie);
}

// A classic text sample made here: its box, centred text in its colour
// over its background, nothing outside the box; keyed, no background.
TEST(Overlays, ClassicTextSampleDrawsInItsBoxCentred) {
    ASSERT_EQ(EnterMovies(), 0);
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "opaque");
        Movie movie = NewMovie(0);
        Track track = NewMovieTrack(movie, kW << 16, kH << 16, 0);
        Media media = NewTrackMedia(track, mtb::FourCC("text"), 600, nullptr, 0);
        ASSERT_EQ(BeginMediaEdits(media), 0);
        const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xC000};
        const Rect box{70, 10, 110, 150};
        ASSERT_EQ(TextMediaAddTextSample(GetMediaHandler(media), "Middle", 6, 22, 18, 0, &red, &blue, teCenter, &box,
                                         keyed ? dfKeyedText : 0, 0, 0, 0, nullptr, 600, nullptr),
                  0);
        ASSERT_EQ(EndMediaEdits(media), 0);
        ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, 600, 0x10000), 0);
        const Rect all{0, 0, kH, kW};
        SetMovieBox(movie, &all);
        const uint32_t fill = 0x20A020, fore = 0xFF0000, back = keyed ? fill : 0x0000C0;
        const auto frame = Draw(movie, 300, fill);
        int text = 0, background = 0, outside = 0, wrong = 0;
        long sumX = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t p = frame[size_t(y) * kW + x];
                if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) {
                    outside += p != fill;
                    continue;
                }
                if (p == fore) ++text, sumX += x;
                background += p == back;
                wrong += !Between(p, fore, back);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(wrong, 0);
        ASSERT_GT(text, 30);
        EXPECT_GT(background, text);
        EXPECT_NEAR(double(sumX) / text, (box.left + box.right) / 2.0, 4.0) << "centred";
        DisposeMovie(movie);
    }
}

// The time code as the engine's renderer draws `text` in the default text
// options (system font, 12 pixels, black on white) at the box's bottom left.
std::vector<uint32_t> Rendered(const std::string& text, int* w, int* h) {
    const auto metrics = mtb::MetricsOf(0, 0, 12);
    std::u32string chars(text.begin(), text.end());
    *w = mtb::DrawText(0, 0, 12, chars, 0, 0, nullptr) + 4;
    *h = metrics->ascent + metrics->descent + 2;
    std::vector<uint32_t> out(size_t(*w) * size_t(*h), 0xFFFFFF);
    const int width = *w;
    mtb::DrawText(0, 0, 12, chars, 2, 1 + metrics->ascent, [&](int x, int y, uint8_t cov) {
        if (x < 0 || y < 0 || x >= width || y >= *h) return;
        const uint32_t v = (255 * (255 - cov) + 127) / 255;
        out[size_t(y) * size_t(width) + size_t(x)] = v << 16 | v << 8 | v;
    });
    return out;
}

bool ShowsAtBottomLeft(const std::vector<uint32_t>& frame, const std::string& text) {
    int w = 0, h = 0;
    const auto expected = Rendered(text, &w, &h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (frame[size_t(kH - h + y) * kW + size_t(x)] != expected[size_t(y) * size_t(w) + size_t(x)]) return false;
    return true;
}

TEST(Overlays, TimeCodeTrackDrawsTheFramesTimeCodeWhenShown) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("tc.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -timecode 01:00:00:00 "
                                "-c:v rawvideo -pix_fmt rgb24"));
    std::string tag;
    ASSERT_TRUE(Capture("ffprobe -v error -select_streams v -show_entries stream_tags=timecode -of csv=p=0 '" + path + "'",
                        &tag));
    ASSERT_EQ(tag.substr(0, 11), "01:00:00:00");
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    Track tc = TrackOfType(movie, mtb::FourCC("tmcd"));
    ASSERT_NE(tc, 0u);
    SetTrackEnabled(tc, 1);
    MediaHandler mh = GetMediaHandler(GetTrackMedia(tc));
    const TimeScale scale = GetMovieTimeScale(movie);
    const TimeValue second = scale, later = scale + scale * 7 / 25;  // frames 25 and 32
    const auto hidden = Draw(movie, later);
    ASSERT_EQ(TCSetTimeCodeFlags(mh, tcdShowTimeCode, tcdShowTimeCode), 0);
    const auto atSecond = Draw(movie, second), atLater = Draw(movie, later);
    EXPECT_NE(atLater, hidden);
    EXPECT_TRUE(ShowsAtBottomLeft(atSecond, "01:00:01:00"));
    EXPECT_TRUE(ShowsAtBottomLeft(atLater, "01:00:01:07"));
    EXPECT_FALSE(ShowsAtBottomLeft(atLater, "01:00:01:00"));
    // Above the time code's strip the video is untouched.
    int w = 0, h = 0;
    Rendered("01:00:01:07", &w, &h);
    for (size_t i = 0; i < size_t(kH - h) * kW; ++i) ASSERT_EQ(atLater[i], hidden[i]) << i;
    // Hidden again, or its track disabled: nothing drawn.
    ASSERT_EQ(TCSetTimeCodeFlags(mh, 0, tcdShowTimeCode), 0);
    EXPECT_EQ(Draw(movie, later), hidden);
    ASSERT_EQ(TCSetTimeCodeFlags(mh, tcdShowTimeCode, tcdShowTimeCode), 0);
    SetTrackEnabled(tc, 0);
    EXPECT_EQ(Draw(movie, later), hidden);
    DisposeMovie(movie);
}

// The description's flags decide the form: a drop-frame time code at 29.97
// frames a second is written with ';' before the frames.
TEST(Overlays, DropFrameTimeCodeIsDrawnWithItsSeparator) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("df.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=30000/1001:duration=2 -timecode 01:00:00\\;00 "
                                "-c:v rawvideo -pix_fmt rgb24"));
    std::string tag;
    ASSERT_TRUE(Capture("ffprobe -v error -select_streams v -show_entries stream_tags=timecode -of csv=p=0 '" + path + "'",
                        &tag));
    ASSERT_EQ(tag.substr(0, 11), "01:00:00;00");
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    Track tc = TrackOfType(movie, mtb::FourCC("tmcd"));
    ASSERT_NE(tc, 0u);
    SetTrackEnabled(tc, 1);
    ASSERT_EQ(TCSetTimeCodeFlags(GetMediaHandler(GetTrackMedia(tc)), tcdShowTimeCode, tcdShowTimeCode), 0);
    const TimeScale scale = GetMovieTimeScale(movie);
    // Frame 32, half a frame in.
    const auto frame = Draw(movie, TimeValue(int64_t(scale) * 1001 * 65 / 60000));
    EXPECT_TRUE(ShowsAtBottomLeft(frame, "01:00:01;02"));
    EXPECT_FALSE(ShowsAtBottomLeft(frame, "01:00:01:02"));
    DisposeMovie(movie);
}

// A frame that cannot be decoded (a description of a depth 'rle ' has not)
// is reported by MoviesTask through GetMoviesError.
TEST(Overlays, MoviesTaskReportsAFrameItCannotDraw) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("rle.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v qtrle"));
    auto bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("rle ");  // the description's format; its depth is 82 bytes on
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at + 80, bytes.size());
    bytes[at + 78] = 0, bytes[at + 79] = 3;
    const std::string broken = dir.Path("broken.mov");
    WriteFileBytes(broken, bytes);
    for (auto [file, want] : {std::pair{path, OSErr(0)}, std::pair{broken, OSErr(mtb::badImageDescription)}}) {
        Movie movie = Open(file);
        ASSERT_NE(movie, 0u);
        const Rect all{0, 0, kH, kW};
        GWorldPtr g = 0;
        ASSERT_EQ(NewGWorld(&g, 32, &all, nullptr, 0, 0), 0);
        SetMovieGWorld(movie, g, 0);
        EXPECT_EQ(UpdateMovie(movie), 0);
        MoviesTask(movie, 0);
        EXPECT_EQ(GetMoviesError(), want) << file;
        SetMovieGWorld(movie, 0, 0);
        DisposeGWorld(g);
        DisposeMovie(movie);
    }
}

RgnHandle RectRegion(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    RgnHandle r = NewRgn();
    SetRectRgn(r, left, top, right, bottom);
    return r;
}

TEST(Overlays, MovieAndDisplayClipRegionsCutThePictureAsNumpyComputes) {
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const std::string path = dir.Path("in.mov");
    ASSERT_TRUE(MakeMovie(path, "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v rawvideo -pix_fmt rgb24"));
    ASSERT_TRUE(mtbtest::Run("ffmpeg -nostdin -v error -y -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" +
                    dir.Path("frame.rgb") + "'"));
    Movie movie = Open(path);
    ASSERT_NE(movie, 0u);
    EXPECT_EQ(GetMovieClipRgn(movie), nullptr);
    EXPECT_EQ(GetMovieDisplayClipRgn(movie), nullptr);
    // The box twice the movie's size: the movie clip scales with it, the
    // display clip does not.
    const Rect box{0, 0, 2 * kH, 2 * kW};
    SetMovieBox(movie, &box);
    RgnHandle clip = RectRegion(20, 10, 100, 90);
    SetMovieClipRgn(movie, clip);
    RgnHandle display = RectRegion(60, 0, 320, 150);
    SetMovieDisplayClipRgn(movie, display);
    RgnHandle back = GetMovieClipRgn(movie);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetHandleSize(back), GetHandleSize(clip));
    EXPECT_EQ(std::memcmp(*back, *clip, size_t(GetHandleSize(clip))), 0);
    DisposeRgn(back);
    const auto both = Draw(movie, 0, 0xFF00FF, 2 * kW, 2 * kH);
    SetMovieDisplayClipRgn(movie, nullptr);
    const auto movieOnly = Draw(movie, 0, 0xFF00FF, 2 * kW, 2 * kH);
    for (auto [name, pixels] : {std::pair{"both", &both}, std::pair{"movie", &movieOnly}}) {
        std::vector<uint8_t> rgb;
        for (uint32_t p : *pixels) rgb.push_back(uint8_t(p >> 16)), rgb.push_back(uint8_t(p >> 8)), rgb.push_back(uint8_t(p));
        WriteFileBytes(dir.Path(std::string(name) + ".rgb"), rgb);
    }
    // The clip is kept in the file's movie atom.
    const std::string flat = dir.Path("flat.mov");
    FSSpec fileSpec{};
    ASSERT_EQ(NativePathNameToFSSpec(flat.c_str(), &fileSpec, 0), 0);
    Movie flattened = FlattenMovieData(movie, 0, &fileSpec, mtb::FourCC("TVOD"), 0, int32_t(0x80000000));
    ASSERT_NE(flattened, 0u);
    DisposeMovie(flattened);
    Movie reopened = Open(flat);
    ASSERT_NE(reopened, 0u);
    RgnHandle kept = GetMovieClipRgn(reopened);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(GetHandleSize(kept), GetHandleSize(clip));
    DisposeRgn(kept);
    SetMovieClipRgn(movie, nullptr);
    EXPECT_EQ(GetMovieClipRgn(movie), nullptr);
    const std::string script = R"PY(
import numpy as np, sys
d = sys.argv[1]
frame = np.fromfile(d + '/frame.rgb', np.uint8).reshape(120, 160, 3)
big = frame.repeat(2, axis=0).repeat(2, axis=1)
fill = np.array([255, 0, 255], np.uint8)
movie = np.zeros((240, 320), bool); movie[20:180, 40:200] = True   # movie rect (20,10)-(100,90) doubled
display = np.zeros((240, 320), bool); display[0:150, 60:320] = True
ok = True
for name, mask in (('both', movie & display), ('movie', movie)):
    want = np.where(mask[..., None], big, fill)
    got = np.fromfile(d + '/' + name + '.rgb', np.uint8).reshape(240, 320, 3)
    if not np.array_equal(got, want):
        print(name, 'differs at', np.argwhere(np.any(got != want, axis=-1))[:5].tolist())
        ok = False
sys.exit(0 if ok else 1)
)PY";
    std::ofstream(dir.Path("ref.py")) << script;
    EXPECT_TRUE(mtbtest::Run("/usr/bin/python3 '" + dir.Path("ref.py") + "' '" + dir.Path("") + "'"));
    DisposeRgn(clip);
    DisposeRgn(display);
    DisposeMovie(reopened);
    DisposeMovie(movie);
}

}  // namespace
