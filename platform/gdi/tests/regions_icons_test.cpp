// Regions against a pixel-set oracle for every combination mode, the
// row-by-row OR append against the general rebuild, and icons from bitmaps:
// alpha from the colour bitmap or the AND mask, copies that outlive their
// source, and the errors of bad handles.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "platform/handles/handles.h"

namespace {

using namespace platform::gdi;
using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(HRGN r) {
    std::vector<RECT> rects;
    EXPECT_TRUE(RegionRectangles(r, &rects));
    Pixels out;
    for (const RECT& rc : rects) {
        EXPECT_LT(rc.left, rc.right);
        EXPECT_LT(rc.top, rc.bottom);
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) EXPECT_TRUE(out.insert({x, y}).second) << "overlap";
    }
    return out;
}

Pixels RectPixels(const RECT& rc) {
    Pixels out;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) out.insert({x, y});
    return out;
}

TEST(Regions, EveryModeMatchesPixelSets) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 24);
    for (int round = 0; round < 200; ++round) {
        HRGN a = CreateRectRgn(0, 0, 0, 0), b = CreateRectRgn(0, 0, 0, 0);
        Pixels pa, pb;
        for (int k = 0; k < 3; ++k) {
            for (auto [r, p] : {std::pair{a, &pa}, std::pair{b, &pb}}) {
                RECT rc{coord(rng), coord(rng), coord(rng), coord(rng)};
                HRGN t = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
                if (rc.left > rc.right) std::swap(rc.left, rc.right);
                if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
                ASSERT_NE(CombineRgn(r, r, t, RGN_OR), RGN_ERROR);
                Pixels add = RectPixels(rc);
                p->insert(add.begin(), add.end());
                ASSERT_TRUE(DeleteRegion(t));
            }
        }
        ASSERT_EQ(PixelsOf(a), pa);
        for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
            HRGN d = CreateRectRgn(0, 0, 0, 0);
            const int kind = CombineRgn(d, a, b, mode);
            Pixels want;
            for (auto px : pa) {
                const bool inB = pb.count(px) > 0;
                if ((mode == RGN_AND && inB) || mode == RGN_OR || (mode == RGN_XOR && !inB) ||
                    (mode == RGN_DIFF && !inB) || mode == RGN_COPY)
                    want.insert(px);
            }
            if (mode == RGN_OR || mode == RGN_XOR)
                for (auto px : pb)
                    if (!pa.count(px)) want.insert(px);
            ASSERT_EQ(PixelsOf(d), want) << "mode " << mode << " round " << round;
            std::vector<RECT> rects;
            RegionRectangles(d, &rects);
            EXPECT_EQ(kind, want.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
            for (const auto& [x, y] : want) EXPECT_TRUE(PtInRegion(d, x, y));
            DeleteRegion(d);
        }
        DeleteRegion(a);
        DeleteRegion(b);
    }
}

TEST(Regions, RowByRowAppendEqualsTheRebuiltRegion) {
    // A disc's runs, OR-ed one rectangle per run as a window mask does.
    HRGN appended = CreateRectRgn(0, 0, 0, 0);
    HRGN rebuilt = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < 40; ++y)
        for (int x0 = 0; x0 < 60;) {
            auto inside = [&](int x) { return (x - 30) * (x - 30) + (y - 20) * (y - 20) > 100 || x % 17 == 0; };
            while (x0 < 60 && !inside(x0)) ++x0;
            int x1 = x0;
            while (x1 < 60 && inside(x1)) ++x1;
            if (x1 > x0) {
                HRGN t = CreateRectRgn(x0, y, x1, y + 1);
                CombineRgn(appended, appended, t, RGN_OR);
                HRGN fresh = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(fresh, t, rebuilt, RGN_OR);  // general path: dest is neither side
                DeleteRegion(rebuilt);
                rebuilt = fresh;
                DeleteRegion(t);
            }
            x0 = x1;
        }
    EXPECT_TRUE(EqualRgn(appended, rebuilt));
    RECT box;
    EXPECT_EQ(GetRgnBox(appended, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 40);
    // Rows with equal runs are one band: the first rows (full width) give one rectangle.
    std::vector<RECT> rects;
    RegionRectangles(appended, &rects);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_GT(rects[0].bottom, 1);
    DeleteRegion(appended);
    DeleteRegion(rebuilt);
}

TEST(Regions, KindsAndBadHandles) {
    HRGN empty = CreateRectRgn(5, 5, 5, 9);
    RECT box;
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    HRGN swapped = CreateRectRgn(10, 10, 0, 0);
    EXPECT_EQ(GetRgnBox(swapped, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(empty, swapped, 0, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(empty, swapped, 0x7FFF0000, RGN_OR), RGN_ERROR);
    EXPECT_EQ(CombineRgn(empty, swapped, swapped, 9), RGN_ERROR);
    EXPECT_EQ(OffsetRgn(swapped, 3, -2), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(swapped, 3, -2));
    EXPECT_FALSE(PtInRegion(swapped, 2, -2));
    EXPECT_TRUE(DeleteObject(empty));  // DeleteObject knows regions
    EXPECT_FALSE(DeleteRegion(empty));
    EXPECT_TRUE(DeleteRegion(swapped));
}

// A 32-bit colour bitmap and a 1-bit mask, both w × h.
struct Pair {
    HBITMAP colour, mask;
};

Pair MakePair(int w, int h, bool alpha) {
    std::vector<uint32_t> px(w * h);
    for (int i = 0; i < w * h; ++i) px[i] = (alpha ? uint32_t(i * 7 % 256) << 24 : 0) | (0x102030u + i);
    std::vector<uint8_t> mask(((w + 15) / 16 * 2) * h, 0);
    // Left half transparent in the AND mask.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) mask[y * ((w + 15) / 16 * 2) + x / 8] |= 0x80 >> (x % 8);
    return {CreateBitmap(w, h, 1, 32, px.data()), CreateBitmap(w, h, 1, 1, mask.data())};
}

TEST(Icons, AlphaComesFromTheColourBitmapWhenItHasAny) {
    for (bool alpha : {true, false}) {
        Pair p = MakePair(16, 16, alpha);
        ICONINFO info{1, 0, 0, p.mask, p.colour};
        HICON icon = CreateIconIndirect(&info);
        ASSERT_GT(icon, 1000u);
        // The icon keeps its pixels: the bitmaps may go at once.
        EXPECT_TRUE(DeleteObject(p.colour));
        EXPECT_TRUE(DeleteObject(p.mask));
        IconImage img;
        ASSERT_TRUE(GetIconImage(icon, &img));
        ASSERT_EQ(img.width, 16);
        ASSERT_EQ(img.height, 16);
        for (int i : {0, 7, 8, 100, 255}) {
            const uint32_t rgb = 0x102030u + i;
            if (alpha) EXPECT_EQ(img.pixels[i], (uint32_t(i * 7 % 256) << 24) | rgb) << i;
            else EXPECT_EQ(img.pixels[i], (i % 16) < 8 ? 0u : 0xFF000000u | rgb) << i;
        }
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST(Icons, CopiesOutliveTheSourceAndBadHandlesFailWith1402) {
    Pair p = MakePair(8, 8, true);
    ICONINFO info{1, 0, 0, p.mask, p.colour};
    HICON icon = CreateIconIndirect(&info);
    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(platform::files::GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
    EXPECT_EQ(CopyIcon(icon), 0u);
    IconImage img;
    EXPECT_TRUE(GetIconImage(copy, &img));
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_FALSE(DestroyIcon(p.colour));  // a bitmap is no icon
    EXPECT_TRUE(DeleteObject(p.colour));
    EXPECT_TRUE(DeleteObject(p.mask));
}

TEST(Icons, SizesMustMatchAndMonochromeIconsUseBothHalves) {
    Pair big = MakePair(16, 16, false), small = MakePair(8, 8, false);
    ICONINFO mismatched{1, 0, 0, small.mask, big.colour};
    EXPECT_EQ(CreateIconIndirect(&mismatched), 0u);
    EXPECT_EQ(CreateIconIndirect(nullptr), 0u);
    // 8 × 16 mask: AND rows 0-7, XOR rows 8-15. Row 0 AND set (transparent); row 1 XOR set (white).
    std::vector<uint8_t> bits(2 * 16, 0);
    bits[0] = 0xFF;
    bits[2 * 9] = 0xFF;
    HBITMAP mono = CreateBitmap(8, 16, 1, 1, bits.data());
    ICONINFO info{1, 0, 0, mono, 0};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, 0u);
    IconImage img;
    ASSERT_TRUE(GetIconImage(icon, &img));
    EXPECT_EQ(img.height, 8);
    EXPECT_EQ(img.pixels[0], 0u);
    EXPECT_EQ(img.pixels[8], 0xFFFFFFFFu);
    EXPECT_EQ(img.pixels[16], 0xFF000000u);
    DestroyIcon(icon);
    for (HBITMAP b : {big.colour, big.mask, small.colour, small.mask, mono}) DeleteObject(b);
}

}  // namespace
