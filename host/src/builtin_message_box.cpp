// MsgBox on the desktop: a small modal window of the dialog class "#32770"
// with the message and an OK button. The call runs the host loop (timers,
// posted input) until OK is clicked, Return is pressed or the dialog is
// closed. Automation finds it through MessageBoxWindow and presses OK.
// The movie engine's compression settings dialog is shown here too, the
// same way: a compressor list, the quality steps, OK and Cancel.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "builtin_desktop.h"
#include "internal.h"
#include "movietoolbox/standard_compression.h"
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
constexpr desktop::WPARAM kEscape = 0x1B;   // VK_ESCAPE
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

// The compression settings dialog: two lists (compressors, quality steps),
// the selected row of each marked, and OK and Cancel.
struct Quality {
    uint32_t value;
    const char* name;
};
constexpr Quality kQualities[] = {{0x000, "Least"}, {0x100, "Low"}, {0x200, "Normal"},
                                  {0x300, "High"},  {0x3FF, "Best"}, {0x400, "Lossless"}};
constexpr int32_t kQualityCount = 6;
constexpr int32_t kSettingsW = 320, kSettingsH = 228, kRowH = 20, kListTop = 48;
constexpr int32_t kCompressorX = 16, kQualityX = 176, kListW = 128;

struct SettingsDialog {
    desktop::HWND hwnd = 0;
    std::vector<SCCompressorChoice> compressors;
    int32_t compressor = 0, quality = 2;
    gdi::RECT ok{}, cancel{};
    gdi::HDC dc = 0;
    bool done = false, accepted = false;
};
SettingsDialog* gSettings = nullptr;  // host thread only

gdi::RECT Row(int32_t x, int32_t i) { return {x, kListTop + i * kRowH, x + kListW, kListTop + (i + 1) * kRowH}; }
gdi::RECT CompressorRow(int32_t i) { return Row(kCompressorX, i); }
gdi::RECT QualityRow(int32_t i) { return Row(kQualityX, i); }
bool Inside(const gdi::RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void DrawButton(gdi::HDC dc, Glyphs& glyphs, const gdi::RECT& r, const char* label) {
    gdi::FillRectColor(dc, r.left, r.top, r.right, r.bottom, 0x404040);
    gdi::FillRectColor(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 0xE0E0E0);
    const int32_t w = glyphs.Draw(0, 0, 0, label);
    glyphs.Draw(dc, (r.left + r.right - w) / 2, r.bottom - 8, label);
}

void DrawList(gdi::HDC dc, Glyphs& glyphs, int32_t x, const char* title, const std::vector<const char*>& rows,
              int32_t selected) {
    glyphs.Draw(dc, x, kListTop - 8, title);
    const int32_t bottom = kListTop + static_cast<int32_t>(rows.size()) * kRowH;
    gdi::FillRectColor(dc, x - 1, kListTop - 1, x + kListW + 1, bottom + 1, 0x808080);
    gdi::FillRectColor(dc, x, kListTop, x + kListW, bottom, 0xFFFFFF);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t top = kListTop + static_cast<int32_t>(i) * kRowH;
        if (static_cast<int32_t>(i) == selected) gdi::FillRectColor(dc, x, top, x + kListW, top + kRowH, 0xFFC999);  // light blue (0xBBGGRR)
        glyphs.Draw(dc, x + 6, top + 15, rows[i]);
    }
}

void DrawSettings(SettingsDialog& d) {
    Glyphs glyphs;
    gdi::FillRectColor(d.dc, 0, 0, kSettingsW, kSettingsH, 0xF0F0F0);
    std::vector<const char*> names;
    for (const auto& c : d.compressors) names.push_back(c.name ? c.name : "");
    DrawList(d.dc, glyphs, kCompressorX, "Compressor:", names, d.compressor);
    std::vector<const char*> steps;
    for (const auto& q : kQualities) steps.push_back(q.name);
    DrawList(d.dc, glyphs, kQualityX, "Quality:", steps, d.quality);
    DrawButton(d.dc, glyphs, d.ok, "OK");
    DrawButton(d.dc, glyphs, d.cancel, "Cancel");
}

desktop::LRESULT SettingsProcedure(SettingsDialog& d, desktop::UINT msg, desktop::WPARAM w, int32_t x, int32_t y) {
    switch (msg) {
        case desktop::WM_LBUTTONUP:
            for (int32_t i = 0; i < static_cast<int32_t>(d.compressors.size()); ++i)
                if (Inside(CompressorRow(i), x, y) && d.compressor != i) {
                    d.compressor = i;
                    DrawSettings(d);
                }
            for (int32_t i = 0; i < kQualityCount; ++i)
                if (Inside(QualityRow(i), x, y) && d.quality != i) {
                    d.quality = i;
                    DrawSettings(d);
                }
            if (Inside(d.ok, x, y)) d.done = d.accepted = true;
            if (Inside(d.cancel, x, y)) d.done = true;
            return 0;
        case kKeyDown:
            if (w == kReturn) d.done = d.accepted = true;
            if (w == kEscape) d.done = true;
            return 0;
        case desktop::WM_CLOSE: d.done = true; return 0;
        default: return 0;
    }
}

desktop::LRESULT DialogProcedure(desktop::HWND hwnd, desktop::UINT msg, desktop::WPARAM w, desktop::LPARAM l) {
    Dialog* d = gShown && gShown->hwnd == hwnd ? gShown : nullptr;
    const int32_t x = static_cast<int16_t>(l & 0xFFFF), y = static_cast<int16_t>((l >> 16) & 0xFFFF);
    if (gSettings && gSettings->hwnd == hwnd &&
        (msg == desktop::WM_LBUTTONUP || msg == kKeyDown || msg == desktop::WM_CLOSE))
        return SettingsProcedure(*gSettings, msg, w, x, y);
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

bool RegisterDialogClass() {
    static const bool registered = [] {
        desktop::WNDCLASSEXA wc{sizeof wc, 0, &DialogProcedure, 0, 0, 0, 0, 0, 0, nullptr, kDialogClass, 0};
        return desktop::RegisterClassExA(&wc) != 0;
    }();
    return registered;
}

// The engine's settings dialog on the desktop: cancelled at once without a
// window of the program's, else modal until OK, Cancel, Escape or close.
bool CompressionDialogHandler(const SCCompressorChoice* compressors, int count, SCSpatialSettings* settings) {
    if (gShown || gSettings || !compressors || count <= 0 || !settings || !ProgramHasWindow() ||
        !RegisterDialogClass())
        return false;
    SettingsDialog d;
    d.compressors.assign(compressors, compressors + count);
    for (int32_t i = 0; i < count; ++i)
        if (compressors[i].codecType == settings->codecType) d.compressor = i;
    // The step at or below the quality asked for.
    for (int32_t i = 0; i < kQualityCount; ++i)
        if (kQualities[i].value <= settings->spatialQuality) d.quality = i;
    d.ok = gdi::RECT{kSettingsW - 2 * 88 - 16, kSettingsH - 38, kSettingsW - 88 - 24, kSettingsH - 14};
    d.cancel = gdi::RECT{kSettingsW - 88 - 16, kSettingsH - 38, kSettingsW - 16, kSettingsH - 14};
    const gdi::RECT area = desktop::WorkArea();
    const int32_t left = area.left + std::max(0, (area.right - area.left - kSettingsW) / 2);
    const int32_t top = area.top + std::max(0, (area.bottom - area.top - kSettingsH) / 2);
    gSettings = &d;
    d.hwnd = desktop::CreateWindowExA(0, kDialogClass, "Compression Settings", desktop::WS_VISIBLE | desktop::WS_CAPTION,
                                      left, top, kSettingsW, kSettingsH, 0, 0, 0, nullptr);
    if (!d.hwnd) {
        gSettings = nullptr;
        return false;
    }
    const gdi::HBITMAP surface = gdi::CreateBitmap(kSettingsW, kSettingsH, 1, 32, nullptr);
    d.dc = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(d.dc, surface);
    DrawSettings(d);
    desktop::SetWindowSurface(d.hwnd, surface);
    struct Cleanup {
        SettingsDialog& d;
        gdi::HBITMAP surface;
        ~Cleanup() {
            gSettings = nullptr;
            if (desktop::IsWindow(d.hwnd)) {
                desktop::SetWindowSurface(d.hwnd, 0);
                desktop::DestroyWindow(d.hwnd);
            }
            gdi::DeleteDC(d.dc);
            gdi::DeleteObject(surface);
        }
    } cleanup{d, surface};
    // What a Timer raises meanwhile closes the dialog (cancelled) and takes
    // effect when the plug-in's call returns: it cannot unwind through the
    // engine and the plug-in.
    try {
        while (!d.done && desktop::IsWindow(d.hwnd)) RunHostEvents(50);
    } catch (const HostException& e) {
        Runtime::Impl& impl = Runtime::current().impl();
        if (!impl.pending) impl.pending = std::make_unique<HostException>(e);
        return false;
    }
    if (!d.accepted) return false;
    settings->codecType = d.compressors[static_cast<size_t>(d.compressor)].codecType;
    settings->spatialQuality = kQualities[d.quality].value;
    return true;
}

}  // namespace

void InstallCompressionDialog() { MTBSetCompressionDialogHandler(&CompressionDialogHandler); }

uint32_t ShownCompressionDialog(std::string* compressor, uint32_t* quality) {
    if (!gSettings || !gSettings->hwnd) return 0;
    const uint32_t code = gSettings->compressors[static_cast<size_t>(gSettings->compressor)].codecType;
    if (compressor) *compressor = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    if (quality) *quality = kQualities[gSettings->quality].value;
    return gSettings->hwnd;
}

bool CompressionDialogControl(CompressionControl kind, const std::string& control, int32_t* x, int32_t* y) {
    if (!gSettings || !gSettings->hwnd) return false;
    auto centre = [&](const gdi::RECT& r) {
        *x = (r.left + r.right) / 2;
        *y = (r.top + r.bottom) / 2;
        return true;
    };
    if (kind == CompressionControl::Button) {
        if (control == "OK") return centre(gSettings->ok);
        if (control == "Cancel") return centre(gSettings->cancel);
        return false;
    }
    const int32_t compressors = static_cast<int32_t>(gSettings->compressors.size());
    for (int32_t i = 0; kind == CompressionControl::Compressor && i < compressors; ++i) {
        const SCCompressorChoice& c = gSettings->compressors[static_cast<size_t>(i)];
        const uint32_t t = c.codecType;
        const std::string code{char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
        if (control == code || (c.name && control == c.name)) return centre(CompressorRow(i));
    }
    for (int32_t i = 0; kind == CompressionControl::Quality && i < kQualityCount; ++i)
        if (control == std::to_string(kQualities[i].value) || control == kQualities[i].name) return centre(QualityRow(i));
    return false;
}

bool ShowMessageBox(const std::string& text) {
    if (gShown || gSettings || !ProgramHasWindow()) return false;  // no desktop to show it on
    if (!RegisterDialogClass()) return false;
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
