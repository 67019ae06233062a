// Renders the model in painter's order. Windows without a surface show as a
// light grey face; windows without a region get a one-pixel frame.
#include "platform/shell/desktop_picture.h"

#include <algorithm>

#include "platform/desktop/desktop.h"
#include "platform/gdi/dib.h"
#include "platform/shell/notify_icon.h"

namespace platform::shell {
namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

constexpr uint32_t kBackground = 0x3A6EA5, kFace = 0xF0F0F0, kFrame = 0x404040, kTaskbar = 0xC0C0C0,
                   kTaskbarEdge = 0xFFFFFF, kTray = 0xB0B0B0, kBalloon = 0xFFFFE1;

struct Canvas {
    DesktopPicture& p;
    void put(int32_t x, int32_t y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[static_cast<size_t>(y) * p.width + x] = c;
    }
    uint32_t get(int32_t x, int32_t y) const { return p.pixels[static_cast<size_t>(y) * p.width + x]; }
    void fill(gdi::RECT r, uint32_t c) {
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, p.height); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, p.width); ++x) put(x, y, c);
    }
    void frame(gdi::RECT r, uint32_t c) {
        for (int32_t x = r.left; x < r.right; ++x) put(x, r.top, c), put(x, r.bottom - 1, c);
        for (int32_t y = r.top; y < r.bottom; ++y) put(r.left, y, c), put(r.right - 1, y, c);
    }
    // Straight alpha over what is there.
    void blend(int32_t x, int32_t y, uint32_t argb) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        const uint32_t a = argb >> 24;
        if (a == 0) return;
        const uint32_t under = get(x, y);
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t s = (argb >> shift) & 0xFF, d = (under >> shift) & 0xFF;
            out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
        }
        put(x, y, out);
    }
};

// The window's surface pixel at window coordinates, if it has one.
struct Surface {
    gdi::DIBSECTION ds{};
    bool ok = false;
    explicit Surface(uint32_t bitmap) {
        ok = bitmap && gdi::GetObjectA(bitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds) &&
             ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmBits;
    }
    bool pixel(int32_t x, int32_t y, uint32_t* out) const {
        if (!ok || x < 0 || y < 0 || x >= ds.dsBm.bmWidth || y >= ds.dsBm.bmHeight) return false;
        const int32_t row = ds.dsBmih.biHeight < 0 ? y : ds.dsBm.bmHeight - 1 - y;
        *out = static_cast<const uint32_t*>(ds.dsBm.bmBits)[static_cast<size_t>(row) * ds.dsBm.bmWidthBytes / 4 + x] &
               0xFFFFFF;
        return true;
    }
};

void DrawWindow(Canvas& c, const desktop::WindowInfo& w) {
    const Surface surface(w.surface);
    auto paint = [&](int32_t x, int32_t y) {
        uint32_t px;
        c.put(w.rect.left + x, w.rect.top + y, surface.pixel(x, y, &px) ? px : kFace);
    };
    if (w.hasRegion) {
        for (const gdi::RECT& r : w.region)
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, w.rect.bottom - w.rect.top); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, w.rect.right - w.rect.left); ++x) paint(x, y);
        return;
    }
    for (int32_t y = 0; y < w.rect.bottom - w.rect.top; ++y)
        for (int32_t x = 0; x < w.rect.right - w.rect.left; ++x) paint(x, y);
    c.frame(w.rect, kFrame);
}

void DrawBalloon(Canvas& c, const TrayIconInfo& icon, const gdi::RECT& bar) {
    // Above a bottom taskbar, below a top one, beside side ones; kept on screen.
    const int32_t w = 220, h = 64;
    int32_t x = (icon.rect.left + icon.rect.right) / 2 - w + 24, y = bar.top - h - 10;
    if (bar.top == 0 && bar.bottom < c.p.height) y = bar.bottom + 10;
    if (bar.top == 0 && bar.bottom == c.p.height) y = icon.rect.top - h / 2;
    if (bar.left > 0) x = bar.left - w - 10;
    if (bar.left == 0 && bar.right < c.p.width) x = bar.right + 10;
    x = std::clamp(x, 0, std::max(0, c.p.width - w));
    y = std::clamp(y, 0, std::max(0, c.p.height - h));
    const gdi::RECT box{x, y, x + w, y + h};
    c.fill(box, kBalloon);
    c.frame(box, 0x000000);
    // The balloon's icon: information blue, warning yellow, error red.
    const uint32_t kind = icon.balloon.infoFlags & 3;
    if (kind != NIIF_NONE) {
        const uint32_t colour = kind == NIIF_INFO ? 0x2060D0 : kind == NIIF_WARNING ? 0xE0C000 : 0xD02020;
        for (int32_t dy = -7; dy <= 7; ++dy)
            for (int32_t dx = -7; dx <= 7; ++dx)
                if (dx * dx + dy * dy <= 49) c.put(x + 14 + dx, y + 14 + dy, colour);
    }
    // Lines standing for the title (dark, bold) and the text (grey).
    const int32_t titleLen = std::min<int32_t>(static_cast<int32_t>(icon.balloon.title.size()) * 6, w - 40);
    c.fill(gdi::RECT{x + 28, y + 10, x + 28 + titleLen, y + 17}, 0x000000);
    const int32_t textLen = static_cast<int32_t>(icon.balloon.text.size()) * 5;
    for (int32_t line = 0; line < 4 && line * (w - 40) < textLen; ++line) {
        const int32_t len = std::min(textLen - line * (w - 40), w - 40);
        c.fill(gdi::RECT{x + 28, y + 26 + line * 9, x + 28 + len, y + 30 + line * 9}, 0x606060);
    }
    // The tail towards the icon.
    const int32_t tipX = std::clamp((icon.rect.left + icon.rect.right) / 2, x + 8, x + w - 8);
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t k = -(10 - i) / 2; k <= (10 - i) / 2; ++k)
            if (box.bottom <= icon.rect.top) c.put(tipX + k, box.bottom + i, kBalloon);
}

}  // namespace

DesktopPicture RenderDesktop() {
    DesktopPicture p;
    const desktop::POINT size = desktop::ScreenSize();
    p.width = size.x;
    p.height = size.y;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, kBackground);
    Canvas c{p};
    for (const desktop::WindowInfo& w : desktop::Windows())
        if (w.visible && w.topLevel && !w.messageOnly) DrawWindow(c, w);
    const gdi::RECT bar = desktop::TaskbarRect();
    const desktop::Taskbar t = desktop::TaskbarState();
    if (!t.autoHide) {
        c.fill(bar, kTaskbar);
        const bool vertical = t.edge == desktop::ABE_LEFT || t.edge == desktop::ABE_RIGHT;
        if (t.edge == desktop::ABE_BOTTOM) c.fill(gdi::RECT{bar.left, bar.top, bar.right, bar.top + 1}, kTaskbarEdge);
        // The clock's place at the far end.
        const gdi::RECT clock = vertical ? gdi::RECT{bar.left + 2, bar.bottom - 58, bar.right - 2, bar.bottom - 2}
                                         : gdi::RECT{bar.right - 58, bar.top + 3, bar.right - 2, bar.bottom - 3};
        c.fill(clock, kTray);
        const auto icons = TrayIcons();
        for (const TrayIconInfo& i : icons) {
            if (i.hidden || !i.hasIcon) continue;
            // Drawn at the small-icon size whatever size the icon has.
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x) {
                    const int32_t sx = x * i.icon.width / 16, sy = y * i.icon.height / 16;
                    c.blend(i.rect.left + x, i.rect.top + y, i.icon.pixels[static_cast<size_t>(sy) * i.icon.width + sx]);
                }
        }
        for (const TrayIconInfo& i : icons)
            if (i.hasBalloon && i.balloon.shown) DrawBalloon(c, i, bar);
    }
    return p;
}

}  // namespace platform::shell
