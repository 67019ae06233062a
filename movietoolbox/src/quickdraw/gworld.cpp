// Graphics worlds: pixel buffers with their pixel maps (real Memory
// Manager handles a caller can dereference), the current port, colours.
#include "quickdraw/gworld.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "codecs/pixel_formats.h"
#include "codecs/qt_palettes.h"
#include "platform/gdi/dc.h"
#include "platform/handles/handles.h"

namespace mtb::qd {
namespace {

namespace handles = platform::handles;

QDErr g_lastError = 0;
::GWorldPtr g_port = 0;
std::map<const PixMap*, ::GWorldPtr>& MapsByPointer() {
    static std::map<const PixMap*, ::GWorldPtr> maps;
    return maps;
}

const std::vector<uint32_t>& Palette(int depth) {
    static const std::vector<uint32_t> p1 = DefaultPalette(1), p2 = DefaultPalette(2), p4 = DefaultPalette(4),
                                       p8 = DefaultPalette(8);
    return depth == 1 ? p1 : depth == 2 ? p2 : depth == 4 ? p4 : p8;
}

// 4x4 ordered dither thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t NearestIndex(int depth, uint8_t r, uint8_t g, uint8_t b) {
    if (depth == 8) return NearestIndex8(r, g, b);
    const auto& p = Palette(depth);
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < p.size(); ++i) {
        const long dr = long(p[i] >> 16 & 255) - r, dg = long(p[i] >> 8 & 255) - g, db = long(p[i] & 255) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) bestD = d, best = int(i);
    }
    return uint8_t(best);
}

void FillPixMap(GWorld& w) {
    PixMap& pm = **w.pixMap;
    std::memset(&pm, 0, sizeof pm);
    pm.baseAddr = w.pixels.data();
    pm.rowBytes = int16_t(0x8000 | (w.rowBytes & 0x3FFF));
    pm.bounds = w.bounds;
    pm.hRes = pm.vRes = 72 << 16;
    pm.pixelType = w.depth >= 16 ? 16 : 0;
    pm.pixelSize = int16_t(w.depth);
    pm.cmpCount = w.depth >= 16 ? 3 : 1;
    pm.cmpSize = int16_t(w.depth == 16 ? 5 : w.depth >= 24 ? 8 : w.depth);
    pm.pixelFormat = OSType(w.depth);
}

bool Allocate(GWorld& w, int depth, const Rect& bounds) {
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return false;
    w.depth = depth;
    w.bounds = bounds;
    w.width = width;
    w.height = height;
    w.rowBytes = RowBytesFor(width, depth);
    w.pixels.assign(size_t(w.rowBytes) * size_t(height), 0);
    // A fresh world is white, as QuickDraw erases a new port: every byte
    // set at 24 and 32 bits, 0x7FFF at 16, index 0 below.
    if (depth >= 24) {
        std::memset(w.pixels.data(), 0xFF, w.pixels.size());
    } else if (depth == 16) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) w.Row(y)[2 * x] = 0x7F, w.Row(y)[2 * x + 1] = 0xFF;
    }
    return true;
}

}  // namespace

GWorld::~GWorld() {
    if (mirrorDC) platform::gdi::DeleteDC(mirrorDC);
    if (mirrorBitmap) platform::gdi::DeleteObject(mirrorBitmap);
    if (pixMap) {
        MapsByPointer().erase(*pixMap);
        DisposeHandle(reinterpret_cast<Handle>(pixMap));
    }
}

bool ValidDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

int32_t RowBytesFor(int width, int depth) { return int32_t((int64_t(width) * depth + 31) / 32 * 4); }

uint8_t NearestIndex8(uint8_t r, uint8_t g, uint8_t b) {
    static const std::vector<uint8_t> table = [] {
        const auto& p = Palette(8);
        std::vector<uint8_t> t(32768);
        for (int i = 0; i < 32768; ++i) {
            const long r5 = Widen5(uint32_t(i >> 10)), g5 = Widen5(uint32_t(i >> 5 & 31)), b5 = Widen5(uint32_t(i & 31));
            long bestD = -1;
            int best = 0;
            for (size_t k = 0; k < p.size(); ++k) {
                const long dr = long(p[k] >> 16 & 255) - r5, dg = long(p[k] >> 8 & 255) - g5, db = long(p[k] & 255) - b5;
                const long d = dr * dr + dg * dg + db * db;
                if (bestD < 0 || d < bestD) bestD = d, best = int(k);
            }
            t[size_t(i)] = uint8_t(best);
        }
        return t;
    }();
    return table[size_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))];
}

uint32_t GWorld::Get(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (depth) {
    case 32: return uint32_t(row[4 * x]) << 24 | uint32_t(row[4 * x + 1]) << 16 | uint32_t(row[4 * x + 2]) << 8 | row[4 * x + 3];
    case 24: return 0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
    case 16: {
        const uint32_t v = uint32_t(row[2 * x] << 8 | row[2 * x + 1]);
        return 0xFF000000u | uint32_t(Widen5(v >> 10 & 31)) << 16 | uint32_t(Widen5(v >> 5 & 31)) << 8 | Widen5(v & 31);
    }
    default: {
        const int perByte = 8 / depth;
        const unsigned index = unsigned(row[x / perByte] >> (8 - depth * (x % perByte + 1))) & ((1u << depth) - 1);
        const auto& p = Palette(depth);
        return 0xFF000000u | (index < p.size() ? p[index] : 0);
    }
    }
}

void GWorld::Put(int x, int y, uint32_t argb, bool dither) {
    uint8_t* row = Row(y);
    uint8_t a = uint8_t(argb >> 24), r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb);
    switch (depth) {
    case 32: row[4 * x] = a, row[4 * x + 1] = r, row[4 * x + 2] = g, row[4 * x + 3] = b; return;
    case 24: row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b; return;
    case 16: {
        if (dither) {
            const int t = kBayer[y & 3][x & 3] / 2;  // 0..7, below one 5-bit step
            r = uint8_t(std::min(255, r + t)), g = uint8_t(std::min(255, g + t)), b = uint8_t(std::min(255, b + t));
        }
        const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        row[2 * x] = uint8_t(v >> 8), row[2 * x + 1] = uint8_t(v);
        return;
    }
    default: {
        unsigned index;
        if (depth == 1) {
            const int luma = (r * 299 + g * 587 + b * 114) / 1000;
            const int threshold = dither ? kBayer[y & 3][x & 3] * 16 + 8 : 128;
            index = luma < threshold ? 1 : 0;
        } else {
            if (dither) {
                const int t = (kBayer[y & 3][x & 3] - 8) * 3;  // about half of the 8-bit cube's step
                r = uint8_t(std::clamp(r + t, 0, 255)), g = uint8_t(std::clamp(g + t, 0, 255)),
                b = uint8_t(std::clamp(b + t, 0, 255));
            }
            index = NearestIndex(depth, r, g, b);
        }
        const int perByte = 8 / depth;
        const int shift = 8 - depth * (x % perByte + 1);
        uint8_t& byte = row[x / perByte];
        byte = uint8_t((byte & ~(((1u << depth) - 1) << shift)) | (index << shift));
    }
    }
}

uint8_t IndexFor(int depth, uint8_t r, uint8_t g, uint8_t b) {
    if (depth == 1) return (r * 299 + g * 587 + b * 114) / 1000 < 128 ? 1 : 0;
    return NearestIndex(depth, r, g, b);
}

namespace {
namespace gdi = platform::gdi;

// Mirror rows are bottom-up: row y of the port is stored row height-1-y.
uint8_t* MirrorPixel(GWorld& w, int x, int y) {
    return w.mirrorBits + size_t(w.height - 1 - y) * gdi::DibStride(w.width, 32) + 4 * size_t(x);
}
uint32_t MirrorRgb(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
}  // namespace

void MergeMirror(GWorld& w) {
    if (!w.mirrorBits || w.mirrorSeen.size() != size_t(w.width) * size_t(w.height)) return;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            uint32_t& seen = w.mirrorSeen[size_t(y) * size_t(w.width) + size_t(x)];
            const uint32_t now = MirrorRgb(MirrorPixel(w, x, y));
            if (now == seen) continue;
            w.Put(x, y, 0xFF000000u | now, false);
            seen = now;
        }
}

bool RefreshMirror(GWorld& w) {
    // A new size: a new section in the same DC, so the caller's DC stays good.
    uint32_t stale = 0;
    if (w.mirrorBitmap) {
        gdi::DIBSECTION ds{};
        if (gdi::GetObjectA(w.mirrorBitmap, sizeof ds, &ds) != int(sizeof ds) || ds.dsBm.bmWidth != w.width ||
            ds.dsBm.bmHeight != w.height)
            stale = w.mirrorBitmap, w.mirrorBitmap = 0, w.mirrorBits = nullptr;
    }
    if (!w.mirrorBitmap) {
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w.width;
        info.bmiHeader.biHeight = w.height;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = gdi::BI_RGB;
        void* bits = nullptr;
        w.mirrorBitmap = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits, 0, 0);
        if (!w.mirrorBitmap || !bits) {
            if (stale) gdi::DeleteObject(stale);
            w.mirrorSeen.clear();
            return w.mirrorBitmap = 0, false;
        }
        w.mirrorBits = static_cast<uint8_t*>(bits);
        if (!w.mirrorDC) w.mirrorDC = gdi::CreateCompatibleDC(0);
        if (w.mirrorDC) gdi::SelectObject(w.mirrorDC, w.mirrorBitmap);
        if (stale) gdi::DeleteObject(stale);
        if (!w.mirrorDC) return false;
    }
    w.mirrorSeen.resize(size_t(w.width) * size_t(w.height));
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const uint32_t p = w.Get(x, y) & 0xFFFFFF;
            uint8_t* d = MirrorPixel(w, x, y);
            d[0] = uint8_t(p), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p >> 16), d[3] = 0;
            w.mirrorSeen[size_t(y) * size_t(w.width) + size_t(x)] = p;
        }
    return true;
}

std::shared_ptr<GWorld> Find(::GWorldPtr world) {
    if (!world) return nullptr;
    auto w = handles::Find<GWorld>(world, handles::Kind::GWorld);
    // What GDI drew into the port's DC reaches the port before QuickDraw uses it.
    if (w && w->mirrorBits) MergeMirror(*w);
    return w;
}

std::shared_ptr<GWorld> FromBitMap(const BitMap* bits) {
    if (!bits) return nullptr;
    auto it = MapsByPointer().find(bits);
    return it == MapsByPointer().end() ? nullptr : Find(it->second);
}

std::shared_ptr<GWorld> Current() { return Find(g_port); }

void SetLastError(QDErr err) { g_lastError = err; }

}  // namespace mtb::qd

using namespace mtb::qd;

extern "C" {

QDErr NewGWorld(GWorldPtr* offscreen, int16_t depth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    if (!offscreen || !bounds) return SetLastError(mtb::paramErr), mtb::paramErr;
    *offscreen = 0;
    if (depth == 0) depth = 32;
    if (!ValidDepth(depth)) return SetLastError(cDepthErr), cDepthErr;
    auto w = std::make_shared<GWorld>();
    const int64_t bytes = int64_t(RowBytesFor(bounds->right - bounds->left, depth)) * (bounds->bottom - bounds->top);
    if (bounds->right <= bounds->left || bounds->bottom <= bounds->top) return SetLastError(mtb::paramErr), mtb::paramErr;
    if (bytes > (int64_t(1) << 31)) return SetLastError(mtb::memFullErr), mtb::memFullErr;
    w->pixMap = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (!w->pixMap || !Allocate(*w, depth, *bounds)) return SetLastError(mtb::memFullErr), mtb::memFullErr;
    FillPixMap(*w);
    w->handle = handles::Issue(handles::Kind::GWorld, w);
    if (!w->handle) return SetLastError(mtb::memFullErr), mtb::memFullErr;
    MapsByPointer()[*w->pixMap] = w->handle;
    *offscreen = w->handle;
    SetLastError(mtb::noErr);
    return mtb::noErr;
}

GWorldFlags UpdateGWorld(GWorldPtr* offscreen, int16_t depth, const Rect* bounds, CTabHandle, GDHandle,
                         GWorldFlags flags) {
    if (!offscreen || !bounds) return SetLastError(mtb::paramErr), gwFlagErr;
    auto w = Find(*offscreen);
    if (!w) return SetLastError(mtb::paramErr), gwFlagErr;
    if (depth == 0) depth = int16_t(w->depth);
    if (!ValidDepth(depth)) return SetLastError(cDepthErr), gwFlagErr;
    if (bounds->right <= bounds->left || bounds->bottom <= bounds->top) return SetLastError(mtb::paramErr), gwFlagErr;
    const bool newBounds = bounds->left != w->bounds.left || bounds->top != w->bounds.top ||
                           bounds->right != w->bounds.right || bounds->bottom != w->bounds.bottom;
    const bool deeper = depth != w->depth;
    SetLastError(mtb::noErr);
    if (!newBounds && !deeper) return 0;
    const int64_t bytes = int64_t(RowBytesFor(bounds->right - bounds->left, depth)) * (bounds->bottom - bounds->top);
    if (bytes > (int64_t(1) << 31)) return SetLastError(mtb::memFullErr), gwFlagErr;
    GWorld old;
    old.depth = w->depth, old.bounds = w->bounds, old.width = w->width, old.height = w->height,
    old.rowBytes = w->rowBytes, old.pixels = std::move(w->pixels);
    if (!Allocate(*w, depth, *bounds)) {
        w->pixels = std::move(old.pixels);
        return SetLastError(mtb::memFullErr), gwFlagErr;
    }
    GWorldFlags result = reallocPix;
    if (deeper) result |= newDepth;
    if (old.rowBytes != w->rowBytes) result |= newRowBytes;
    const bool dither = deeper && (flags & ditherPix) && depth < 24;
    if (dither) result |= ditherPix;
    if (!newBounds) {
        // A new depth alone: every pixel converted.
        for (int y = 0; y < w->height; ++y)
            for (int x = 0; x < w->width; ++x) w->Put(x, y, old.Get(x, y), dither);
    } else if (flags & stretchPix) {
        // The old picture scaled onto the new bounds, nearest pixel.
        result |= stretchPix;
        for (int y = 0; y < w->height; ++y) {
            const int sy = int((int64_t(y) * old.height * 2 + old.height) / (int64_t(w->height) * 2));
            for (int x = 0; x < w->width; ++x) {
                const int sx = int((int64_t(x) * old.width * 2 + old.width) / (int64_t(w->width) * 2));
                w->Put(x, y, old.Get(sx, sy), dither);
            }
        }
    } else if (flags & clipPix) {
        // Kept where the old and new bounds meet (local coordinates).
        result |= clipPix;
        const int top = std::max(old.bounds.top, bounds->top), bottom = std::min(old.bounds.bottom, bounds->bottom);
        const int left = std::max(old.bounds.left, bounds->left), right = std::min(old.bounds.right, bounds->right);
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h)
                w->Put(h - bounds->left, v - bounds->top, old.Get(h - old.bounds.left, v - old.bounds.top), dither);
    }
    MapsByPointer().erase(*w->pixMap);
    FillPixMap(*w);
    MapsByPointer()[*w->pixMap] = w->handle;
    if (w->mirrorBitmap) RefreshMirror(*w);
    return result;
}

void DisposeGWorld(GWorldPtr offscreen) {
    if (!offscreen) return;
    if (offscreen == g_port) g_port = 0;
    handles::CloseObject(offscreen, handles::Kind::GWorld);
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port) *port = Find(g_port) ? g_port : 0;
    if (device) *device = 0;
}
void SetGWorld(CGrafPtr port, GDHandle) { g_port = port; }
void GetPort(GrafPtr* port) { GetGWorld(port, nullptr); }
void SetPort(GrafPtr port) { g_port = port; }

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen) {
    auto w = Find(offscreen);
    return w ? w->pixMap : nullptr;
}
PixMapHandle GetPortPixMap(CGrafPtr port) { return GetGWorldPixMap(port); }
Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    auto w = Find(port);
    if (bounds) *bounds = w ? w->bounds : Rect{0, 0, 0, 0};
    return bounds;
}
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    auto w = Find(port);
    return w ? *w->pixMap : nullptr;
}

namespace {
std::shared_ptr<GWorld> OfPixMap(PixMapHandle pm) {
    if (!pm || !mtb::IsLiveHandle(reinterpret_cast<Handle>(pm))) return nullptr;
    return FromBitMap(*pm);
}
}  // namespace

Boolean LockPixels(PixMapHandle pm) { return OfPixMap(pm) ? 1 : 0; }
void UnlockPixels(PixMapHandle) {}
uint8_t* GetPixBaseAddr(PixMapHandle pm) {
    auto w = OfPixMap(pm);
    return w ? w->pixels.data() : nullptr;
}
int32_t GetPixRowBytes(PixMapHandle pm) {
    auto w = OfPixMap(pm);
    return w ? w->rowBytes : 0;
}
int16_t GetPixDepth(PixMapHandle pm) {
    auto w = OfPixMap(pm);
    return w ? int16_t(w->depth) : 0;
}
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    auto w = OfPixMap(pm);
    if (bounds) *bounds = w ? w->bounds : Rect{0, 0, 0, 0};
    return bounds;
}
QDErr QDError(void) { return g_lastError; }

uint32_t GetPortHDC(CGrafPtr port) {
    auto w = Find(port);
    if (!w || !RefreshMirror(*w)) return 0;
    return w->mirrorDC;
}

void RGBForeColor(const RGBColor* c) {
    if (auto w = Current(); w && c) w->fore = *c;
}
void RGBBackColor(const RGBColor* c) {
    if (auto w = Current(); w && c) w->back = *c;
}
void GetForeColor(RGBColor* c) {
    auto w = Current();
    if (c) *c = w ? w->fore : RGBColor{0, 0, 0};
}
void GetBackColor(RGBColor* c) {
    auto w = Current();
    if (c) *c = w ? w->back : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
void OpColor(const RGBColor* c) {
    if (auto w = Current(); w && c) w->op = *c;
}

namespace {
uint32_t ArgbOf(const RGBColor& c) {
    return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}
void FillRect(const Rect* r, bool fore) {
    auto w = Current();
    if (!w || !r) return;
    const uint32_t argb = ArgbOf(fore ? w->fore : w->back);
    const int top = std::max<int>(r->top, w->bounds.top), bottom = std::min<int>(r->bottom, w->bounds.bottom);
    const int left = std::max<int>(r->left, w->bounds.left), right = std::min<int>(r->right, w->bounds.right);
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h) w->Put(h - w->bounds.left, v - w->bounds.top, argb, false);
}
}  // namespace

void PaintRect(const Rect* r) { FillRect(r, true); }
void EraseRect(const Rect* r) { FillRect(r, false); }

}  // extern "C"
