// The Image Compression Manager: frames compressed with our 'rle ', 'raw '
// and 'jpeg' compressors become a movie that ffprobe lists and ffmpeg
// decodes to our source pixels (exactly for 'rle ' and 'raw ' at every
// stored depth, within PSNR 35 dB for 'jpeg'); every frame stays within
// GetMaxCompressionSize and decompresses back through DecompressImage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "movietoolbox/image_compression.h"
#include "movietoolbox/movie_files.h"
#include "open_movie.h"
#include "oracle_support.h"
#include "quickdraw/gworld.h"

using namespace mtbtest;

namespace {

constexpr int kW = 96, kH = 64, kFrames = 4;

// Solid bands (runs), a gradient and noise (literals), different per frame;
// for JPEG a smooth picture (it is for pictures, not noise).
void Paint(GWorldPtr g, int frame, bool noisy) {
    auto w = mtb::qd::Find(g);
    std::mt19937 noise{uint32_t(frame)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c;
            if (!noisy) c = 0xFF000000u | uint32_t(x * 2 + frame * 9) << 16 | uint32_t(128 + 100 * std::sin((x + frame) / 9.0)) << 8 | uint32_t(y * 3);
            else if (x < 30) c = 0xFF000000u | uint32_t((y / 8 + frame) * 40 % 256) << 16 | 0x3377;
            else if (x < 60) c = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t(frame * 50);
            else c = 0xFF000000u | (noise() & 0xFFFFFF);
            w->Put(x, y, c, false);
        }
}

struct Case {
    const char* name;
    OSType codec;
    int depth;
    CodecQ quality;
    const char* ffmpegCodec;
};

class Compression : public ::testing::TestWithParam<Case> {};

TEST_P(Compression, FfmpegDecodesOurFrames) {
    const Case& c = GetParam();
    ASSERT_EQ(EnterMovies(), 0);
    TempDir dir;
    const Rect r{0, 0, kH, kW};
    GWorldPtr source = 0, stored = 0, back = 0;
    ASSERT_EQ(NewGWorld(&source, 32, &r, nullptr, 0, 0), 0);
    ASSERT_EQ(NewGWorld(&stored, int16_t(c.depth), &r, nullptr, 0, 0), 0);
    ASSERT_EQ(NewGWorld(&back, 32, &r, nullptr, 0, 0), 0);
    PixMapHandle pm = GetGWorldPixMap(stored);
    int32_t max = 0;
    ASSERT_EQ(GetMaxCompressionSize(pm, &r, 0, c.quality, c.codec, 0, &max), 0);
    Handle data = NewHandle(max);
    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(4));
    Movie movie = NewMovie(0);
    Track track = NewMovieTrack(movie, kW << 16, kH << 16, 0);
    Media media = NewTrackMedia(track, mtb::FourCC("vide"), 600, nullptr, 0);
    ASSERT_EQ(BeginMediaEdits(media), 0);
    std::vector<std::vector<uint8_t>> expected;  // what the stored depth keeps, as A,R,G,B
    for (int f = 0; f < kFrames; ++f) {
        Paint(source, f, c.codec != mtb::FourCC("jpeg"));  // JPEG is for pictures, not noise
        CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(stored), &r, &r, srcCopy, nullptr);
        ASSERT_EQ(CompressImage(pm, &r, c.quality, c.codec, desc, *data), 0);
        EXPECT_LE((**desc).dataSize, max);
        EXPECT_EQ((**desc).cType, c.codec);
        EXPECT_EQ((**desc).width, kW);
        if (c.codec == mtb::FourCC("rle ")) EXPECT_EQ((**desc).depth, c.depth) << "stored at the source's own depth";
        // Back through DecompressImage.
        ASSERT_EQ(DecompressImage(*data, desc, GetGWorldPixMap(back), nullptr, &r, srcCopy, nullptr), 0);
        auto s = mtb::qd::Find(stored);
        auto b = mtb::qd::Find(back);
        std::vector<uint8_t> e(size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t p = s->Get(x, y);
                if (c.depth == 32) p |= 0xFF000000u;
                for (int i = 0; i < 4; ++i) e[(size_t(y) * kW + x) * 4 + i] = uint8_t(p >> (24 - 8 * i));
                if (c.codec != mtb::FourCC("jpeg")) ASSERT_EQ(b->Get(x, y), s->Get(x, y)) << x << "," << y;
            }
        expected.push_back(e);
        ASSERT_EQ(AddMediaSample(media, data, 0, uint32_t((**desc).dataSize), 600,
                                 reinterpret_cast<Handle>(desc), 1, 0, nullptr),
                  0);
    }
    ASSERT_EQ(EndMediaEdits(media), 0);
    ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000), 0);
    const std::string path = dir.Path("ours.mov");
    FSSpec fileSpec{};
    ASSERT_EQ(NativePathNameToFSSpec(path.c_str(), &fileSpec, 0), 0);
    Movie flat = FlattenMovieData(movie, 0, &fileSpec, mtb::FourCC("TVOD"), 0, int32_t(0x80000000));
    ASSERT_NE(flat, 0u);
    const Probe probe = RunProbe(path);
    ASSERT_TRUE(probe.ok);
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].frames, kFrames);
    std::string codecName;
    ASSERT_TRUE(Capture("ffprobe -v error -select_streams v -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                            path + "'",
                        &codecName));
    EXPECT_EQ(codecName, std::string(c.ffmpegCodec) + "," + std::to_string(kW) + "," + std::to_string(kH) + "\n");
    if (c.codec == mtb::FourCC("rle ") && c.depth <= 4) {
        // ffmpeg's qtrle reads 1, 2 and 4 bits as palette indexes (the description's standard table).
        std::string format;
        ASSERT_TRUE(Capture("ffprobe -v error -select_streams v -show_entries stream=pix_fmt -of csv=p=0 '" + path + "'",
                            &format));
        EXPECT_EQ(format, "pal8\n");
    }
    const std::string out = dir.Path("frames.argb");
    ASSERT_TRUE(mtbtest::Run("ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt argb '" + out + "'"));
    const auto bytes = ReadFileBytes(out);
    ASSERT_EQ(bytes.size(), size_t(kW) * kH * 4 * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        const uint8_t* got = bytes.data() + size_t(f) * kW * kH * 4;
        if (c.codec == mtb::FourCC("jpeg")) {
            double se = 0;
            size_t n = 0;
            for (size_t i = 0; i < expected[size_t(f)].size(); ++i)
                if (i % 4) se += std::pow(double(got[i]) - expected[size_t(f)][i], 2), ++n;
            const double psnr = 10 * std::log10(255.0 * 255.0 / (se / double(n)));
            EXPECT_GE(psnr, 35.0) << "frame " << f;
        } else {
            EXPECT_EQ(std::memcmp(got, expected[size_t(f)].data(), expected[size_t(f)].size()), 0) << "frame " << f;
        }
    }
    DisposeMovie(flat);
    DisposeMovie(movie);
    DisposeHandle(data);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    for (GWorldPtr g : {source, stored, back}) DisposeGWorld(g);
}

const Case kCases[] = {
    {"rle_32", mtb::FourCC("rle "), 32, codecNormalQuality, "qtrle"},
    {"rle_24", mtb::FourCC("rle "), 24, codecLowQuality, "qtrle"},
    {"rle_16", mtb::FourCC("rle "), 16, codecNormalQuality, "qtrle"},
    {"rle_8", mtb::FourCC("rle "), 8, codecNormalQuality, "qtrle"},
    {"rle_4", mtb::FourCC("rle "), 4, codecNormalQuality, "qtrle"},
    {"rle_2", mtb::FourCC("rle "), 2, codecNormalQuality, "qtrle"},
    {"rle_1", mtb::FourCC("rle "), 1, codecNormalQuality, "qtrle"},
    {"raw_32", mtb::FourCC("raw "), 32, codecNormalQuality, "rawvideo"},
    {"raw_24", mtb::FourCC("raw "), 24, codecNormalQuality, "rawvideo"},
    {"raw_16", mtb::FourCC("raw "), 16, codecNormalQuality, "rawvideo"},
    {"jpeg_normal", mtb::FourCC("jpeg"), 32, codecNormalQuality, "mjpeg"},
    {"jpeg_high", mtb::FourCC("jpeg"), 32, codecHighQuality, "mjpeg"},
};

INSTANTIATE_TEST_SUITE_P(Codecs, Compression, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Compression, RefusedArguments) {
    const Rect r{0, 0, 8, 8};
    GWorldPtr g = 0;
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, 0, 0), 0);
    int32_t size = 1;
    EXPECT_EQ(GetMaxCompressionSize(GetGWorldPixMap(g), &r, 0, 0, mtb::FourCC("zzzz"), 0, &size), mtb::noCodecErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetMaxCompressionSize(nullptr, &r, 0, 0, mtb::FourCC("rle "), 0, &size), mtb::paramErr);
    // The bound is the formula's: 8 + lines x (3 + units x (unit bytes + 1)).
    ASSERT_EQ(GetMaxCompressionSize(GetGWorldPixMap(g), &r, 0, 0, mtb::FourCC("rle "), 0, &size), 0);
    EXPECT_EQ(size, 8 + 8 * (3 + 8 * 5));
    char bytes[16] = {};
    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(sizeof(ImageDescription)));
    EXPECT_EQ(DecompressImage(bytes, desc, GetGWorldPixMap(g), nullptr, &r, srcCopy, nullptr), mtb::badImageDescription);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    DisposeGWorld(g);
}

}  // namespace
