// Automation: the test interface of the desktop model, as a module of shared
// methods (not part of the REALbasic language). It stands in for the user and
// the machine: screen and taskbar, the cursor, clicks and keys over tray
// icons, balloons, and what the desktop shows. Input is posted; its events
// arrive when the program lets the loop run (App.DoEvents, a Timer).
#include <fstream>
#include <string>
#include <vector>

#include "builtin_classes.h"
#include "builtin_desktop.h"
#include "builtin_folderitem.h"
#include "platform/desktop/desktop.h"
#include "platform/power/power.h"
#include "rbhost/dialogs.h"
#include "picture_codecs.h"
#include "platform/shell/desktop_picture.h"
#include "platform/shell/notify_icon.h"
#include "utf_convert.h"

namespace rbhost {
namespace {

namespace desktop = platform::desktop;
namespace sh = platform::shell;

Value Utf8Of(const std::u16string& s) {
    std::string out(Utf8BytesForUtf16(s.size() * 2) + 4, '\0');
    const ptrdiff_t n = Utf16LEToUtf8(std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * 2),
                                      reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return Value::Text(out);
}

// The tray icon at `index` (oldest first), or nothing.
bool IconAt(const Value& index, sh::TrayIconInfo* out) {
    const auto icons = sh::TrayIcons();
    const int64_t i = index.asInt64();
    if (i < 0 || static_cast<size_t>(i) >= icons.size()) return false;
    *out = icons[static_cast<size_t>(i)];
    return true;
}

const sh::TrayIconInfo* Shown(const std::vector<sh::TrayIconInfo>& icons) {
    for (const auto& i : icons)
        if (i.hasBalloon && i.balloon.shown) return &i;
    return nullptr;
}

using Args = std::vector<Value>;

// A click posted at the centre of a control of the compression dialog.
bool PressCompressionControl(CompressionControl kind, const std::string& control) {
    int32_t x = 0, y = 0;
    const uint32_t hwnd = ShownCompressionDialog(nullptr, nullptr);
    if (!hwnd || !CompressionDialogControl(kind, control, &x, &y)) return false;
    const desktop::LPARAM at = (static_cast<desktop::LPARAM>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
    return desktop::PostMessageA(hwnd, desktop::WM_LBUTTONDOWN, 1, at) &&
           desktop::PostMessageA(hwnd, desktop::WM_LBUTTONUP, 0, at);
}

}  // namespace

void RegisterAutomationModule(Runtime::Impl& impl) {
    // The movie engine's settings dialog appears on this desktop.
    InstallCompressionDialog();
    ClassInfo* cls = NewBuiltinClass(impl, "Automation", "Object");
    auto verb = [cls](const char* declaration, HostCode code) { AddSharedMethod(cls, declaration, std::move(code)); };
    verb("SetScreen(width as Integer, height as Integer) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(desktop::SetScreen(a[0].asInteger(), a[1].asInteger()));
    });
    verb("SetTaskbar(edge as Integer, thickness as Integer, autoHide as Boolean, alwaysOnTop as Boolean) as Boolean",
         [](const Value&, Args& a) {
             return Value::Boolean(desktop::SetTaskbar(desktop::Taskbar{static_cast<uint32_t>(a[0].asInteger()),
                                                                        a[1].asInteger(), a[2].asInt64() != 0,
                                                                        a[3].asInt64() != 0}));
         });
    verb("SetCursorPos(x as Integer, y as Integer)", [](const Value&, Args& a) {
        desktop::SetCursorPos(a[0].asInteger(), a[1].asInteger());
        return Value();
    });
    verb("CursorX() as Integer", [](const Value&, Args&) {
        desktop::POINT p{};
        desktop::GetCursorPos(&p);
        return Value::Integer(p.x);
    });
    verb("CursorY() as Integer", [](const Value&, Args&) {
        desktop::POINT p{};
        desktop::GetCursorPos(&p);
        return Value::Integer(p.y);
    });
    verb("TrayIconCount() as Integer",
         [](const Value&, Args&) { return Value::Integer(static_cast<int32_t>(sh::TrayIcons().size())); });
    verb("TrayIconWindow(index as Integer) as Integer", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        return Value::Integer(IconAt(a[0], &i) ? static_cast<int32_t>(i.hwnd) : 0);
    });
    verb("TrayIconID(index as Integer) as Integer", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        return Value::Integer(IconAt(a[0], &i) ? static_cast<int32_t>(i.id) : 0);
    });
    verb("TrayIconTip(index as Integer) as String", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        return IconAt(a[0], &i) ? Utf8Of(i.tip) : Value::Text("");
    });
    verb("TrayIconLeft(index as Integer) as Integer", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        return Value::Integer(IconAt(a[0], &i) ? i.rect.left : 0);
    });
    verb("TrayIconTop(index as Integer) as Integer", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        return Value::Integer(IconAt(a[0], &i) ? i.rect.top : 0);
    });
    verb("TrayIconPixel(index as Integer, x as Integer, y as Integer) as Integer", [](const Value&, Args& a) {
        sh::TrayIconInfo i;
        if (!IconAt(a[0], &i) || !i.hasIcon) return Value::Integer(0);
        const int32_t x = a[1].asInteger(), y = a[2].asInteger();
        if (x < 0 || y < 0 || x >= i.icon.width || y >= i.icon.height) return Value::Integer(0);
        return Value::Integer(static_cast<int32_t>(i.icon.pixels[static_cast<size_t>(y) * i.icon.width + x]));
    });
    verb("BalloonText() as String", [](const Value&, Args&) {
        const auto icons = sh::TrayIcons();
        const auto* i = Shown(icons);
        return i ? Utf8Of(i->balloon.text) : Value::Text("");
    });
    verb("BalloonTitle() as String", [](const Value&, Args&) {
        const auto icons = sh::TrayIcons();
        const auto* i = Shown(icons);
        return i ? Utf8Of(i->balloon.title) : Value::Text("");
    });
    verb("ClickTrayIcon(window as Integer, id as Integer, button as Integer, double as Boolean) as Boolean",
         [](const Value&, Args& a) {
             return Value::Boolean(sh::ClickTrayIcon(static_cast<uint32_t>(a[0].asInteger()),
                                                     static_cast<uint32_t>(a[1].asInteger()), a[2].asInteger(),
                                                     a[3].asInt64() != 0));
         });
    verb("HoverTrayIcon(window as Integer, id as Integer) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(sh::HoverTrayIcon(static_cast<uint32_t>(a[0].asInteger()), static_cast<uint32_t>(a[1].asInteger())));
    });
    verb("KeySelectTrayIcon(window as Integer, id as Integer) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(sh::KeySelectTrayIcon(static_cast<uint32_t>(a[0].asInteger()), static_cast<uint32_t>(a[1].asInteger())));
    });
    verb("ContextMenuKey(window as Integer, id as Integer) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(sh::ContextMenuKey(static_cast<uint32_t>(a[0].asInteger()), static_cast<uint32_t>(a[1].asInteger())));
    });
    verb("ClickBalloon() as Boolean", [](const Value&, Args&) { return Value::Boolean(sh::ClickBalloon()); });
    verb("CloseBalloon() as Boolean", [](const Value&, Args&) { return Value::Boolean(sh::CloseBalloon()); });
    verb("TimeOutBalloon() as Boolean", [](const Value&, Args&) { return Value::Boolean(sh::TimeOutBalloon()); });
    verb("ShutdownRequestCount() as Integer", [](const Value&, Args&) {
        return Value::Integer(static_cast<int32_t>(desktop::ShutdownRequests().size()));
    });
    verb("ShutdownRequestMode(index as Integer) as Integer", [](const Value&, Args& a) {
        const auto r = desktop::ShutdownRequests();
        const int64_t i = a[0].asInt64();
        return Value::Integer(i >= 0 && static_cast<size_t>(i) < r.size() ? static_cast<int32_t>(r[i].mode) : -1);
    });
    // Power: each verb sends its broadcasts at once and returns when every
    // window has answered.
    verb("RequestSuspend(promptUser as Boolean) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(platform::power::RequestSuspend(a[0].asInt64() != 0));
    });
    verb("RequestStandby(promptUser as Boolean) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(platform::power::RequestStandby(a[0].asInt64() != 0));
    });
    verb("Resume()", [](const Value&, Args&) {
        platform::power::Resume();
        return Value();
    });
    verb("ResumeCritical()", [](const Value&, Args&) {
        platform::power::ResumeCritical();
        return Value();
    });
    verb("BatteryLow()", [](const Value&, Args&) {
        platform::power::BatteryLow();
        return Value();
    });
    verb("PowerStatusChange()", [](const Value&, Args&) {
        platform::power::PowerStatusChange();
        return Value();
    });
    verb("OEMEvent(code as Integer)", [](const Value&, Args& a) {
        platform::power::OEMEvent(a[0].asInteger());
        return Value();
    });
    verb("SetModernPowerSequence(on as Boolean)", [](const Value&, Args& a) {
        platform::power::SetModernPowerSequence(a[0].asInt64() != 0);
        return Value();
    });
    verb("PowerBroadcast(wParam as Integer, lParam as Integer) as Integer", [](const Value&, Args& a) {
        // How many windows denied.
        int32_t denied = 0;
        for (const auto& answer : platform::power::PowerBroadcast(static_cast<uint32_t>(a[0].asInteger()), a[1].asInteger()))
            if (answer.result == platform::power::BROADCAST_QUERY_DENY) ++denied;
        return Value::Integer(denied);
    });
    verb("WindowRegion(window as Integer) as String", [](const Value&, Args& a) {
        // "none", or the region's rectangles as "left,top,right,bottom" lines.
        for (const auto& w : desktop::Windows()) {
            if (w.hwnd != static_cast<uint32_t>(a[0].asInteger())) continue;
            if (!w.hasRegion) return Value::Text("none");
            std::string out;
            for (const auto& r : w.region)
                out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom) + "\n";
            return Value::Text(out);
        }
        return Value::Text("");
    });
    verb("WindowIcon(window as Integer, big as Boolean) as Integer", [](const Value&, Args& a) {
        for (const auto& w : desktop::Windows())
            if (w.hwnd == static_cast<uint32_t>(a[0].asInteger()))
                return Value::Integer(static_cast<int32_t>(a[1].asInt64() ? w.bigIcon : w.smallIcon));
        return Value::Integer(0);
    });
    verb("Screenshot(f as FolderItem) as Boolean", [](const Value&, Args& a) {
        // A PNG of the whole desktop.
        auto* item = BuiltinOf<FolderItemState>(a[0].object());
        if (!item) return Value::Boolean(false);
        const platform::shell::DesktopPicture shot = platform::shell::RenderDesktop();
        codecs::Image image{shot.width, shot.height, shot.pixels};
        const std::vector<uint8_t> png = codecs::EncodePng(image);
        std::ofstream out(item->path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return Value::Boolean(!png.empty() && out.good());
    });
    verb("ClickWindow(window as Integer, x as Integer, y as Integer) as Boolean", [](const Value&, Args& a) {
        // A left click at window coordinates: the cursor moves there, then
        // button down and up are posted.
        const uint32_t hwnd = static_cast<uint32_t>(a[0].asInteger());
        platform::gdi::RECT r{};
        if (!desktop::GetWindowRect(hwnd, &r)) return Value::Boolean(false);
        const int32_t x = a[1].asInteger(), y = a[2].asInteger();
        desktop::SetCursorPos(r.left + x, r.top + y);
        const desktop::LPARAM at = (static_cast<desktop::LPARAM>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
        return Value::Boolean(desktop::PostMessageA(hwnd, desktop::WM_LBUTTONDOWN, 1, at) &&
                              desktop::PostMessageA(hwnd, desktop::WM_LBUTTONUP, 0, at));
    });
    verb("DragWindow(window as Integer, x1 as Integer, y1 as Integer, x2 as Integer, y2 as Integer, shift as Boolean) as Boolean",
         [](const Value&, Args& a) {
             // A press at x1, y1, a move with the button held to x2, y2 and the
             // release there (window coordinates), shift held throughout or not.
             const uint32_t hwnd = static_cast<uint32_t>(a[0].asInteger());
             platform::gdi::RECT r{};
             if (!desktop::GetWindowRect(hwnd, &r)) return Value::Boolean(false);
             const desktop::WPARAM keys = a[5].asInt64() ? 0x0004 : 0;  // MK_SHIFT
             auto at = [](int32_t x, int32_t y) {
                 return (static_cast<desktop::LPARAM>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
             };
             const int32_t x1 = a[1].asInteger(), y1 = a[2].asInteger(), x2 = a[3].asInteger(), y2 = a[4].asInteger();
             desktop::SetCursorPos(r.left + x2, r.top + y2);
             return Value::Boolean(desktop::PostMessageA(hwnd, desktop::WM_LBUTTONDOWN, 1 | keys, at(x1, y1)) &&
                                   desktop::PostMessageA(hwnd, desktop::WM_MOUSEMOVE, 1 | keys, at(x2, y2)) &&
                                   desktop::PostMessageA(hwnd, desktop::WM_LBUTTONUP, keys, at(x2, y2)));
         });
    verb("KeyWindow(window as Integer, virtualKey as Integer) as Boolean", [](const Value&, Args& a) {
        // A key press (WM_KEYDOWN with the virtual key code) posted to the window.
        return Value::Boolean(desktop::PostMessageA(static_cast<uint32_t>(a[0].asInteger()), 0x0100,
                                                    static_cast<desktop::WPARAM>(a[1].asInteger()), 1));
    });
    // The message box MsgBox shows (0 and "" when none), and a click on its OK button.
    verb("MessageBoxWindow() as Integer",
         [](const Value&, Args&) { return Value::Integer(static_cast<int32_t>(ShownMessageBox(nullptr, nullptr, nullptr))); });
    verb("MessageBoxText() as String", [](const Value&, Args&) {
        std::string text;
        ShownMessageBox(&text, nullptr, nullptr);
        return Value::Text(text);
    });
    verb("PressMessageBoxOK() as Boolean", [](const Value&, Args&) {
        int32_t x = 0, y = 0;
        const uint32_t hwnd = ShownMessageBox(nullptr, &x, &y);
        if (!hwnd) return Value::Boolean(false);
        const desktop::LPARAM at = (static_cast<desktop::LPARAM>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
        return Value::Boolean(desktop::PostMessageA(hwnd, desktop::WM_LBUTTONDOWN, 1, at) &&
                              desktop::PostMessageA(hwnd, desktop::WM_LBUTTONUP, 0, at));
    });
    // The compression settings dialog (0 when none), what it has selected,
    // and clicks on its rows and buttons; each answers false without it.
    verb("CompressionDialogWindow() as Integer", [](const Value&, Args&) {
        return Value::Integer(static_cast<int32_t>(ShownCompressionDialog(nullptr, nullptr)));
    });
    verb("CompressionDialogCompressor() as String", [](const Value&, Args&) {
        std::string code;
        ShownCompressionDialog(&code, nullptr);
        return Value::Text(code);
    });
    verb("CompressionDialogQuality() as Integer", [](const Value&, Args&) {
        uint32_t quality = 0;
        return Value::Integer(ShownCompressionDialog(nullptr, &quality) ? static_cast<int32_t>(quality) : -1);
    });
    verb("ChooseCompressor(name as String) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(PressCompressionControl(CompressionControl::Compressor, std::string(a[0].bytes())));
    });
    verb("ChooseCompressionQuality(quality as Integer) as Boolean", [](const Value&, Args& a) {
        return Value::Boolean(PressCompressionControl(CompressionControl::Quality, std::to_string(a[0].asInt64())));
    });
    verb("PressCompressionOK() as Boolean",
         [](const Value&, Args&) { return Value::Boolean(PressCompressionControl(CompressionControl::Button, "OK")); });
    verb("PressCompressionCancel() as Boolean",
         [](const Value&, Args&) { return Value::Boolean(PressCompressionControl(CompressionControl::Button, "Cancel")); });
    verb("WindowCount() as Integer", [](const Value&, Args&) {
        return Value::Integer(static_cast<int32_t>(desktop::Windows().size()));
    });
}

}  // namespace rbhost
