// Graphics worlds, pixel maps, regions and CopyBits: depths and their
// conversions, in-place updates, regions from bit maps and back, and the
// transfer modes, scaling and masks against a numpy reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "movietoolbox/quickdraw.h"
#include "platform/gdi/dc.h"
#include "oracle_support.h"
#include "codecs/pixel_formats.h"
#include "quickdraw/gworld.h"
#include "quickdraw/regions.h"

using namespace mtbtest;

namespace {

GWorldPtr Make(int depth, int w, int h) {
    GWorldPtr g = 0;
    const Rect r{0, 0, int16_t(h), int16_t(w)};
    EXPECT_EQ(NewGWorld(&g, int16_t(depth), &r, nullptr, 0, 0), 0);
    return g;
}

TEST(GWorlds, EveryDepthStartsWhiteWithItsPixelMap) {
    for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        GWorldPtr g = Make(depth, 33, 7);
        ASSERT_NE(g, 0u);
        PixMapHandle pm = GetGWorldPixMap(g);
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ((*pm)->pixelSize, depth);
        EXPECT_EQ(GetPixDepth(pm), depth);
        EXPECT_EQ(GetPixRowBytes(pm) % 4, 0);
        EXPECT_GE(GetPixRowBytes(pm) * 8, 33 * depth);
        EXPECT_EQ(GetPixBaseAddr(pm), (*pm)->baseAddr);
        EXPECT_TRUE(LockPixels(pm));
        auto w = mtb::qd::Find(g);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 33; ++x) ASSERT_EQ(w->Get(x, y) & 0xFFFFFF, 0xFFFFFFu);
        DisposeGWorld(g);
        EXPECT_EQ(GetGWorldPixMap(g), nullptr);
    }
    GWorldPtr g = 0;
    const Rect r{0, 0, 10, 10}, empty{0, 0, 0, 10};
    EXPECT_EQ(NewGWorld(&g, 3, &r, nullptr, 0, 0), cDepthErr);
    EXPECT_EQ(NewGWorld(&g, 32, &empty, nullptr, 0, 0), mtb::paramErr);
    EXPECT_EQ(NewGWorld(&g, 0, &r, nullptr, 0, 0), 0);  // 0 means 32
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(g)), 32);
    DisposeGWorld(g);
}

TEST(GWorlds, PortsAndColours) {
    GWorldPtr g = Make(32, 4, 4), saved = 0;
    GDHandle device = 1;
    GetGWorld(&saved, &device);
    EXPECT_EQ(device, 0u);
    SetGWorld(g, 0);
    GrafPtr port = 0;
    GetPort(&port);
    EXPECT_EQ(port, g);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect r{1, 1, 3, 3};
    PaintRect(&r);
    auto w = mtb::qd::Find(g);
    EXPECT_EQ(w->Get(1, 1), 0xFFFF0000u);
    EXPECT_EQ(w->Get(0, 0), 0xFFFFFFFFu);
    SetGWorld(saved, 0);
    DisposeGWorld(g);
}

// Colours through each depth and back: what each depth keeps.
TEST(GWorlds, DepthConversionAndUpdateInPlace) {
    const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699, 0xFF808080};
    GWorldPtr src = Make(32, 7, 1);
    auto s = mtb::qd::Find(src);
    for (int x = 0; x < 7; ++x) s->Put(x, 0, colours[x], false);
    const Rect r{0, 0, 1, 7};
    for (int depth : {1, 8, 16, 24}) {
        SCOPED_TRACE(depth);
        GWorldPtr d = Make(depth, 7, 1);
        CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(d), &r, &r, srcCopy, nullptr);
        auto w = mtb::qd::Find(d);
        for (int x = 0; x < 7; ++x) {
            const uint32_t c = colours[x], got = w->Get(x, 0);
            if (depth == 24) EXPECT_EQ(got, c);
            if (depth == 16) {
                auto five = [](uint32_t v) { return uint32_t(mtb::Widen5(v >> 3)); };
                EXPECT_EQ(got, 0xFF000000u | five(c >> 16 & 255) << 16 | five(c >> 8 & 255) << 8 | five(c & 255));
            }
            if (depth == 8 && x < 6) EXPECT_EQ(got, c);  // cube colours are in the table
            if (depth == 1) EXPECT_EQ(got, (c == 0xFFFFFFFF || c == 0xFF00FF00 || c == 0xFF808080) ? 0xFFFFFFFFu : 0xFF000000u);  // luma from 128 up is white
        }
        DisposeGWorld(d);
    }
    // UpdateGWorld to 16 bits keeps the pixels, converted, and the pixel map follows.
    GWorldPtr g = src;
    EXPECT_EQ(UpdateGWorld(&g, 16, &r, nullptr, 0, 0), GWorldFlags(reallocPix | newDepth | newRowBytes));
    EXPECT_EQ(g, src);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(g)), 16);
    EXPECT_EQ((*GetGWorldPixMap(g))->baseAddr, GetPixBaseAddr(GetGWorldPixMap(g)));
    EXPECT_EQ(mtb::qd::Find(g)->Get(2, 0), 0xFFFF0000u);
    DisposeGWorld(src);
}

// A shape painted in a 32-bit world, reduced to one bit and made a region,
// rasterises to exactly the shape; a rectangle is stored as one.
TEST(Regions, FromBitMapAndBack) {
    GWorldPtr g = Make(32, 40, 30), saved = 0;
    GetGWorld(&saved, nullptr);
    SetGWorld(g, 0);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    const Rect a{2, 3, 20, 10}, b{15, 3, 25, 35};
    PaintRect(&a);
    PaintRect(&b);
    Rect bounds{0, 0, 30, 40};
    GWorldPtr one = g;
    ASSERT_EQ(UpdateGWorld(&one, 1, &bounds, nullptr, 0, 0), GWorldFlags(reallocPix | newDepth | newRowBytes));
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(BitMapToRegion(rgn, GetPortBitMapForCopyBits(one)), 0);
    Rect box;
    GetRegionBounds(rgn, &box);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.bottom, 25);
    EXPECT_EQ(box.right, 35);
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 40; ++h) {
            const bool inside = (v >= 2 && v < 20 && h >= 3 && h < 10) || (v >= 15 && v < 25 && h >= 3 && h < 35);
            ASSERT_EQ(bool(PtInRgn(int16_t(h), int16_t(v), rgn)), inside) << h << "," << v;
        }
    EXPECT_GT(GetHandleSize(rgn), 10);
    RectRgn(rgn, &a);
    EXPECT_EQ(GetHandleSize(rgn), 10);
    EXPECT_TRUE(PtInRgn(3, 2, rgn));
    EXPECT_FALSE(PtInRgn(10, 2, rgn));
    OffsetRgn(rgn, 5, 1);
    EXPECT_TRUE(PtInRgn(8, 3, rgn));
    SetEmptyRgn(rgn);
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
    SetGWorld(saved, 0);
    DisposeGWorld(g);
}

void WriteWorld(const std::string& path, GWorldPtr g) {
    auto w = mtb::qd::Find(g);
    std::ofstream out(path, std::ios::binary);
    for (int y = 0; y < w->height; ++y) out.write(reinterpret_cast<const char*>(w->Row(y)), w->width * 4);
}

// Transfer modes, scaling and a mask against numpy's arithmetic.
TEST(CopyBitsModes, MatchNumpy) {
    TempDir dir;
    std::mt19937 random(7);
    constexpr int W = 16, H = 12;
    GWorldPtr src = Make(32, 8, 6), base = Make(32, W, H);
    for (GWorldPtr g : {src, base}) {
        auto w = mtb::qd::Find(g);
        for (auto& b : w->pixels) b = uint8_t(random());
    }
    WriteWorld(dir.Path("src"), src);
    WriteWorld(dir.Path("dst"), base);
    const Rect srcRect{0, 0, 6, 8}, dstRect{1, 2, 11, 14};  // scaled up, not by a whole factor
    RgnHandle mask = NewRgn();
    const Rect m1{0, 0, 6, 9};
    RectRgn(mask, &m1);
    const RGBColor op{0x4000, 0x8000, 0xC000};
    const int modes[] = {srcCopy, blend, addPin, addOver, subPin, subOver, addMax, adMin, transparent,
                         graphicsModeStraightAlpha};
    for (int mode : modes) {
        for (bool masked : {false, true}) {
            GWorldPtr d = Make(32, W, H);
            std::memcpy(mtb::qd::Find(d)->pixels.data(), mtb::qd::Find(base)->pixels.data(), size_t(W) * H * 4);
            mtb::qd::Find(d)->op = op;
            // the background colour is the source's first pixel, so transparent leaves something out
            const uint32_t p = mtb::qd::Find(src)->Get(0, 0);
            mtb::qd::Find(d)->back = RGBColor{uint16_t((p >> 16 & 255) * 257), uint16_t((p >> 8 & 255) * 257),
                                              uint16_t((p & 255) * 257)};
            CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(d), &srcRect, &dstRect, int16_t(mode),
                     masked ? mask : nullptr);
            WriteWorld(dir.Path("out_" + std::to_string(mode) + (masked ? "m" : "")), d);
            DisposeGWorld(d);
        }
    }
    const std::string script = R"PY(
import numpy as np, sys
d = sys.argv[1]
W, H = 16, 12
src = np.fromfile(d + '/src', np.uint8).reshape(6, 8, 4).astype(np.int64)
base = np.fromfile(d + '/dst', np.uint8).reshape(H, W, 4).astype(np.int64)
op = np.array([0x4000, 0x8000, 0xC000])
top, left, bottom, right = 2 - 0, 1, 14, 11  # dstRect as (top=1? no) set below
top, left, bottom, right = 1, 2, 11, 14
ys = np.arange(top, bottom); xs = np.arange(left, right)
sy = (ys - top) * 6 // (bottom - top); sx = (xs - left) * 8 // (right - left)
s = src[sy][:, sx]
region = np.zeros((H, W), bool); region[0:6, 0:9] = True
back = src[0, 0, 1:4]
bad = 0
for mode in [0, 32, 33, 34, 35, 38, 37, 39, 36, 256]:
    for masked in [False, True]:
        out = base.copy(); dst = base[top:bottom, left:right].copy()
        sc, dc = s[..., 1:4], dst[..., 1:4]
        r = s.copy()
        if mode == 32: r[..., 1:4] = (sc * op + dc * (65535 - op) + 32767) // 65535
        elif mode == 33: r[..., 1:4] = np.minimum(sc + dc, op >> 8)
        elif mode == 34: r[..., 1:4] = (sc + dc) & 255
        elif mode == 35: r[..., 1:4] = np.maximum(dc - sc, op >> 8)
        elif mode == 38: r[..., 1:4] = (dc - sc) & 255
        elif mode == 37: r[..., 1:4] = np.maximum(sc, dc)
        elif mode == 39: r[..., 1:4] = np.minimum(sc, dc)
        elif mode == 256:
            a = s[..., 0:1]; r[..., 0] = 255; r[..., 1:4] = (sc * a + dc * (255 - a) + 127) // 255
        keep = np.ones(dst.shape[:2], bool)
        if mode == 36: keep &= ~np.all(sc == back, axis=-1)
        if masked: keep &= region[top:bottom, left:right]
        dst[keep] = r[keep]
        out[top:bottom, left:right] = dst
        got = np.fromfile(d + '/out_%d%s' % (mode, 'm' if masked else ''), np.uint8).reshape(H, W, 4)
        if not np.array_equal(got, out.astype(np.uint8)):
            print('mode', mode, 'masked', masked, 'differs at', np.argwhere(got != out.astype(np.uint8))[:3].tolist())
            bad += 1
sys.exit(1 if bad else 0)
)PY";
    std::ofstream(dir.Path("ref.py")) << script;
    EXPECT_TRUE(mtbtest::Run("/usr/bin/python3 '" + dir.Path("ref.py") + "' '" + dir.Path("") + "'"));
    DisposeRgn(mask);
    DisposeGWorld(src);
    DisposeGWorld(base);
}


// A picture that differs from pixel to pixel, drawn into `g`.
void Pattern(GWorldPtr g) {
    auto w = mtb::qd::Find(g);
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x)
            w->Put(x, y, 0xFF000000u | uint32_t(x * 23 % 256) << 16 | uint32_t(y * 41 % 256) << 8 | uint32_t((x * y) % 256), false);
}

// What UpdateGWorld returns and how it keeps the picture, case by case.
TEST(GWorlds, UpdateFlagsSayWhatChanged) {
    struct Case {
        const char* name;
        int depth;
        Rect bounds;
        GWorldFlags flags, result;
    };
    const Rect same{0, 0, 10, 16};
    const Case cases[] = {
        {"nothing", 32, same, stretchPix, 0},
        {"depth", 16, same, 0, reallocPix | newDepth | newRowBytes},
        {"depth, dithered", 8, same, ditherPix, reallocPix | newDepth | newRowBytes | ditherPix},
        {"depth 24 ignores dither", 24, same, ditherPix, reallocPix | newDepth | newRowBytes},
        {"taller, clipped", 32, Rect{0, 0, 14, 16}, clipPix, reallocPix | clipPix},
        {"wider, stretched", 32, Rect{0, 0, 20, 32}, stretchPix, reallocPix | newRowBytes | stretchPix},
        {"moved, neither", 32, Rect{2, 3, 12, 19}, 0, reallocPix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GWorldPtr g = Make(32, 16, 10);
        Pattern(g);
        const auto before = *mtb::qd::Find(g);
        GWorldPtr h = g;
        ASSERT_EQ(UpdateGWorld(&h, int16_t(c.depth), &c.bounds, nullptr, 0, c.flags), c.result);
        EXPECT_EQ(h, g) << "the same world";
        auto w = mtb::qd::Find(g);
        EXPECT_EQ(w->depth, c.depth);
        EXPECT_EQ(GetPixDepth(GetGWorldPixMap(g)), c.depth);
        Rect b{};
        GetPixBounds(GetGWorldPixMap(g), &b);
        EXPECT_EQ(b.bottom - b.top, c.bounds.bottom - c.bounds.top);
        // The reference: the old pixel each new one should hold, converted as Put converts.
        GWorldPtr ref = 0;
        ASSERT_EQ(NewGWorld(&ref, int16_t(c.depth), &c.bounds, nullptr, 0, 0), 0);
        auto r = mtb::qd::Find(ref);
        const bool dither = (c.result & ditherPix) != 0;
        for (int y = 0; y < r->height; ++y)
            for (int x = 0; x < r->width; ++x) {
                int sx = x, sy = y;
                if (c.flags & stretchPix) sx = int((x + 0.5) * 16 / r->width), sy = int((y + 0.5) * 10 / r->height);
                const bool newBounds = c.bounds.bottom != 10 || c.bounds.right != 16 || c.bounds.left || c.bounds.top;
                if (newBounds && !(c.flags & (stretchPix | clipPix))) continue;  // left white
                if (sx >= 16 || sy >= 10) continue;
                r->Put(x, y, before.Get(sx, sy), dither);
            }
        for (int y = 0; y < r->height; ++y)
            for (int x = 0; x < r->width; ++x) ASSERT_EQ(w->Get(x, y), r->Get(x, y)) << x << "," << y;
        DisposeGWorld(ref);
        DisposeGWorld(g);
    }
    // Refused: an unknown depth or empty bounds leave the world as it was.
    GWorldPtr g = Make(32, 4, 4);
    const Rect four{0, 0, 4, 4}, empty{0, 0, 0, 4};
    EXPECT_EQ(UpdateGWorld(&g, 12, &four, nullptr, 0, 0), GWorldFlags(gwFlagErr));
    EXPECT_EQ(UpdateGWorld(&g, 8, &empty, nullptr, 0, 0), GWorldFlags(gwFlagErr));
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(g)), 32);
    GWorldPtr none = 0;
    EXPECT_EQ(UpdateGWorld(&none, 8, &four, nullptr, 0, 0), GWorldFlags(gwFlagErr));
    DisposeGWorld(g);
}

namespace gdi = platform::gdi;

// GDI drawing on a port's DC reaches the port; QuickDraw drawing done
// between GDI calls stays; the DC keeps working after UpdateGWorld.
TEST(GWorlds, PortDcDrawsIntoThePort) {
    EXPECT_EQ(GetPortHDC(0), 0u);
    for (int depth : {32, 16, 8}) {
        SCOPED_TRACE(depth);
        GWorldPtr g = Make(depth, 20, 10), saved = 0;
        const gdi::HDC dc = GetPortHDC(g);
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(GetPortHDC(g), dc) << "one DC a port";
        ASSERT_TRUE(gdi::FillRectColor(dc, 2, 3, 8, 6, 0x0000FF));  // red, 0x00BBGGRR
        // QuickDraw draws green next to it; then GDI sets one blue pixel.
        GetGWorld(&saved, nullptr);
        SetGWorld(g, 0);
        const RGBColor green{0, 0xFFFF, 0};
        RGBForeColor(&green);
        const Rect r{0, 10, 2, 14};
        PaintRect(&r);
        SetGWorld(saved, 0);
        gdi::SetPixel(dc, 15, 5, 0xFF0000);
        auto w = mtb::qd::Find(g);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                uint32_t want = 0xFFFFFFFF;
                if (x >= 2 && x < 8 && y >= 3 && y < 6) want = 0xFFFF0000;
                if (x >= 10 && x < 14 && y < 2) want = 0xFF00FF00;
                if (x == 15 && y == 5) want = 0xFF0000FF;
                ASSERT_EQ(w->Get(x, y), want) << x << "," << y;
            }
        // GDI reads what QuickDraw drew (the mirror is refreshed by GetPortHDC).
        EXPECT_EQ(GetPortHDC(g), dc);
        EXPECT_EQ(gdi::GetPixel(dc, 11, 1), 0x00FF00u);
        // Bigger: the same DC reaches the new pixels.
        const Rect bigger{0, 0, 12, 30};
        ASSERT_FALSE(UpdateGWorld(&g, 0, &bigger, nullptr, 0, clipPix) & gwFlagErr);
        ASSERT_TRUE(gdi::FillRectColor(dc, 25, 11, 26, 12, 0x000000));
        EXPECT_EQ(mtb::qd::Find(g)->Get(25, 11), 0xFF000000u);
        EXPECT_EQ(mtb::qd::Find(g)->Get(3, 4), 0xFFFF0000u);
        w.reset();
        DisposeGWorld(g);
        EXPECT_FALSE(gdi::DeleteDC(dc)) << "the DC went with the port";
    }
}

// A bitmap blitted onto the port's DC lands in the port the right way up.
TEST(GWorlds, PortDcTakesABlit) {
    GWorldPtr g = Make(32, 9, 7);
    const gdi::HDC dc = GetPortHDC(g);
    gdi::BITMAPINFO info{};
    info.bmiHeader = {40, 9, -7, 1, 32, gdi::BI_RGB, 0, 0, 0, 0, 0};  // top-down
    void* bits = nullptr;
    const gdi::HBITMAP src = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(src, 0u);
    auto* p = static_cast<uint8_t*>(bits);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            uint8_t* q = p + (size_t(y) * 9 + x) * 4;
            q[0] = uint8_t(x * 20), q[1] = uint8_t(y * 30), q[2] = uint8_t(100 + x + y), q[3] = 0;
        }
    const gdi::HDC from = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(from, src);
    ASSERT_TRUE(gdi::BitBlt(dc, 0, 0, 9, 7, from, 0, 0, gdi::SRCCOPY));
    auto w = mtb::qd::Find(g);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(w->Get(x, y), 0xFF000000u | uint32_t(100 + x + y) << 16 | uint32_t(y * 30) << 8 | uint32_t(x * 20))
                << x << "," << y;
    gdi::DeleteDC(from);
    gdi::DeleteObject(src);
    DisposeGWorld(g);
}

}  // namespace
