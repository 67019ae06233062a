// Renders the model in painter's order. Windows without a surface show as a
// light grey face; windows without a region get a one-pixel frame.
#include "platform/shell/desktop_picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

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

// Text in DejaVu Sans through FreeType, when the fonts are installed; without
// them, text is shown as bars of its length.
class Text {
public:
    Text() {
        if (FT_Init_FreeType(&library_) != 0) return;
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        if (FT_New_Face(library_, (std::string(dir) + "DejaVuSans.ttf").c_str(), 0, &regular_) != 0) regular_ = nullptr;
        if (FT_New_Face(library_, (std::string(dir) + "DejaVuSans-Bold.ttf").c_str(), 0, &bold_) != 0) bold_ = nullptr;
    }
    ~Text() {
        if (regular_) FT_Done_Face(regular_);
        if (bold_) FT_Done_Face(bold_);
        if (library_) FT_Done_FreeType(library_);
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Draws up to `maxWidth` pixels of `text` with its baseline at y; returns the width used.
    int32_t draw(Canvas& c, int32_t x, int32_t y, const std::u16string& text, uint32_t colour, bool bold,
                 int32_t maxWidth) {
        FT_Face face = bold && bold_ ? bold_ : regular_;
        if (!face) {
            const int32_t len = std::min<int32_t>(static_cast<int32_t>(text.size()) * 6, maxWidth);
            c.fill(gdi::RECT{x, y - 6, x + len, y}, colour);
            return len;
        }
        FT_Set_Pixel_Sizes(face, 0, 11);
        int32_t pen = 0;
        for (char16_t ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            const int32_t advance = static_cast<int32_t>(g->advance.x >> 6);
            if (pen + advance > maxWidth) break;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const uint8_t a = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    if (a) c.blend(x + pen + g->bitmap_left + static_cast<int32_t>(col),
                                   y - g->bitmap_top + static_cast<int32_t>(row), (uint32_t(a) << 24) | colour);
                }
            pen += advance;
        }
        return pen;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
};

std::u16string Wide(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        uint32_t c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len > 1) {
            c &= 0xFF >> (len + 1);
            for (size_t k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
        }
        i += len;
        out.push_back(c < 0x10000 ? static_cast<char16_t>(c) : u'?');
    }
    return out;
}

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

// A caption above the window's rectangle (which is its content), with its
// title and the close box, as a captioned window without a region shows.
void DrawCaption(Canvas& c, Text& text, const desktop::WindowInfo& w) {
    constexpr int32_t kCaption = 23;
    const gdi::RECT bar{w.rect.left - 1, w.rect.top - kCaption, w.rect.right + 1, w.rect.top};
    c.fill(bar, 0x2058C8);
    c.fill(gdi::RECT{bar.left, bar.top, bar.right, bar.top + 1}, 0x4A7FE0);
    const gdi::RECT close{bar.right - 20, bar.top + 3, bar.right - 3, bar.bottom - 3};
    c.fill(close, 0xD04030);
    for (int32_t k = 4; k < 13; ++k) {
        c.put(close.left + k, close.top + k - 1, 0xFFFFFF);
        c.put(close.right - 1 - k, close.top + k - 1, 0xFFFFFF);
    }
    text.draw(c, bar.left + 6, bar.top + 16, Wide(w.title), 0xFFFFFF, true, bar.right - bar.left - 32);
}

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

void DrawBalloon(Canvas& c, Text& text, const TrayIconInfo& icon, const gdi::RECT& bar) {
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
    // The title in bold, the text below it over up to three lines.
    text.draw(c, x + 28, y + 18, icon.balloon.title, 0x000000, true, w - 36);
    std::u16string rest = icon.balloon.text;
    for (int32_t line = 0; line < 3 && !rest.empty(); ++line) {
        // Break at the last space that fits, by an estimate of the glyphs' width.
        size_t fit = std::min<size_t>(rest.size(), static_cast<size_t>((w - 36) / 6));
        if (fit < rest.size()) {
            const size_t space = rest.rfind(u' ', fit);
            if (space != std::u16string::npos && space > 0) fit = space;
        }
        text.draw(c, x + 28, y + 34 + line * 13, rest.substr(0, fit), 0x202020, false, w - 36);
        rest = rest.substr(std::min(rest.size(), fit + 1));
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
    Text text;
    for (const desktop::WindowInfo& w : desktop::Windows()) {
        if (!w.visible || !w.topLevel || w.messageOnly) continue;
        DrawWindow(c, w);
        if ((w.style & desktop::WS_CAPTION) == desktop::WS_CAPTION && !w.hasRegion) DrawCaption(c, text, w);
    }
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
            if (i.hasBalloon && i.balloon.shown) DrawBalloon(c, text, i, bar);
    }
    return p;
}

}  // namespace platform::shell
