// MsgBox on the desktop: a small modal window of the dialog class "#32770"
// with the message and an OK button. The call runs the host loop (timers,
// posted input) until OK is clicked, Return is pressed or the dialog is
// closed. Automation finds it through MessageBoxWindow and presses OK.
#include <algorithm>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "builtin_desktop.h"
#include "internal.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"
#include "rbhost/dialogs.h"
#include "rbhost/message_loop.h"

namespace rbhost {
namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

constexpr const char* kDialogClass = "#32770";
constexpr desktop::UINT kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr desktop::WPARAM kReturn = 0x0D;   // VK_RETURN
constexpr int32_t kWidthMin = 200, kHeight = 110, kButtonW = 80, kButtonH = 24;

struct Dialog {
    desktop::HWND hwnd = 0;
    std::string text;
    gdi::RECT ok{};
    bool done = false;
};
Dialog* gShown = nullptr;  // host thread only; one dialog at a time

// DejaVu Sans through FreeType when installed; else each character a bar.
class Glyphs {
public:
    Glyphs() {
        if (FT_Init_FreeType(&lib_)) return;
        if (FT_New_Face(lib_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face_)) face_ = nullptr;
        else FT_Set_Pixel_Sizes(face_, 0, 13);
    }
    ~Glyphs() {
        if (face_) FT_Done_Face(face_);
        if (lib_) FT_Done_FreeType(lib_);
    }
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    // The width of `text` and, with a DC, the text drawn with its baseline at y.
    int32_t Draw(gdi::HDC dc, int32_t x, int32_t y, const std::string& text) {
        int32_t pen = 0;
        for (unsigned char ch : text) {
            const unsigned code = ch < 0x80 ? ch : '?';  // the message's ASCII; others as '?'
            if (!face_ || FT_Load_Char(face_, code, FT_LOAD_RENDER)) {
                if (dc && code != ' ') gdi::FillRectColor(dc, x + pen, y - 8, x + pen + 5, y, 0x000000);
                pen += 7;
                continue;
            }
            const FT_GlyphSlot g = face_->glyph;
            if (dc)
                for (unsigned r = 0; r < g->bitmap.rows; ++r)
                    for (unsigned c = 0; c < g->bitmap.width; ++c) {
                        const uint8_t a = g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + c];
                        if (a < 96) continue;
                        gdi::SetPixel(dc, x + pen + g->bitmap_left + static_cast<int32_t>(c),
                                      y - g->bitmap_top + static_cast<int32_t>(r), 0x000000);
                    }
            pen += static_cast<int32_t>(g->advance.x >> 6);
        }
        return pen;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

desktop::LRESULT DialogProcedure(desktop::HWND hwnd, desktop::UINT msg, desktop::WPARAM w, desktop::LPARAM l) {
    Dialog* d = gShown && gShown->hwnd == hwnd ? gShown : nullptr;
    const int32_t x = static_cast<int16_t>(l & 0xFFFF), y = static_cast<int16_t>((l >> 16) & 0xFFFF);
    switch (msg) {
        case desktop::WM_LBUTTONUP:
            if (d && x >= d->ok.left && x < d->ok.right && y >= d->ok.top && y < d->ok.bottom) d->done = true;
            return 0;
        case kKeyDown:
            if (d && w == kReturn) d->done = true;
            return 0;
        case desktop::WM_CLOSE:
            if (d) d->done = true;
            return 0;
        default: return desktop::DefWindowProcA(hwnd, msg, w, l);
    }
}

bool ProgramHasWindow() {
    for (const auto& w : desktop::Windows())
        if (w.visible && w.topLevel && w.className == "RBWindow") return true;
    return false;
}

}  // namespace

bool ShowMessageBox(const std::string& text) {
    if (gShown || !ProgramHasWindow()) return false;  // no desktop to show it on
    static const bool registered = [] {
        desktop::WNDCLASSEXA wc{sizeof wc, 0, &DialogProcedure, 0, 0, 0, 0, 0, 0, nullptr, kDialogClass, 0};
        return desktop::RegisterClassExA(&wc) != 0;
    }();
    if (!registered) return false;
    Glyphs glyphs;
    const int32_t textW = glyphs.Draw(0, 0, 0, text);
    const int32_t width = std::max(kWidthMin, textW + 40);
    const gdi::RECT area = desktop::WorkArea();
    const int32_t left = area.left + std::max(0, (area.right - area.left - width) / 2);
    const int32_t top = area.top + std::max(0, (area.bottom - area.top - kHeight) / 2);
    Dialog d;
    d.text = text;
    d.ok = gdi::RECT{(width - kButtonW) / 2, kHeight - kButtonH - 14, (width + kButtonW) / 2, kHeight - 14};
    gShown = &d;
    d.hwnd = desktop::CreateWindowExA(0, kDialogClass, "Message", desktop::WS_VISIBLE | desktop::WS_CAPTION, left, top,
                                      width, kHeight, 0, 0, 0, nullptr);
    if (!d.hwnd) {
        gShown = nullptr;
        return false;
    }
    // The dialog's face: a light ground, the message, a framed OK button.
    const gdi::HBITMAP surface = gdi::CreateBitmap(width, kHeight, 1, 32, nullptr);
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(dc, surface);
    gdi::FillRectColor(dc, 0, 0, width, kHeight, 0xF0F0F0);
    glyphs.Draw(dc, 20, 36, text);
    gdi::FillRectColor(dc, d.ok.left, d.ok.top, d.ok.right, d.ok.bottom, 0x404040);
    gdi::FillRectColor(dc, d.ok.left + 1, d.ok.top + 1, d.ok.right - 1, d.ok.bottom - 1, 0xE0E0E0);
    const int32_t okW = glyphs.Draw(0, 0, 0, "OK");
    glyphs.Draw(dc, (d.ok.left + d.ok.right - okW) / 2, d.ok.bottom - 8, "OK");
    desktop::SetWindowSurface(d.hwnd, surface);
    // Gone however the wait ends (an exception from a Timer's Action included).
    struct Cleanup {
        Dialog& d;
        gdi::HDC dc;
        gdi::HBITMAP surface;
        ~Cleanup() {
            gShown = nullptr;
            if (desktop::IsWindow(d.hwnd)) {
                desktop::SetWindowSurface(d.hwnd, 0);
                desktop::DestroyWindow(d.hwnd);
            }
            gdi::DeleteDC(dc);
            gdi::DeleteObject(surface);
        }
    } cleanup{d, dc, surface};
    // Modal: the loop runs (timers, posted input) until the dialog is answered.
    while (!d.done && desktop::IsWindow(d.hwnd)) RunHostEvents(50);
    return true;
}

uint32_t ShownMessageBox(std::string* text, int32_t* okX, int32_t* okY) {
    if (!gShown || !gShown->hwnd) return 0;
    if (text) *text = gShown->text;
    if (okX) *okX = (gShown->ok.left + gShown->ok.right) / 2;
    if (okY) *okY = (gShown->ok.top + gShown->ok.bottom) / 2;
    return gShown->hwnd;
}

}  // namespace rbhost
