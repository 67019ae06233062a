// ExtractIconA/W on icon files ImageMagick writes (several sizes, 32-bit
// images with alpha, a PNG-compressed entry) compared with ImageMagick's own
// reading of the same entries; hand-made 1-, 4- and 24-bit entries with AND
// masks; a PE file with two icon groups built here; and what is no icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/icon.h"
#include "platform/shell/icon_reader.h"
#include "platform/shell/notify_icon.h"
#include "rbtest/run_command.h"

namespace {

using namespace platform::shell;
namespace fs = std::filesystem;
namespace gdi = platform::gdi;

std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ImageMagick's RGBA of one frame as 0xAARRGGBB words.
std::vector<uint32_t> MagickPixels(const std::string& frame) {
    const std::string rgba = rbtest::CommandOutput("convert '" + frame + "' -depth 8 rgba:-");
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(rgba.data()) + i;
        out.push_back((uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
    }
    return out;
}

// Fully transparent pixels compare as 0 whatever colour they keep.
std::vector<uint32_t> Normal(std::vector<uint32_t> v) {
    for (uint32_t& p : v)
        if ((p >> 24) == 0) p = 0;
    return v;
}

std::vector<uint32_t> Extracted(const std::string& path, int index) {
    const gdi::HICON icon = ExtractIconA(0, path.c_str(), index);
    gdi::IconImage img;
    if (icon <= 1 || !gdi::GetIconImage(icon, &img)) return {};
    gdi::DestroyIcon(icon);
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.height, 32);
    return img.pixels;
}

std::vector<uint8_t> IcoOf(int w, uint16_t bits, const std::vector<uint8_t>& image);

class IconFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rb_icon_files_" + std::to_string(getpid()));
        fs::create_directories(dir);
        haveMagick = std::system("command -v convert > /dev/null") == 0;
        if (!haveMagick) return;
        src = (dir / "src.png").string();
        ASSERT_EQ(std::system(("convert -size 48x48 xc:none -fill '#FF000080' -draw 'circle 24,24 24,4' "
                               "-fill '#00C000' -draw 'rectangle 0,0 9,9' PNG32:" + src).c_str()),
                  0);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string src;
    bool haveMagick = false;
};

TEST_F(IconFiles, SeveralSizesWithAlphaGiveTheThirtyTwoPixelImage) {
    if (!haveMagick) GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string ico = (dir / "multi.ico").string();
    ASSERT_EQ(std::system(("convert " + src + " -define icon:auto-resize=16,32,48 " + ico).c_str()), 0);
    ASSERT_EQ(rbtest::CommandOutput("identify -format '%w ' " + ico), "16 32 48 ");
    const auto want = Normal(MagickPixels(ico + "[1]"));
    ASSERT_EQ(want.size(), 32u * 32);
    EXPECT_EQ(Normal(Extracted(ico, 0)), want);
    // The wide entry point reads the same file.
    const std::u16string wide(ico.begin(), ico.end());
    const gdi::HICON w = ExtractIconW(0, wide.c_str(), 0);
    EXPECT_GT(w, 1000u);
    gdi::DestroyIcon(w);
    EXPECT_EQ(ExtractIconA(0, ico.c_str(), -1), 1u);  // an icon file is one icon
    EXPECT_EQ(ExtractIconA(0, ico.c_str(), 1), 0u);
}

TEST_F(IconFiles, APngEntryIsDecodedAndScaled) {
    if (!haveMagick) GTEST_SKIP() << "ImageMagick's convert is missing";
    // ImageMagick writes the PNG; the directory around it is the format's.
    const std::string png = (dir / "big.png").string();
    ASSERT_EQ(std::system(("convert " + src + " -resize 256x256 PNG32:" + png).c_str()), 0);
    const auto image = Read(png);
    const std::string ico = (dir / "big.ico").string();
    Write(ico, IcoOf(0, 32, image));  // width 0 means 256
    const auto full = Normal(MagickPixels(png));
    ASSERT_EQ(full.size(), 256u * 256);
    // Sampled at the centre of each 8 x 8 block.
    std::vector<uint32_t> want;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) want.push_back(full[(8 * y + 4) * 256 + 8 * x + 4]);
    EXPECT_EQ(Normal(Extracted(ico, 0)), want);
}

// A DIB entry of w × w at `bits` with a palette, XOR rows and an AND mask.
std::vector<uint8_t> DibEntry(int w, uint16_t bits, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& indexes, const std::vector<bool>& transparent) {
    std::vector<uint8_t> out(40, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, w);
    put32(8, 2 * w);
    out[12] = 1;
    out[14] = static_cast<uint8_t>(bits);
    if (bits <= 8) {
        put32(32, static_cast<uint32_t>(palette.size()));  // biClrUsed
        for (uint32_t c : palette) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    const size_t xorStride = (size_t(w) * bits + 31) / 32 * 4, andStride = (size_t(w) + 31) / 32 * 4;
    for (int y = w - 1; y >= 0; --y) {  // bottom-up
        std::vector<uint8_t> row(xorStride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = indexes[y * w + x];
            if (bits == 24) {
                row[3 * x] = uint8_t(palette[v]), row[3 * x + 1] = uint8_t(palette[v] >> 8),
                row[3 * x + 2] = uint8_t(palette[v] >> 16);
            } else {
                row[size_t(x) * bits / 8] |= uint8_t(v << (8 - bits - (size_t(x) * bits) % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = w - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int x = 0; x < w; ++x)
            if (transparent[y * w + x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> IcoOf(int w, uint16_t bits, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out = {0, 0, 1, 0, 1, 0, uint8_t(w), uint8_t(w), 0, 0, 1, 0, uint8_t(bits), 0};
    const uint32_t size = static_cast<uint32_t>(image.size()), offset = 22;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(offset >> (8 * i)));
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

TEST_F(IconFiles, PalettedAndTrueColourEntriesUseTheirAndMask) {
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<uint8_t> indexes(32 * 32);
    std::vector<bool> transparent(32 * 32);
    for (int i = 0; i < 32 * 32; ++i) indexes[i] = uint8_t(i % 4), transparent[i] = (i / 32) < 4;
    for (uint16_t bits : {1, 4, 24}) {
        std::vector<uint8_t> idx = indexes;
        if (bits == 1)
            for (auto& v : idx) v &= 1;
        const fs::path path = dir / ("paletted" + std::to_string(bits) + ".ico");
        auto pal = bits == 1 ? std::vector<uint32_t>{palette[0], palette[1]} : palette;
        Write(path, IcoOf(32, bits, DibEntry(32, bits, pal, idx, transparent)));
        const auto got = Extracted(path.string(), 0);
        ASSERT_EQ(got.size(), 32u * 32) << bits;
        for (int i : {0, 100, 127, 128, 129, 130, 131, 1023})
            EXPECT_EQ(got[i], transparent[i] ? 0u : 0xFF000000u | pal[idx[i]]) << bits << " " << i;
    }
}

TEST_F(IconFiles, WhatIsNoIconGivesOneAndHostileBytesNothing) {
    const fs::path text = dir / "notes.txt";
    std::ofstream(text) << "just text\n";
    EXPECT_EQ(ExtractIconA(0, text.c_str(), 0), 1u);
    EXPECT_EQ(ExtractIconA(0, (dir / "missing.ico").c_str(), 0), 1u);
    EXPECT_EQ(ExtractIconA(0, nullptr, 0), 1u);
    // A directory that points past the end, and one with a broken image.
    std::vector<uint8_t> bad = IcoOf(32, 32, std::vector<uint8_t>(10, 0));
    bad[18] = 0xFF;
    Write(dir / "bad.ico", bad);
    EXPECT_EQ(ExtractIconA(0, (dir / "bad.ico").c_str(), 0), 0u);
    EXPECT_EQ(ExtractIconImage(std::vector<uint8_t>(6, 0), 0, 32), std::nullopt);
}

// --- PE files ---

struct PeBuilder {
    std::vector<uint8_t> rsrc;  // the section's bytes, at RVA 0x1000
    void put32(size_t at, uint32_t v) { std::memcpy(rsrc.data() + at, &v, 4); }
    void put16(size_t at, uint16_t v) { std::memcpy(rsrc.data() + at, &v, 2); }
    size_t dir(uint16_t ids) {
        const size_t at = rsrc.size();
        rsrc.resize(at + 16 + 8 * ids, 0);
        put16(at + 14, ids);
        return at;
    }
    size_t data(const std::vector<uint8_t>& bytes) {
        while (rsrc.size() % 4) rsrc.push_back(0);
        const size_t entry = rsrc.size();
        rsrc.resize(entry + 16, 0);
        const size_t at = rsrc.size();
        rsrc.insert(rsrc.end(), bytes.begin(), bytes.end());
        put32(entry, static_cast<uint32_t>(0x1000 + at));
        put32(entry + 4, static_cast<uint32_t>(bytes.size()));
        return entry;
    }
};

// type → {id → bytes}: a resource tree of one language per resource.
std::vector<uint8_t> BuildPe(const std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, std::vector<uint8_t>>>>>& types) {
    PeBuilder b;
    const size_t root = b.dir(static_cast<uint16_t>(types.size()));
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t names = b.dir(static_cast<uint16_t>(types[t].second.size()));
        b.put32(root + 16 + 8 * t, types[t].first);
        b.put32(root + 20 + 8 * t, 0x80000000u | static_cast<uint32_t>(names));
        for (size_t n = 0; n < types[t].second.size(); ++n) {
            const size_t lang = b.dir(1);
            b.put32(names + 16 + 8 * n, types[t].second[n].first);
            b.put32(names + 20 + 8 * n, 0x80000000u | static_cast<uint32_t>(lang));
            const size_t entry = b.data(types[t].second[n].second);
            b.put32(lang + 16, 0x409);
            b.put32(lang + 20, static_cast<uint32_t>(entry));
        }
    }
    // DOS header, PE signature, COFF header, PE32 optional header (16 directories), one section.
    std::vector<uint8_t> pe(0x200, 0);
    auto p16 = [&](size_t at, uint16_t v) { std::memcpy(pe.data() + at, &v, 2); };
    auto p32 = [&](size_t at, uint32_t v) { std::memcpy(pe.data() + at, &v, 4); };
    pe[0] = 'M', pe[1] = 'Z';
    p32(0x3C, 0x40);
    std::memcpy(pe.data() + 0x40, "PE\0\0", 4);
    p16(0x44, 0x14C);   // i386
    p16(0x46, 1);       // one section
    p16(0x54, 224);     // optional header size
    p16(0x56, 0x2102);  // executable DLL
    const size_t opt = 0x58;
    p16(opt, 0x10B);
    p32(opt + 92, 16);
    p32(opt + 96 + 2 * 8, 0x1000);  // resources
    p32(opt + 96 + 2 * 8 + 4, static_cast<uint32_t>(b.rsrc.size()));
    const size_t sec = opt + 224;
    std::memcpy(pe.data() + sec, ".rsrc\0\0\0", 8);
    p32(sec + 8, static_cast<uint32_t>(b.rsrc.size()));
    p32(sec + 12, 0x1000);
    p32(sec + 16, static_cast<uint32_t>(b.rsrc.size()));
    p32(sec + 20, 0x200);
    pe.insert(pe.end(), b.rsrc.begin(), b.rsrc.end());
    return pe;
}

std::vector<uint8_t> Group(const std::vector<std::pair<int, uint16_t>>& images, const std::vector<size_t>& sizes) {
    std::vector<uint8_t> g = {0, 0, 1, 0, uint8_t(images.size()), 0};
    for (size_t i = 0; i < images.size(); ++i) {
        const uint8_t w = uint8_t(images[i].first);
        const uint32_t size = static_cast<uint32_t>(sizes[i]);
        g.insert(g.end(), {w, w, 0, 0, 1, 0, 32, 0, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                           uint8_t(size >> 24), uint8_t(images[i].second), uint8_t(images[i].second >> 8)});
    }
    return g;
}

TEST_F(IconFiles, PeIconGroupsCountAndResolveByPositionOrId) {
    const std::vector<uint32_t> red = {0xFF0000}, blue = {0x0000FF};
    std::vector<bool> none(32 * 32, false);
    const auto redImage = DibEntry(32, 24, red, std::vector<uint8_t>(32 * 32, 0), none);
    const auto blueImage = DibEntry(32, 24, blue, std::vector<uint8_t>(32 * 32, 0), none);
    const auto pe = BuildPe({{3, {{1, redImage}, {2, blueImage}}},
                             {14, {{101, Group({{32, 1}}, {redImage.size()})}, {102, Group({{32, 2}}, {blueImage.size()})}}}});
    const fs::path path = dir / "icons.dll";
    Write(path, pe);
    EXPECT_EQ(SniffIconFile(pe), IconFileKind::Executable);
    EXPECT_EQ(ExtractIconA(0, path.c_str(), -1), 2u);
    struct Case {
        int index;
        uint32_t colour;
    };
    for (const Case& c : {Case{0, 0xFFFF0000u}, Case{1, 0xFF0000FFu}, Case{-101, 0xFFFF0000u}, Case{-102, 0xFF0000FFu}}) {
        const auto got = Extracted(path.string(), c.index);
        ASSERT_EQ(got.size(), 32u * 32) << c.index;
        EXPECT_EQ(got[500], c.colour) << c.index;
    }
    EXPECT_EQ(ExtractIconA(0, path.c_str(), 2), 0u);
    EXPECT_EQ(ExtractIconA(0, path.c_str(), -5), 0u);
    // An executable without resources is still an executable: no icon, not 1.
    auto bare = BuildPe({});
    Write(dir / "bare.exe", bare);
    EXPECT_EQ(ExtractIconA(0, (dir / "bare.exe").c_str(), 0), 0u);
    EXPECT_EQ(ExtractIconA(0, (dir / "bare.exe").c_str(), -1), 0u);
    // Truncated anywhere: never a crash.
    for (size_t n = 0; n < pe.size(); n += 7) (void)ExtractIconImage(std::span(pe.data(), n), 0, 32);
}

}  // namespace
