// Host pictures on DIBs: every depth in every storage (DIB section or packed
// DIB, bottom-up or top-down) keeps pixels where they are displayed, hands
// plug-ins the description each entry promises, and reads back its files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_folderitem.h"
#include "builtin_picture.h"
#include "internal.h"
#include "picture_codecs.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/handles/handles.h"
#include "platform/memory/global_memory.h"
#include "rbhost/runtime.h"

namespace {

using rbhost::Value;
namespace gdi = platform::gdi;
namespace mem = platform::memory;

struct Storage {
    bool topDown, packed;
    const char* name;
};
const Storage kStorages[] = {
    {false, false, "section bottom-up"}, {true, false, "section top-down"},
    {false, true, "packed bottom-up"},   {true, true, "packed top-down"},
};
const int32_t kDepths[] = {32, 24, 16, 8, 1};

template <typename Fn>
Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(rbhost::ResolveHostEntry(name));
}

// Colours that differ from pixel to pixel; 8 and 1 bits get colours their
// colour tables hold exactly.
uint32_t Distinct(int32_t x, int32_t y, int32_t depth) {
    static const uint32_t kPure[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    if (depth == 1) return (x * 7 + y * 3) % 2 ? 0xFFFFFF : 0;
    if (depth == 8) return kPure[(x * 3 + y * 5) % 8];
    return uint32_t(x * 0x010203 + y * 0x0A0B0C + 0x123456) & 0xFFFFFF;
}

// 16-bit pixels keep the top five bits of each channel, widened back.
uint32_t Kept(uint32_t c, int32_t depth) {
    if (depth != 16) return c;
    uint32_t r = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t v = (c >> shift & 0xFF) >> 3;
        r |= ((v * 255 + 15) / 31) << shift;
    }
    return r;
}

class Pictures : public ::testing::TestWithParam<Storage> {
protected:
    void SetUp() override {
        rbhost::Options options;
        options.topDownPictures = GetParam().topDown;
        options.packedPictures = GetParam().packed;
        rt_ = std::make_unique<rbhost::Runtime>(options);
    }
    Value NewPic(int32_t w, int32_t h, int32_t d) {
        return rt_->newObject("Picture", {Value::Integer(w), Value::Integer(h), Value::Integer(d)});
    }
    uint32_t Pixel(const Value& p, int32_t x, int32_t y) {
        return rt_->callMethod(p, "Pixel", {Value::Integer(x), Value::Integer(y)}).asColor();
    }
    void SetPixel(const Value& p, int32_t x, int32_t y, uint32_t c) {
        std::vector<Value> args{Value::Integer(x), Value::Integer(y)};
        rt_->callSetter(p, "Pixel", args, Value::Color(c));
    }
    std::unique_ptr<rbhost::Runtime> rt_;
};

TEST_P(Pictures, PixelsRoundTripAtEveryDepthAndOddSize) {
    for (int32_t depth : kDepths)
        for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{13, 2}}) {
            Value p = NewPic(w, h, depth);
            EXPECT_EQ(Pixel(p, w - 1, h - 1), 0xFFFFFFu) << "new pictures are white";
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) SetPixel(p, x, y, Distinct(x, y, depth));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(Pixel(p, x, y), Kept(Distinct(x, y, depth), depth))
                        << depth << " bits " << w << "x" << h << " at " << x << "," << y;
        }
}

// What a plug-in sees: the description, the header and the displayed top row.
struct Seen {
    PictureDescription desc{};
    gdi::BITMAPINFOHEADER header{};
    const uint8_t* bits = nullptr;
};

TEST_P(Pictures, DescriptionsGiveTheStorageAtItsDepthAndStride) {
    auto lockKind = Entry<REALLockPictureDescriptionFn>("REALLockPictureDescription");
    auto lockAny = Entry<lockPictureDescriptionFn>("lockPictureDescription");
    auto unlock = Entry<unlockPictureDescriptionFn>("unlockPictureDescription");
    for (int32_t depth : kDepths) {
        Value p = NewPic(5, 3, depth);
        SetPixel(p, 0, 0, 0);  // top-left black
        HostPicture pic = p.object();
        PictureDescription desc{};
        const bool gotSection = lockKind(pic, &desc, 7);
        EXPECT_EQ(gotSection, !GetParam().packed);
        if (!gotSection) {
            ASSERT_TRUE(lockAny(pic, &desc));
        }
        EXPECT_EQ(desc.width, 5);
        EXPECT_EQ(desc.height, 3);
        EXPECT_EQ(desc.depth, depth);
        gdi::BITMAPINFOHEADER header{};
        const uint8_t* bits = nullptr;
        if (desc.kind == 7) {
            gdi::DIBSECTION ds{};
            ASSERT_EQ(gdi::GetObjectA(desc.handle, sizeof ds, &ds), int(sizeof ds));
            header = ds.dsBmih;
            bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        } else {
            auto* base = static_cast<const uint8_t*>(mem::GlobalLock(desc.handle));
            ASSERT_NE(base, nullptr);
            std::memcpy(&header, base, sizeof header);
            bits = base + 40 + gdi::DibColorCount(header) * 4;
            EXPECT_EQ(mem::GlobalSize(desc.handle), 40 + gdi::DibColorCount(header) * 4 + header.biSizeImage);
        }
        EXPECT_EQ(header.biBitCount, depth);
        EXPECT_EQ(header.biHeight, GetParam().topDown ? -3 : 3);
        EXPECT_EQ(header.biSizeImage / 3, gdi::DibStride(5, depth));
        const uint8_t* top = bits + (GetParam().topDown ? 0 : 2 * header.biSizeImage / 3);
        EXPECT_EQ(top[0] & (depth == 1 ? 0x80 : 0xFF), 0) << "black pixel at the displayed top-left";
        if (desc.kind != 7) mem::GlobalUnlock(desc.handle);
        auto* st = rbhost::BuiltinOf<rbhost::PictureState>(pic);
        EXPECT_EQ(st->descriptionLocks, 1);
        EXPECT_TRUE(lockAny(pic, &desc));
        EXPECT_EQ(st->descriptionLocks, 2);
        unlock(pic);
        unlock(pic);
        unlock(pic);  // one too many changes nothing
        EXPECT_EQ(st->descriptionLocks, 0);
    }
}

TEST_P(Pictures, NewPictureEntryAndItsRefusals) {
    auto make = Entry<newPictureFn>("newPicture");
    HostPicture p = make(7, 3, 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rbhost::BuiltinOf<rbhost::PictureState>(p)->depth, 24);
    rbhost::ReleaseObject(p);
    for (auto [w, h, d] : {std::tuple{0, 1, 32}, std::tuple{1, -1, 32}, std::tuple{1, 1, 4}, std::tuple{40000, 1, 32}})
        EXPECT_EQ(make(w, h, d), nullptr);
    auto lock = Entry<lockPictureDescriptionFn>("lockPictureDescription");
    PictureDescription desc{};
    EXPECT_FALSE(lock(nullptr, &desc));
}

TEST_P(Pictures, StorageIsFreedWithThePicture) {
    const auto kind = GetParam().packed ? platform::handles::Kind::GlobalMemory : platform::handles::Kind::Bitmap;
    const size_t before = platform::handles::OpenCount(kind);
    {
        Value p = NewPic(4, 4, 32);
        EXPECT_EQ(platform::handles::OpenCount(kind), before + 1);
    }
    EXPECT_EQ(platform::handles::OpenCount(kind), before);
}

TEST_P(Pictures, BuildPictureFromDibCopiesAndTakesTheBitmap) {
    auto build = Entry<REALBuildPictureFromDIBFn>("REALBuildPictureFromDIB");
    struct {
        gdi::BITMAPINFOHEADER h{40, 2, 2, 1, 8, 0, 0, 0, 0, 0, 0};
        gdi::RGBQUAD colors[256]{};
    } info;
    info.colors[1] = {0x30, 0x20, 0x10, 0};
    void* bits = nullptr;
    uint32_t bmp = gdi::CreateDIBSection(0, reinterpret_cast<const gdi::BITMAPINFO*>(&info), 0, &bits, 0, 0);
    static_cast<uint8_t*>(bits)[4] = 1;  // stored row 1 = the top row (bottom-up), column 0
    HostPicture p = build(bmp, true);
    ASSERT_NE(p, nullptr);
    Value pic = Value::Object(rbhost::Obj::Adopt(p));
    EXPECT_EQ(Pixel(pic, 0, 0), 0x002455u);  // 0x102030 in the 3-3-2 table of 8-bit pictures
    EXPECT_EQ(Pixel(pic, 0, 1), 0x000000u);
    EXPECT_FALSE(gdi::DeleteObject(bmp)) << "handed over";
    EXPECT_EQ(build(bmp, false), nullptr);
}

// A DIB in the picture's own layout (and, at 8 and 1 bits, its own colour
// table) is copied a row at a time: every depth, both row orders, a width
// that ends inside a byte and inside a row's padding.
TEST_P(Pictures, BuildPictureFromDibKeepsEveryPixelOfEveryDepth) {
    auto build = Entry<REALBuildPictureFromDIBFn>("REALBuildPictureFromDIB");
    const int32_t w = 13, h = 3;
    auto expand = [](uint32_t v, uint32_t max) { return (v * 255 + max / 2) / max; };
    for (int32_t depth : kDepths)
        for (bool topDown : {false, true}) {
            struct {
                gdi::BITMAPINFOHEADER h{};
                gdi::RGBQUAD colors[256]{};
            } info;
            info.h = {40, w, topDown ? -h : h, 1, uint16_t(depth), 0, 0, 0, 0, 0, 0};
            if (depth == 8)
                for (uint32_t i = 0; i < 256; ++i)
                    info.colors[i] = {uint8_t(expand(i & 3, 3)), uint8_t(expand(i >> 2 & 7, 7)),
                                      uint8_t(expand(i >> 5, 7)), 0};
            if (depth == 1) info.colors[1] = {0xFF, 0xFF, 0xFF, 0};
            void* bits = nullptr;
            uint32_t bmp = gdi::CreateDIBSection(0, reinterpret_cast<const gdi::BITMAPINFO*>(&info), 0, &bits, 0, 0);
            ASSERT_NE(bmp, 0u);
            const size_t stride = gdi::DibStride(w, depth);
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* row = static_cast<uint8_t*>(bits) + stride * size_t(topDown ? y : h - 1 - y);
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t c = Distinct(x, y, depth);
                    const uint8_t r = c >> 16, g = c >> 8, b = uint8_t(c);
                    switch (depth) {
                        case 32: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0x80; break;
                        case 24: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
                        case 16: {
                            const uint32_t v = 0x8000u | uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | (b >> 3);
                            row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
                            break;
                        }
                        case 8: row[x] = uint8_t((r ? 7 : 0) << 5 | (g ? 7 : 0) << 2 | (b ? 3 : 0)); break;
                        default:
                            if (c) row[x / 8] |= uint8_t(0x80 >> (x % 8));
                    }
                }
            }
            HostPicture p = build(bmp, true);
            ASSERT_NE(p, nullptr);
            Value pic = Value::Object(rbhost::Obj::Adopt(p));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(Pixel(pic, x, y), Kept(Distinct(x, y, depth), depth))
                        << depth << " bits, top-down " << topDown << " at " << x << "," << y;
        }
}

// drawPicturePrimitive: the picture scaled into a rectangle (top, left,
// bottom, right) of a DC, in every storage; transparent leaves white out.
TEST_P(Pictures, DrawPicturePrimitiveScalesIntoADc) {
    auto draw = Entry<drawPicturePrimitiveFn>("drawPicturePrimitive");
    ASSERT_NE(draw, nullptr);
    for (int32_t depth : kDepths) {
        SCOPED_TRACE(depth);
        Value pic = NewPic(4, 3, depth);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) SetPixel(pic, x, y, Distinct(x + 1, y, depth));
        SetPixel(pic, 0, 0, 0xFFFFFF);
        gdi::BITMAPINFO info{};
        info.bmiHeader = {40, 10, -8, 1, 32, gdi::BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const uint32_t bmp = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits, 0, 0);
        const gdi::HDC dc = gdi::CreateCompatibleDC(0);
        gdi::SelectObject(dc, bmp);
        gdi::FillRectColor(dc, 0, 0, 10, 8, 0x563412);
        auto colorref = [](uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
        const int32_t twice[4] = {1, 2, 7, 10};  // 8 x 6 at (2, 1)
        draw(dc, pic.object(), twice, 0);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && y >= 1 && y < 7;
                const uint32_t want = !inside ? 0x563412u : colorref(Pixel(pic, (x - 2) / 2, (y - 1) / 2));
                ASSERT_EQ(gdi::GetPixel(dc, x, y), want) << x << "," << y;
            }
        gdi::FillRectColor(dc, 0, 0, 10, 8, 0x563412);
        const int32_t same[4] = {0, 0, 3, 4};
        draw(dc, pic.object(), same, 1);
        EXPECT_EQ(gdi::GetPixel(dc, 0, 0), 0x563412u) << "white left out";
        EXPECT_EQ(gdi::GetPixel(dc, 1, 0), colorref(Pixel(pic, 1, 0)));
        draw(dc, nullptr, same, 0);  // nothing to draw
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bmp);
    }
}

std::string TempPath(const char* name) { return "/tmp/rb-picture-test-" + std::to_string(getpid()) + name; }

TEST_P(Pictures, FilesKeepPixels) {
    Value p = NewPic(5, 3, 32);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) SetPixel(p, x, y, Distinct(x, y, 32));
    struct Case {
        const char* format;
        int tolerance;
    };
    for (Case c : {Case{"png", 0}, Case{"bmp", 0}, Case{"jpeg", 60}}) {
        const std::string path = TempPath(c.format);
        Value f = Value::Object(rbhost::Obj::Adopt(rbhost::NewFolderItem(path)));
        rt_->callMethod(p, "Save", {f, Value::Text(c.format), Value::Integer(100)});
        std::vector<Value> openArgs{f};
        Value q = rt_->callShared("Picture", "Open", openArgs);
        ASSERT_FALSE(q.isNil()) << c.format;
        EXPECT_EQ(rt_->getProperty(q, "Width").asInteger(), 5);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const uint32_t a = Pixel(q, x, y), b = Distinct(x, y, 32);
                for (int s : {0, 8, 16})
                    EXPECT_LE(std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)), c.tolerance) << c.format;
            }
        std::remove(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, Pictures, ::testing::ValuesIn(kStorages),
                         [](const auto& info) { return std::string(info.param.topDown ? "TopDown" : "BottomUp") +
                                                       (info.param.packed ? "Packed" : "Section"); });

}  // namespace
