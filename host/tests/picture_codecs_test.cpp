// Picture files: BMP in every layout ImageMagick writes (the oracle, called
// by its package path), our PNG, BMP and JPEG read back by ImageMagick, and
// truncated or damaged files refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture_codecs.h"

namespace {

using namespace rbhost::codecs;

constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

std::string Temp(const std::string& name) { return "/tmp/rb-codecs-" + std::to_string(getpid()) + "-" + name; }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// An odd-sized picture of eight colours, so palettes of 1 to 8 bits hold it
// exactly and a misplaced row or column shows.
Image Sample(int32_t w, int32_t h) {
    static const uint32_t kColors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0x808080};
    Image image{w, h, {}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.pixels.push_back(kColors[(x * 3 + y * 5 + x * y) % 8]);
    return image;
}

bool HaveConvert() { return access(kConvert, X_OK) == 0; }

// What ImageMagick reads from a file, as 0x00RRGGBB words.
std::vector<uint32_t> OracleRead(const std::string& file) {
    const std::string raw = Temp("oracle.rgb");
    std::vector<uint32_t> out;
    if (!Shell(std::string(kConvert) + " " + file + " -depth 8 rgb:" + raw)) return out;
    const auto rgb = ReadAll(raw);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) out.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    std::remove(raw.c_str());
    return out;
}

void ExpectNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        for (int s : {0, 8, 16})
            ASSERT_LE(std::abs(int(got[i] >> s & 0xFF) - int(want[i] >> s & 0xFF)), tolerance) << what << " pixel " << i;
}

TEST(PictureCodecs, ReadsEveryBmpLayoutImageMagickWrites) {
    if (!HaveConvert()) GTEST_SKIP() << "imagemagick is not installed";
    const char* layouts[] = {
        "BMP3:",                                                // 40-byte header, 24 bits
        "-type Palette BMP3:",                                  // 8 bits with a colour table
        "-type Palette -compress RLE BMP3:",                    // RLE8
        "-type Palette -colors 8 -depth 4 BMP3:",               // 4 bits
        "-type Palette -colors 8 -depth 4 -compress RLE BMP3:", // RLE4
        "-monochrome BMP3:",                                    // 1 bit
        "BMP2:",                                                // core header
        "-type TrueColorAlpha BMP:",                            // v5 header, 32-bit bit fields
        "-define bmp:subtype=RGB565 BMP:",                      // 16-bit bit fields
        "-define bmp:subtype=RGB555 BMP3:",                     // 16 bits 5-5-5
        "BMP:",                                                 // v5 header
        "-flip -define bmp:top-down=true BMP3:",                // whatever row order it picks
    };
    const std::string png = Temp("in.png"), bmp = Temp("out.bmp");
    WriteAll(png, EncodePng(Sample(7, 5)));
    for (const char* layout : layouts) {
        ASSERT_TRUE(Shell(std::string(kConvert) + " " + png + " " + layout + bmp)) << layout;
        auto got = DecodeBmp(ReadAll(bmp));
        ASSERT_TRUE(got) << layout;
        EXPECT_EQ(got->width, 7);
        EXPECT_EQ(got->height, 5);
        ExpectNear(got->pixels, OracleRead(bmp), 0, layout);
    }
    std::remove(png.c_str());
    std::remove(bmp.c_str());
}

TEST(PictureCodecs, ImageMagickReadsWhatWeWrite) {
    if (!HaveConvert()) GTEST_SKIP() << "imagemagick is not installed";
    const Image image = Sample(9, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"x.png", EncodePng(image)}, Case{"x.bmp", EncodeBmp(image)}}) {
        const std::string file = Temp(c.name);
        WriteAll(file, c.bytes);
        ExpectNear(OracleRead(file), image.pixels, 0, c.name);
        std::remove(file.c_str());
    }
    // JPEG is lossy: both decoders must agree on what the file holds.
    const std::string jpg = Temp("x.jpg");
    const auto bytes = EncodeJpeg(Sample(33, 17), 85);
    WriteAll(jpg, bytes);
    auto ours = DecodeJpeg(bytes);
    ASSERT_TRUE(ours);
    ExpectNear(ours->pixels, OracleRead(jpg), 2, "jpeg");
    std::remove(jpg.c_str());
}

TEST(PictureCodecs, OurOwnFilesRoundTrip) {
    const Image image = Sample(5, 3);
    for (auto bytes : {EncodePng(image), EncodeBmp(image)}) {
        auto back = DecodeImage(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels, image.pixels);
    }
    auto jpeg = DecodeImage(EncodeJpeg(image, 90));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 5);
}

TEST(PictureCodecs, TruncatedFilesAreRefused) {
    const Image image = Sample(16, 16);
    for (auto bytes : {EncodePng(image), EncodeBmp(image), EncodeJpeg(image, 80)}) {
        ASSERT_TRUE(DecodeImage(bytes));
        for (size_t n : {size_t{0}, size_t{1}, size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
            EXPECT_FALSE(DecodeImage(cut)) << n << " of " << bytes.size();
        }
    }
}

// A chunk declaring more bytes than the file has: libpng would allocate the
// declared length (here 1.9 GB for a 300-byte file) before finding it short.
TEST(PictureCodecs, PngChunksLongerThanTheFileAreRefused) {
    std::vector<uint8_t> good = EncodePng(Sample(4, 4));
    ASSERT_TRUE(DecodePng(good));
    for (uint32_t length : {0x73737373u, 0x7FFFFFFFu, 0xFFFFFFFFu, uint32_t(good.size())}) {
        auto bad = good;
        for (int i = 0; i < 4; ++i) bad[33 + i] = uint8_t(length >> (24 - 8 * i));  // the chunk after IHDR
        EXPECT_FALSE(DecodePng(bad)) << std::hex << length;
    }
    const char* source = std::getenv("RB_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/fuzz/pictures/seeds/png/claims_a_huge_chunk.png", std::ios::binary);
    const std::vector<uint8_t> found{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(found.size(), 100u);
    EXPECT_FALSE(DecodePng(found));
}

TEST(PictureCodecs, HostileBmpHeadersAreRefused) {
    std::vector<uint8_t> good = EncodeBmp(Sample(3, 3));
    auto patched = [&](size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    for (auto bad : {patched(18, 0x7FFFFFFF), patched(22, 0x80000000), patched(18, 0), patched(14, 200),
                     patched(30, 9), patched(10, 0xFFFFFFF0), patched(28, 24 << 16 | 7)})
        EXPECT_FALSE(DecodeBmp(bad));
    EXPECT_FALSE(DecodeImage(std::vector<uint8_t>{'G', 'I', 'F', '8'}));
}

}  // namespace
