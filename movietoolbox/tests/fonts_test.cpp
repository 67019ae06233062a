// Font numbers, names and metrics: the table both ways, and GetFontInfo
// against the DejaVu files' own vertical metrics read here from the 'head'
// and 'hhea' tables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/font_table.h"
#include "movietoolbox/fonts.h"

namespace {

std::vector<unsigned char> Pascal(const std::string& s) {
    std::vector<unsigned char> p{uint8_t(s.size())};
    p.insert(p.end(), s.begin(), s.end());
    return p;
}

int16_t NumberOf(const std::string& name) {
    int16_t n = -1;
    GetFNum(Pascal(name).data(), &n);
    return n;
}

std::string NameOf(int16_t number) {
    unsigned char buf[256];
    GetFontName(number, buf);
    return std::string(reinterpret_cast<char*>(buf + 1), buf[0]);
}

FontInfo InfoFor(int16_t font, int16_t face, int16_t size) {
    TextFont(font);
    TextFace(face);
    TextSize(size);
    FontInfo info{};
    GetFontInfo(&info);
    return info;
}

// unitsPerEm, ascender and -descender from a TrueType file.
struct VerticalMetrics {
    int upem = 0, ascender = 0, descender = 0;
};
VerticalMetrics ReadVertical(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](size_t o) { return int(b.at(o) << 8 | b.at(o + 1)); };
    auto s16 = [&](size_t o) { return int(int16_t(u16(o))); };
    auto u32 = [&](size_t o) { return size_t(u16(o)) << 16 | size_t(u16(o + 2)); };
    VerticalMetrics m;
    for (int i = 0, n = u16(4); i < n; ++i) {
        const size_t entry = 12 + 16 * size_t(i);
        const std::string tag(b.begin() + long(entry), b.begin() + long(entry) + 4);
        const size_t at = u32(entry + 8);
        if (tag == "head") m.upem = u16(at + 18);
        if (tag == "hhea") m.ascender = s16(at + 4), m.descender = -s16(at + 6);
    }
    return m;
}

TEST(Fonts, NumbersAndNamesBothWays) {
    const struct {
        int16_t number;
        const char* name;
    } kTable[] = {{0, "System"}, {1, "Application"}, {2, "New York"}, {3, "Geneva"}, {4, "Monaco"},
                  {20, "Times"}, {21, "Helvetica"}, {22, "Courier"}, {23, "Symbol"}, {1024, "DejaVu Sans"},
                  {1025, "DejaVu Serif"}, {1026, "DejaVu Sans Mono"}};
    for (const auto& f : kTable) {
        EXPECT_EQ(NumberOf(f.name), f.number) << f.name;
        EXPECT_EQ(NameOf(f.number), f.name);
    }
    EXPECT_EQ(NumberOf("HELVETICA"), 21);
    EXPECT_EQ(NumberOf("No Such Font"), 0);
    EXPECT_EQ(NumberOf(""), 0);
    EXPECT_EQ(NameOf(999), "");
    int16_t n = 7;
    GetFNum(nullptr, &n);
    EXPECT_EQ(n, 0);
}

TEST(Fonts, MetricsFollowTheFaceFiles) {
    const struct {
        int16_t font;
        const char* file;
    } kFaces[] = {{21, "DejaVuSans.ttf"}, {20, "DejaVuSerif.ttf"}, {22, "DejaVuSansMono.ttf"}};
    for (const auto& f : kFaces) {
        const VerticalMetrics v = ReadVertical(std::string(mtb::kFontDirectory) + "/" + f.file);
        ASSERT_GT(v.upem, 0) << f.file;
        for (int16_t size : {9, 12, 18, 24, 48}) {
            const FontInfo info = InfoFor(f.font, 0, size);
            EXPECT_NEAR(info.ascent, double(v.ascender) * size / v.upem, 1.0) << f.file << " " << size;
            EXPECT_NEAR(info.descent, double(v.descender) * size / v.upem, 1.0) << f.file << " " << size;
            EXPECT_GE(info.leading, 0);
            EXPECT_GT(info.widMax, size / 2);
        }
    }
}

TEST(Fonts, HeightsAreFixedNumbers) {
    // The heights text and time code tracks get; the same on every machine
    // with the DejaVu faces.
    const FontInfo sans12 = InfoFor(0, 0, 12);
    EXPECT_EQ(sans12.ascent + sans12.descent + 2, 17);
    const FontInfo sizeZero = InfoFor(0, 0, 0);
    EXPECT_EQ(sizeZero.ascent, sans12.ascent);
    const FontInfo boldFace = InfoFor(0, bold, 12);
    EXPECT_NE(boldFace.widMax, sans12.widMax);  // the bold face is read
    const FontInfo unknown = InfoFor(777, 0, 12);
    EXPECT_EQ(unknown.ascent, sans12.ascent);  // unknown numbers use the system font
}

}  // namespace
