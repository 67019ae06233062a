// Sample description fields from the engine's native structures: each kind
// needs its whole fixed part, resolutions come out in dots per inch, the
// text box as origin and size, the font name only when its bytes are there,
// and the codes after the header are read big-endian as the file holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/sample_description_fields.h"
#include "movietoolbox/media.h"

namespace {

using namespace qtmovie;

template <class T> std::vector<uint8_t> BytesOf(const T& record, size_t size = sizeof(T)) {
    std::vector<uint8_t> b(size, 0);
    std::memcpy(b.data(), &record, std::min(size, sizeof(T)));
    return b;
}

TEST(QTMovieDescriptions, VideoNeedsItsWholeRecord) {
    ImageDescription image{};
    image.idSize = sizeof image;
    image.cType = mtb::FourCC("jpeg");
    image.vendor = mtb::FourCC("appl");
    image.width = 320, image.height = 240;
    image.hRes = 72 << 16, image.vRes = (96 << 16) | 0x8000;
    image.frameCount = 1, image.depth = 24, image.spatialQuality = 512;
    const char name[] = "\x0cPhoto - JPEG";
    std::memcpy(image.name, name, sizeof name - 1);
    const auto bytes = BytesOf(image);
    EXPECT_EQ(DescriptionFormat(bytes.data(), bytes.size()), mtb::FourCC("jpeg"));
    const auto v = DecodeVideo(bytes.data(), bytes.size());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->vendor, mtb::FourCC("appl"));
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    EXPECT_DOUBLE_EQ(v->horizontalResolution, 72.0);
    EXPECT_DOUBLE_EQ(v->verticalResolution, 96.5);
    EXPECT_EQ(v->compressorName, "Photo - JPEG");
    EXPECT_EQ(v->spatialQuality, 512);
    EXPECT_FALSE(DecodeVideo(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(DescriptionFormat(bytes.data(), sizeof(SampleDescriptionHeader) - 1));
}

TEST(QTMovieDescriptions, SoundRateIsUnsignedFixed) {
    SoundDescription sound{};
    sound.numChannels = 2, sound.sampleSize = 16;
    sound.sampleRate = 48000u << 16;  // past the signed 16.16 range
    const auto bytes = BytesOf(sound);
    const auto s = DecodeSound(bytes.data(), bytes.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->channelCount, 2);
    EXPECT_DOUBLE_EQ(s->sampleRate, 48000.0);
    EXPECT_FALSE(DecodeSound(bytes.data(), bytes.size() - 1));
}

TEST(QTMovieDescriptions, TextBoxColoursAndFontName) {
    TextDescription text{};
    text.displayFlags = 0x20;
    text.bgColor = {0xFFFF, 0x8080, 0x0000};
    text.defaultTextBox = {10, 20, 60, 320};  // top, left, bottom, right
    text.defaultStyle.scrpFont = 3, text.defaultStyle.scrpSize = 12, text.defaultStyle.scrpFace = 0x05;
    text.defaultStyle.scrpColor = {0x1200, 0x3400, 0x5600};
    const size_t fixed = offsetof(TextDescription, defaultFontName);
    std::vector<uint8_t> bytes = BytesOf(text, fixed);
    const auto bare = DecodeText(bytes.data(), bytes.size());
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->defaultFontName) << "no byte for the name";
    EXPECT_EQ(bare->left, 20);
    EXPECT_EQ(bare->top, 10);
    EXPECT_EQ(bare->width, 300);
    EXPECT_EQ(bare->height, 50);
    EXPECT_EQ(bare->backgroundColor, 0xFF8000u);
    EXPECT_EQ(bare->textColor, 0x123456u);
    EXPECT_EQ(bare->textFace, 5);
    for (uint8_t c : {uint8_t(9), uint8_t('G'), uint8_t('e'), uint8_t('n')}) bytes.push_back(c);  // cut short
    EXPECT_EQ(DecodeText(bytes.data(), bytes.size())->defaultFontName, std::optional<std::string>("Gen"));
    EXPECT_FALSE(DecodeText(bytes.data(), fixed - 1));
}

TEST(QTMovieDescriptions, CodesAfterTheHeaderAreBigEndian) {
    std::vector<uint8_t> bytes(sizeof(SampleDescriptionHeader), 0);
    for (const char* code : {"\0\0\0\0", "rend", "dcmp"}) bytes.insert(bytes.end(), code, code + 4);
    EXPECT_EQ(CodeAfterHeader(bytes.data(), bytes.size(), 4), mtb::FourCC("rend"));
    EXPECT_EQ(CodeAfterHeader(bytes.data(), bytes.size(), 8), mtb::FourCC("dcmp"));
    EXPECT_FALSE(CodeAfterHeader(bytes.data(), bytes.size() - 1, 8));
}

}  // namespace
