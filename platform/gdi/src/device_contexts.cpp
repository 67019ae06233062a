// Memory DCs and raster operations. Pixels are read and written through a
// view of the selected DIB section (1, 24 or 32 bits), top-down whatever the
// stored order; a ternary raster operation is applied bit by bit to the
// pattern, source and destination values.
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/handles/handles.h"

namespace platform::gdi {
namespace {

namespace h = platform::handles;

struct DC {
    std::mutex lock;
    HBITMAP bitmap = 0;
    HBITMAP stock = 0;  // the 1 × 1 monochrome bitmap a new DC holds
    COLORREF background = 0xFFFFFF;
    COLORREF text = 0;
    COLORREF brush = 0xFFFFFF;
    int stretchMode = BLACKONWHITE;
    bool display = false;
};

std::shared_ptr<DC> Get(HDC dc) { return h::Find<DC>(dc, h::Kind::DeviceContext); }

struct View {
    DIBSECTION ds{};
    RGBQUAD colors[2]{};
    bool ok = false;
    explicit View(HBITMAP b) {
        ok = b && GetObjectA(b, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits &&
             (ds.dsBm.bmBitsPixel == 1 || ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32);
        if (ok && ds.dsBm.bmBitsPixel == 1) GetDIBSectionColorTable(b, 0, 2, colors);
    }
    int32_t w() const { return ds.dsBm.bmWidth; }
    int32_t h() const { return ds.dsBm.bmHeight; }
    bool mono() const { return ds.dsBm.bmBitsPixel == 1; }
    uint8_t* row(int32_t y) const {
        const int32_t stored = ds.dsBmih.biHeight < 0 ? y : h() - 1 - y;
        return static_cast<uint8_t*>(ds.dsBm.bmBits) + static_cast<size_t>(stored) * ds.dsBm.bmWidthBytes;
    }
    // 0x00RRGGBB for colour bitmaps (the top byte of 32-bit pixels kept
    // apart); 0 or 1 for monochrome ones.
    uint32_t read(int32_t x, int32_t y) const {
        uint8_t* r = row(y);
        switch (ds.dsBm.bmBitsPixel) {
            case 32: {
                uint32_t v;
                std::memcpy(&v, r + 4 * x, 4);
                return v;
            }
            case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
            default: return (r[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    void write(int32_t x, int32_t y, uint32_t v) const {
        uint8_t* r = row(y);
        switch (ds.dsBm.bmBitsPixel) {
            case 32: std::memcpy(r + 4 * x, &v, 4); break;
            case 24:
                r[3 * x] = v & 0xFF;
                r[3 * x + 1] = (v >> 8) & 0xFF;
                r[3 * x + 2] = (v >> 16) & 0xFF;
                break;
            default:
                if (v & 1) r[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                else r[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
        }
    }
};

uint32_t RgbOfColorref(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
COLORREF ColorrefOfRgb(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

// Bitwise ternary operation: bit i of the code says the result for
// pattern/source/destination bits (p << 2 | s << 1 | d).
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
        case 0xCC: return s;
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFFFF;
        case 0xEE: return s | d;
        case 0x88: return s & d;
        case 0x66: return s ^ d;
        case 0x33: return ~s;
        case 0xF0: return p;
        case 0x55: return ~d;
        default: break;
    }
    uint32_t out = 0;
    for (int m = 0; m < 8; ++m) {
        if (!((code >> m) & 1)) continue;
        out |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
    }
    return out;
}

bool UsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

HBITMAP CreateBitmapOneByOneMono() {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, -1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    return CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, 0, 0);
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_shared<DC>();
    dc->stock = CreateBitmapOneByOneMono();
    dc->bitmap = dc->stock;
    return h::Issue(h::Kind::DeviceContext, std::move(dc));
}

HDC CreateDCA(const char* driver, const char* device, const char*, const void*) {
    const std::string name = device ? device : (driver ? driver : "");
    if (name != "DISPLAY" && name != "\\\\.\\DISPLAY1" && (!driver || std::string(driver) != "DISPLAY")) return 0;
    auto dc = std::make_shared<DC>();
    dc->display = true;
    return h::Issue(h::Kind::DeviceContext, std::move(dc));
}

bool DeleteDC(HDC dc) {
    auto d = h::Close<DC>(dc, h::Kind::DeviceContext);
    if (!d) return false;
    if (d->stock) DeleteObject(d->stock);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto d = Get(dc);
    if (!d || !View(object).ok) return 0;
    std::lock_guard<std::mutex> g(d->lock);
    const HBITMAP previous = d->bitmap;
    d->bitmap = object;
    return previous;
}

HBITMAP CurrentBitmap(HDC dc) {
    auto d = Get(dc);
    if (!d) return 0;
    std::lock_guard<std::mutex> g(d->lock);
    return d->bitmap;
}

#define RB_DC_SETTER(Name, field)                  \
    COLORREF Name(HDC dc, COLORREF colour) {       \
        auto d = Get(dc);                          \
        if (!d) return 0xFFFFFFFF;                 \
        std::lock_guard<std::mutex> g(d->lock);    \
        const COLORREF previous = d->field;        \
        d->field = colour & 0xFFFFFF;              \
        return previous;                           \
    }
RB_DC_SETTER(SetBkColor, background)
RB_DC_SETTER(SetTextColor, text)
RB_DC_SETTER(SetDCBrushColor, brush)
#undef RB_DC_SETTER

int SetStretchBltMode(HDC dc, int mode) {
    auto d = Get(dc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    std::lock_guard<std::mutex> g(d->lock);
    const int previous = d->stretchMode;
    d->stretchMode = mode;
    return previous;
}

bool IsDisplayDC(HDC dc) {
    auto d = Get(dc);
    return d && d->display;
}

bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop) {
    auto dd = Get(dest);
    if (!dd || w == 0 || h == 0) return false;
    const uint8_t code = static_cast<uint8_t>(rop >> 16);
    const bool needsSource = UsesSource(code);
    auto sd = needsSource ? Get(src) : nullptr;
    if (needsSource && (!sd || sw == 0 || sh == 0)) return false;
    if (dd->display) return true;  // the display shows nothing of it
    const View out(dd->bitmap);
    const View in(sd ? sd->bitmap : 0);
    if (!out.ok || (needsSource && (sd->display || !in.ok))) return false;
    // Mirroring: a negative extent on either side flips that axis.
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (w < 0) x += w + 1, w = -w;
    if (h < 0) y += h + 1, h = -h;
    if (sw < 0) sx += sw + 1, sw = -sw;
    if (sh < 0) sy += sh + 1, sh = -sh;
    const uint32_t pattern = out.mono() ? ((dd->brush & 0xFFFFFF) == 0xFFFFFF ? 1u : 0u) : RgbOfColorref(dd->brush);
    const uint32_t srcBack = sd ? RgbOfColorref(sd->background) : 0;
    const uint32_t dstText = RgbOfColorref(dd->text), dstBack = RgbOfColorref(dd->background);
    const uint32_t mask = out.mono() ? 1u : 0xFFFFFFFFu;
    for (int32_t j = 0; j < h; ++j) {
        const int32_t ty = y + j;
        if (ty < 0 || ty >= out.h()) continue;
        const int32_t rowIndex = flipY ? h - 1 - j : j;
        const int32_t fy = needsSource ? sy + static_cast<int32_t>(static_cast<int64_t>(rowIndex) * sh / h) : 0;
        if (needsSource && (fy < 0 || fy >= in.h())) continue;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t tx = x + i;
            if (tx < 0 || tx >= out.w()) continue;
            uint32_t s = 0;
            if (needsSource) {
                const int32_t colIndex = flipX ? w - 1 - i : i;
                const int32_t fx = sx + static_cast<int32_t>(static_cast<int64_t>(colIndex) * sw / w);
                if (fx < 0 || fx >= in.w()) continue;
                s = in.read(fx, fy);
                if (in.mono() && !out.mono()) s = s ? dstBack : dstText;
                else if (!in.mono() && out.mono()) s = (s & 0xFFFFFF) == srcBack ? 1u : 0u;
            }
            const uint32_t d = out.read(tx, ty);
            out.write(tx, ty, Rop3(code, pattern, s, d) & mask);
        }
    }
    return true;
}

bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop) {
    return StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop);
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
    auto d = Get(dc);
    if (!d) return 0xFFFFFFFF;
    const View v(d->bitmap);
    if (!v.ok || x < 0 || y < 0 || x >= v.w() || y >= v.h()) return 0xFFFFFFFF;
    const uint32_t p = v.read(x, y);
    if (v.mono()) {
        const RGBQUAD& c = v.colors[p & 1];
        return c.rgbRed | (c.rgbGreen << 8) | (c.rgbBlue << 16);
    }
    return ColorrefOfRgb(p & 0xFFFFFF);
}

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour) {
    auto d = Get(dc);
    if (!d) return 0xFFFFFFFF;
    const View v(d->bitmap);
    if (!v.ok || x < 0 || y < 0 || x >= v.w() || y >= v.h()) return 0xFFFFFFFF;
    // Opaque pixels keep the top byte 0, the GDI convention.
    v.write(x, y, v.mono() ? ((colour & 0xFFFFFF) == 0xFFFFFF ? 1u : 0u) : RgbOfColorref(colour));
    return colour & 0xFFFFFF;
}

bool FillRectColor(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
    auto d = Get(dc);
    if (!d) return false;
    const View v(d->bitmap);
    if (!v.ok) return d->display;
    const uint32_t value = v.mono() ? ((colour & 0xFFFFFF) == 0xFFFFFF ? 1u : 0u) : RgbOfColorref(colour);
    for (int32_t y = std::max(top, 0); y < std::min(bottom, v.h()); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, v.w()); ++x) v.write(x, y, value);
    return true;
}

}  // namespace platform::gdi
