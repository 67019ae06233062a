// Memory DCs: StretchBlt's depth conversions by the DCs' colours, raster
// operations against a bit-by-bit reference, mirroring and stretching.
#include "platform/gdi/dc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/icon.h"

namespace {

using namespace platform::gdi;

struct Surface {
    HBITMAP bmp;
    HDC dc;
    Surface(int w, int h, uint32_t bits, const void* px = nullptr) {
        bmp = CreateBitmap(w, h, 1, bits, px);
        dc = CreateCompatibleDC(0);
        SelectObject(dc, bmp);
    }
    ~Surface() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

TEST(DeviceContexts, ColourToMonochromeByTheSourceBackground) {
    const uint32_t px[4] = {0x00FFFFFF, 0x00000000, 0x00FF0000, 0x00FFFFFF};
    Surface colour(4, 1, 32, px), mono(4, 1, 1);
    ASSERT_TRUE(StretchBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, 4, 1, SRCCOPY));
    const COLORREF want[4] = {0xFFFFFF, 0, 0, 0xFFFFFF};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(mono.dc, x, 0), want[x]) << x;
    // Another background colour picks other pixels.
    SetBkColor(colour.dc, 0x0000FF);  // red as a COLORREF
    ASSERT_TRUE(StretchBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(mono.dc, 2, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), 0u);
    // Monochrome to colour: 0 takes the text colour, 1 the background.
    Surface out(4, 1, 32);
    SetTextColor(out.dc, 0x00112233);
    SetBkColor(out.dc, 0x00445566);
    ASSERT_TRUE(StretchBlt(out.dc, 0, 0, 4, 1, mono.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(out.dc, 2, 0), 0x445566u);
    EXPECT_EQ(GetPixel(out.dc, 0, 0), 0x112233u);
}

TEST(DeviceContexts, RasterOperationsFollowTheirTruthTables) {
    std::mt19937 rng(3);
    for (uint32_t code : {0x00u, 0x11u, 0x22u, 0x33u, 0x44u, 0x55u, 0x5Au, 0x66u, 0x88u, 0x96u, 0xB8u, 0xCCu,
                          0xE2u, 0xEEu, 0xF0u, 0xFFu}) {
        uint32_t s[8], d[8];
        for (int i = 0; i < 8; ++i) s[i] = rng() & 0xFFFFFF, d[i] = rng() & 0xFFFFFF;
        Surface src(8, 1, 32, s), dst(8, 1, 32, d);
        SetDCBrushColor(dst.dc, 0x00A0B0C0);
        const uint32_t p = 0xC0B0A0;  // the brush as a pixel
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 8, 1, code << 16));
        for (int i = 0; i < 8; ++i) {
            uint32_t want = 0;
            for (int bit = 0; bit < 32; ++bit) {
                const int m = (((p >> bit) & 1) << 2) | (((s[i] >> bit) & 1) << 1) | ((d[i] >> bit) & 1);
                want |= ((code >> m) & 1u) << bit;
            }
            const COLORREF got = GetPixel(dst.dc, i, 0);
            const uint32_t gotPixel = ((got & 0xFF) << 16) | (got & 0xFF00) | ((got >> 16) & 0xFF);
            EXPECT_EQ(gotPixel, want & 0xFFFFFF) << std::hex << code << " " << i;
        }
    }
}

TEST(DeviceContexts, StretchingAndMirroring) {
    const uint32_t px[2] = {0x000000FF, 0x0000FF00};  // blue, green
    Surface src(2, 1, 32, px), dst(4, 2, 32);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), 0xFF0000u);  // blue as a COLORREF
    EXPECT_EQ(GetPixel(dst.dc, 2, 0), 0x00FF00u);
    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));  // mirrored
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), 0x00FF00u);
    EXPECT_EQ(GetPixel(dst.dc, 3, 0), 0xFF0000u);
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 0, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 1, 1, 0x7FFF0000, 0, 0, 2, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 1, 1, 0, 0, 0, 0, 0, WHITENESS));  // no source needed
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dst.dc, 9, 0), 0xFFFFFFFFu);
    HDC display = CreateDCA(nullptr, "\\\\.\\DISPLAY1", nullptr, nullptr);
    EXPECT_NE(display, 0u);
    EXPECT_TRUE(IsDisplayDC(display));
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_FALSE(DeleteDC(display));
}

}  // namespace
