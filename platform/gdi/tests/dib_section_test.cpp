// DIB sections: padded rows, both row orders, GetObjectA's two records and
// its size rule, colour tables and deletion.
#include "platform/gdi/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/handles/handles.h"

namespace {

using namespace platform::gdi;

struct Info {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
};

Info MakeInfo(int32_t w, int32_t h, uint16_t bits) {
    Info info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = bits;
    for (int i = 0; i < 256; ++i) info.colors[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), 7, 0};
    return info;
}

HBITMAP Make(const Info& info, void** bits) {
    return CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, 0, 0);
}

TEST(DibSection, RowsArePaddedToWholeWords) {
    struct Case {
        int32_t width;
        uint16_t bits;
        int32_t stride;
    };
    const Case cases[] = {{1, 32, 4}, {3, 32, 12}, {1, 24, 4}, {3, 24, 12}, {5, 24, 16}, {1, 16, 4},
                          {3, 16, 8}, {5, 8, 8},   {4, 8, 4},   {1, 1, 4},   {33, 1, 8}, {7, 4, 4}};
    for (const Case& c : cases) {
        void* bits = nullptr;
        HBITMAP bmp = Make(MakeInfo(c.width, -3, c.bits), &bits);
        ASSERT_NE(bmp, 0u) << c.width << "x" << c.bits;
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride) << c.width << "x" << c.bits;
        EXPECT_EQ(ds.dsBmih.biSizeImage, uint32_t(c.stride * 3));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
        EXPECT_TRUE(DeleteObject(bmp));
    }
}

TEST(DibSection, HeightSignIsKeptInTheHeaderAndPositiveInTheBitmap) {
    for (int32_t h : {5, -5}) {
        void* bits = nullptr;
        HBITMAP bmp = Make(MakeInfo(2, h, 32), &bits);
        DIBSECTION ds{};
        GetObjectA(bmp, sizeof ds, &ds);
        EXPECT_EQ(ds.dsBmih.biHeight, h);
        EXPECT_EQ(ds.dsBm.bmHeight, 5);
        BITMAP bm{};
        EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmHeight, 5);
        EXPECT_EQ(bm.bmWidth, 2);
        EXPECT_EQ(bm.bmBits, bits);
        DeleteObject(bmp);
    }
}

TEST(DibSection, PixelsStartZeroAndAreWritable) {
    void* bits = nullptr;
    HBITMAP bmp = Make(MakeInfo(7, 9, 24), &bits);
    auto* p = static_cast<uint8_t*>(bits);
    for (uint32_t i = 0; i < DibStride(7, 24) * 9; ++i) ASSERT_EQ(p[i], 0);
    std::memset(p, 0xAB, DibStride(7, 24) * 9);
    DeleteObject(bmp);
}

TEST(DibSection, BigPixelsStartZeroAfterADirtySectionIsDeleted) {
    const Info info = MakeInfo(1001, -700, 32);
    const size_t bytes = size_t{DibStride(1001, 32)} * 700;
    void* bits = nullptr;
    HBITMAP dirty = Make(info, &bits);
    std::memset(bits, 0xCD, bytes);
    DeleteObject(dirty);
    HBITMAP clean = Make(info, &bits);
    const auto* p = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << i;
    DeleteObject(clean);
}

TEST(DibSection, OfRowRepeatsTheRowInEveryStoredRow) {
    // 24-bit rows off 16 bytes, small and big, both row orders
    for (auto [w, h] : {std::pair{5, 3}, std::pair{333, -9}, std::pair{1365, 1000}}) {
        const Info info = MakeInfo(w, h, 24);
        const uint32_t stride = DibStride(w, 24);
        std::vector<uint8_t> row(stride);
        for (uint32_t i = 0; i < stride; ++i) row[i] = uint8_t(i * 13 + 5);
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSectionOfRow(reinterpret_cast<const BITMAPINFO*>(&info), row.data(), &bits);
        ASSERT_NE(bmp, 0u);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biSizeImage, stride * uint32_t(h < 0 ? -h : h));
        const auto* p = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < (h < 0 ? -h : h); ++y)
            ASSERT_EQ(std::memcmp(p + size_t(y) * stride, row.data(), stride), 0) << w << " row " << y;
        DeleteObject(bmp);
    }
    const Info bad = MakeInfo(4, 4, 3);
    uint8_t row[16] = {};
    EXPECT_EQ(CreateDIBSectionOfRow(reinterpret_cast<const BITMAPINFO*>(&bad), row, nullptr), 0u);
}

TEST(DibSection, TooSmallASizeGetsNothing) {
    HBITMAP bmp = Make(MakeInfo(2, 2, 32), nullptr);
    std::vector<uint8_t> buf(sizeof(DIBSECTION), 0xEE);
    EXPECT_EQ(GetObjectA(bmp, sizeof(BITMAP) - 1, buf.data()), 0);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(GetObjectA(bmp, sizeof(DIBSECTION) - 1, buf.data()), int(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectA(bmp, 0, nullptr), int(sizeof(DIBSECTION)));
    DeleteObject(bmp);
}

TEST(DibSection, RefusedHeaders) {
    Info bad[] = {MakeInfo(0, 1, 32), MakeInfo(1, 0, 32), MakeInfo(-1, 1, 32), MakeInfo(1, 1, 12),
                  MakeInfo(1, 1, 2),  MakeInfo(65536, 65536, 32)};
    bad[1].header.biPlanes = 1;
    Info planes = MakeInfo(1, 1, 32);
    planes.header.biPlanes = 2;
    Info compressed = MakeInfo(1, 1, 32);
    compressed.header.biCompression = 3;
    for (const Info* i : {&bad[0], &bad[1], &bad[2], &bad[3], &bad[4], &bad[5], &planes, &compressed}) {
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(Make(*i, &bits), 0u);
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateDIBSection(0, nullptr, 0, nullptr, 0, 0), 0u);
}

TEST(DibSection, ColourTableIsCopied) {
    Info info = MakeInfo(3, 3, 1);
    HBITMAP bmp = Make(info, nullptr);
    RGBQUAD got[4]{};
    EXPECT_EQ(GetDIBSectionColorTable(bmp, 0, 4, got), 2u);
    EXPECT_EQ(got[1].rgbBlue, 1);
    EXPECT_EQ(got[1].rgbGreen, 254);
    info.header.biBitCount = 8;
    info.header.biClrUsed = 16;
    EXPECT_EQ(DibColorCount(info.header), 16u);
    info.header.biBitCount = 24;
    EXPECT_EQ(DibColorCount(info.header), 0u);
    DeleteObject(bmp);
}

TEST(DibSection, DeletedAndForeignHandlesAreUnknown) {
    HBITMAP bmp = Make(MakeInfo(1, 1, 32), nullptr);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(bmp));
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), 0);
    auto other = platform::handles::Issue(platform::handles::Kind::GlobalMemory, std::make_shared<int>(0));
    EXPECT_EQ(GetObjectA(other, sizeof bm, &bm), 0);
    EXPECT_FALSE(DeleteObject(other));
    platform::handles::Close<int>(other, platform::handles::Kind::GlobalMemory);
}

}  // namespace
