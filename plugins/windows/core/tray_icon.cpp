// Tray notifications, events and icon construction over the platform's
// shell and gdi calls.
#include "core/tray_icon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"

namespace windows {
namespace {

namespace sh = platform::shell;
namespace gdi = platform::gdi;

constexpr uint32_t kFlags = sh::NIF_MESSAGE | sh::NIF_INFO;

template <class Char, class Text>
void CopyText(Char* field, size_t limit, const std::optional<Text>& text) {
    if (!text) return;
    const size_t n = std::min(limit, text->size());
    std::copy(text->begin(), text->begin() + n, field);
    field[n] = 0;
}

uint32_t BalloonIconFlags(int32_t mode) {
    switch (mode) {
        case 0: return sh::NIIF_ERROR;
        case 1: return sh::NIIF_INFO;
        case 2: return sh::NIIF_WARNING;
        default: return sh::NIIF_NONE;
    }
}

template <class Record, class Text>
void Fill(Record& r, uint32_t action, const TrayFields& f, const std::optional<Text>& tip,
          const std::optional<Text>& text, const std::optional<Text>& title, uint32_t* iconCopy) {
    r.cbSize = sizeof(Record) - sizeof(r.hBalloonIcon);  // the generation with balloons and an item id
    r.hWnd = f.window;
    r.uID = static_cast<uint32_t>(f.id);
    r.uFlags = kFlags;
    r.uCallbackMessage = kTrayCallbackMessage;
    r.uTimeoutOrVersion = static_cast<uint32_t>(f.timeout);
    if (action == sh::NIM_DELETE) return;
    if (f.icon != 0) {
        *iconCopy = gdi::CopyIcon(f.icon);
        r.hIcon = *iconCopy;
        r.uFlags |= sh::NIF_ICON;
    }
    if (tip) {
        CopyText(r.szTip, 127, tip);
        r.uFlags |= sh::NIF_TIP;
    }
    CopyText(r.szInfo, 255, text);
    CopyText(r.szInfoTitle, 63, title);
    r.dwInfoFlags = BalloonIconFlags(f.balloonMode);
}

template <class Record, class Entry>
bool Call(Entry entry, uint32_t action, const TrayFields& f, const Record& filled, uint32_t shellMajor,
          bool* usingNewEvents) {
    const bool ok = entry(action, &filled) != 0;
    if (action == sh::NIM_ADD && shellMajor >= 5) {
        Record v{};
        v.cbSize = filled.cbSize;
        v.hWnd = f.window;
        v.uID = static_cast<uint32_t>(f.id);
        v.uTimeoutOrVersion = sh::NOTIFYICON_VERSION;
        *usingNewEvents = entry(sh::NIM_SETVERSION, &v) != 0;
    }
    return ok;
}

}  // namespace

ShellEntries LoadShellEntries(const ShellLookup& lookup) {
    ShellEntries e;
    e.notifyA = reinterpret_cast<decltype(e.notifyA)>(lookup("SHELL32", "Shell_NotifyIconA"));
    e.notifyW = reinterpret_cast<decltype(e.notifyW)>(lookup("SHELL32", "Shell_NotifyIconW"));
    e.dllGetVersion = reinterpret_cast<decltype(e.dllGetVersion)>(lookup("SHELL32", "DllGetVersion"));
    e.extractIconW = reinterpret_cast<decltype(e.extractIconW)>(lookup("SHELL32", "ExtractIconW"));
    e.extractIconA = reinterpret_cast<decltype(e.extractIconA)>(lookup("SHELL32", "ExtractIconA"));
    return e;
}

uint32_t ShellMajorVersion(const ShellEntries& entries) {
    if (!entries.dllGetVersion) return 0;
    sh::DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    return entries.dllGetVersion(&info) == 0 ? info.dwMajorVersion : 0;
}

bool UsesWideEntry(const ShellEntries& entries) { return entries.notifyW != nullptr; }

bool TrayNotify(const ShellEntries& entries, uint32_t action, const TrayFields& f, uint32_t shellMajor,
                bool* usingNewEvents) {
    uint32_t copy = 0;
    bool ok = false;
    if (entries.notifyW) {
        sh::NOTIFYICONDATAW r{};
        Fill(r, action, f, f.tipW, f.textW, f.titleW, &copy);
        ok = Call(entries.notifyW, action, f, r, shellMajor, usingNewEvents);
    } else if (entries.notifyA) {
        sh::NOTIFYICONDATAA r{};
        Fill(r, action, f, f.tipA, f.textA, f.titleA, &copy);
        ok = Call(entries.notifyA, action, f, r, shellMajor, usingNewEvents);
    }
    // The shell keeps pixels, not the handle.
    if (copy) gdi::DestroyIcon(copy);
    return ok;
}

int TrayEventIndex(bool usingNewEvents, int64_t lParam) {
    const uint32_t code = usingNewEvents ? static_cast<uint32_t>(lParam & 0xFFFF) : 0xFFFFFFFFu;
    if (!usingNewEvents) {
        if (lParam >= 0x0200 && lParam <= 0x0209) return static_cast<int>(lParam - 0x0200);
        return -1;
    }
    if (code >= 0x0200 && code <= 0x0209) return static_cast<int>(code - 0x0200);
    switch (code) {
        case sh::NIN_POPUPOPEN: return 10;
        case sh::NIN_SELECT: return 11;
        case sh::NIN_KEYSELECT: return 12;
        case sh::NIN_BALLOONSHOW: return 13;
        case sh::NIN_BALLOONHIDE: return 14;
        case sh::NIN_BALLOONTIMEOUT: return 15;
        case sh::NIN_BALLOONUSERCLICK: return 16;
        case 0x007B: return 17;
        default: return -1;
    }
}

void SplitMessagePos(uint32_t pos, int32_t* x, int32_t* y) {
    *x = static_cast<int16_t>(pos & 0xFFFF);
    *y = static_cast<int16_t>(pos >> 16);
}

uint32_t IconFromPixels(const PixelView& icon, const PixelView& mask) {
    if (!icon.bits || !mask.bits || icon.width != mask.width || icon.height != mask.height || mask.width <= 0 ||
        mask.height <= 0)
        return 0;
    const int32_t w = mask.width, h = mask.height;
    std::vector<uint32_t> buffer(static_cast<size_t>(w) * h, 0);
    for (int32_t r = 0; r < h; ++r) {
        const uint32_t* ip = icon.row(r);
        const uint32_t* mp = mask.row(r);
        for (int32_t c = 0; c < w; ++c)
            buffer[static_cast<size_t>(r) * w + c] = (ip[c] & 0x00FFFFFF) | (((mp[c] >> 16) & 0xFF) << 24);
    }
    const gdi::HBITMAP colour = gdi::CreateBitmap(w, h, 1, 32, buffer.data());
    const gdi::HBITMAP mono = gdi::CreateBitmap(w, h, 1, 1, nullptr);
    uint32_t result = 0;
    if (colour && mono) {
        const gdi::HDC from = gdi::CreateCompatibleDC(0), to = gdi::CreateCompatibleDC(0);
        const gdi::HGDIOBJ oldFrom = gdi::SelectObject(from, icon.bitmap);
        const gdi::HGDIOBJ oldTo = gdi::SelectObject(to, mono);
        gdi::StretchBlt(to, 0, 0, w, h, from, 0, 0, w, h, gdi::SRCCOPY);
        if (oldFrom) gdi::SelectObject(from, oldFrom);
        if (oldTo) gdi::SelectObject(to, oldTo);
        gdi::DeleteDC(from);
        gdi::DeleteDC(to);
        gdi::ICONINFO info{1, 0, 0, mono, colour};
        const uint32_t made = gdi::CreateIconIndirect(&info);
        if (made > 1000) result = made;
        else if (made) gdi::DestroyIcon(made);
    }
    if (colour) gdi::DeleteObject(colour);
    if (mono) gdi::DeleteObject(mono);
    return result;
}

uint32_t IconFromFile(const ShellEntries& entries, const std::u16string* pathW, const std::string* pathA,
                      int32_t index) {
    uint32_t icon = 0;
    if (entries.extractIconW && pathW) {
        const uint32_t h = entries.extractIconW(0, pathW->c_str(), index);
        if (h > 1000) icon = h;
    }
    if (!icon && entries.extractIconA && pathA) {
        const uint32_t h = entries.extractIconA(0, pathA->c_str(), index);
        if (h > 1000) icon = h;
    }
    return icon;
}

}  // namespace windows
