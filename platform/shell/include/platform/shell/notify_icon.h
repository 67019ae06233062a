// The notification area of the desktop model: Shell_NotifyIconA/W with every
// record generation, icons laid out at the taskbar's far end, notification
// versions 0, 3 and 4, balloons, DllGetVersion, and the automation verbs that
// stand in for the user (clicks, keys, hovering, balloon clicks).
//
// Notifications are posted to the icon's window with its callback message,
// so they arrive in the host's message dispatch with the cursor position of
// their posting (GetMessagePos). Host thread only, except the automation
// verbs, which only post.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/shell/com.h"

namespace platform::shell {

using gdi::HICON;

constexpr uint32_t NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2, NIM_SETFOCUS = 3, NIM_SETVERSION = 4;
constexpr uint32_t NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4, NIF_STATE = 8, NIF_INFO = 0x10;
constexpr uint32_t NIS_HIDDEN = 1;
constexpr uint32_t NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3;
constexpr uint32_t NOTIFYICON_VERSION = 3, NOTIFYICON_VERSION_4 = 4;
constexpr uint32_t NIN_SELECT = 0x0400, NIN_KEYSELECT = 0x0401, NIN_BALLOONSHOW = 0x0402,
                   NIN_BALLOONHIDE = 0x0403, NIN_BALLOONTIMEOUT = 0x0404, NIN_BALLOONUSERCLICK = 0x0405,
                   NIN_POPUPOPEN = 0x0406, NIN_POPUPCLOSE = 0x0407;

// The newest generations (the first field is the size the caller fills).
// Older callers pass shorter records: 152/936 (W) and 88/488 (A) bytes; the
// model reads no field beyond cbSize.
struct NOTIFYICONDATAW {
    uint32_t cbSize;
    HWND hWnd;
    uint32_t uID;
    uint32_t uFlags;
    uint32_t uCallbackMessage;
    HICON hIcon;
    char16_t szTip[128];
    uint32_t dwState;
    uint32_t dwStateMask;
    char16_t szInfo[256];
    uint32_t uTimeoutOrVersion;
    char16_t szInfoTitle[64];
    uint32_t dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};

struct NOTIFYICONDATAA {
    uint32_t cbSize;
    HWND hWnd;
    uint32_t uID;
    uint32_t uFlags;
    uint32_t uCallbackMessage;
    HICON hIcon;
    char szTip[128];
    uint32_t dwState;
    uint32_t dwStateMask;
    char szInfo[256];
    uint32_t uTimeoutOrVersion;
    char szInfoTitle[64];
    uint32_t dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
static_assert(sizeof(NOTIFYICONDATAW) == 956 && offsetof(NOTIFYICONDATAW, hBalloonIcon) == 952);
static_assert(sizeof(NOTIFYICONDATAA) == 508 && offsetof(NOTIFYICONDATAA, hBalloonIcon) == 504);

// TRUE (1) on success. The A form reads text in the ANSI code page (UTF-8),
// and bytes that are no UTF-8 as Windows Latin 1.
int32_t Shell_NotifyIconW(uint32_t action, const NOTIFYICONDATAW* data);
int32_t Shell_NotifyIconA(uint32_t action, const NOTIFYICONDATAA* data);

struct DLLVERSIONINFO {
    uint32_t cbSize;  // 20
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformID;  // 2: NT
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
// S_OK (0) with the shell's version; E_FAIL when the version is set to 0,
// E_INVALIDARG for a record of another size.
int32_t DllGetVersion(DLLVERSIONINFO* info);

// ExtractIconA/W: the icon at `index` of an .ico file or a PE file's icon
// groups; 1 when the file is neither, 0 when the index has none; index -1
// gives the count.
HICON ExtractIconW(uint32_t instance, const char16_t* path, int32_t index);
HICON ExtractIconA(uint32_t instance, const char* path, int32_t index);

// --- the model and its automation ---

struct BalloonInfo {
    bool shown = false;
    std::u16string title;
    std::u16string text;
    uint32_t infoFlags = 0;
    uint32_t timeoutMs = 0;  // as honoured: 10 000 to 30 000
};

struct TrayIconInfo {
    HWND hwnd = 0;
    uint32_t id = 0;
    uint32_t callback = 0;  // 0: no NIF_MESSAGE yet
    uint32_t version = 0;
    std::u16string tip;
    bool hasIcon = false;
    gdi::IconImage icon;
    bool hidden = false;
    bool focus = false;
    gdi::RECT rect{};  // screen coordinates, 16 × 16
    bool hasBalloon = false;
    BalloonInfo balloon;
};

// Icons in the order they were added (the oldest rightmost on the taskbar).
std::vector<TrayIconInfo> TrayIcons();

// Every call made to Shell_NotifyIconA/W: the action, the form, the bytes of
// the record as passed (cbSize of them) and the result; for tests.
struct NotifyCall {
    uint32_t action;
    bool wide;
    std::vector<uint8_t> record;
    int32_t result;
};
std::vector<NotifyCall> NotifyCalls();

// The shell's major version (6 by default; 0: DllGetVersion fails; below 5
// neither balloons nor NIM_SETVERSION exist).
void SetShellVersion(uint32_t major);
uint32_t ShellVersion();

// Input over an icon: the cursor moves to its centre, then the version's
// sequence is posted. button: 0 left, 1 right, 2 middle. False when the icon
// is unknown. An icon without a window is dropped at the first input.
bool ClickTrayIcon(HWND hwnd, uint32_t id, int button, bool doubleClick);
bool HoverTrayIcon(HWND hwnd, uint32_t id);
bool KeySelectTrayIcon(HWND hwnd, uint32_t id);
bool ContextMenuKey(HWND hwnd, uint32_t id);
// A panel's click or hover at screen point (x, y): the cursor goes there and
// version 4 notifications carry it.
bool ClickTrayIconAt(HWND hwnd, uint32_t id, int button, int32_t x, int32_t y);
bool HoverTrayIconAt(HWND hwnd, uint32_t id, int32_t x, int32_t y);
// Runs after every Shell_NotifyIcon call and icon removal (a panel backend
// follows TrayIcons() this way); host thread, outside the area's lock.
void SetTrayListener(std::function<void()> listener);
// The balloon being shown: clicked, closed by its button, or timed out.
bool ClickBalloon();
bool CloseBalloon();
bool TimeOutBalloon();

// A real notification server follows the balloons: the listener hears each
// balloon shown (with its texts) and each one ended (code: NIN_BALLOONHIDE,
// _TIMEOUT or _USERCLICK), on the host thread, after the notifications were
// posted. One listener; an empty one removes it.
struct BalloonEvent {
    bool shown;
    HWND hwnd;
    uint32_t id;
    uint32_t code;
    BalloonInfo balloon;  // when shown
};
void SetBalloonListener(std::function<void(const BalloonEvent&)> listener);
// Ends the balloon of icon (hwnd, id) with `code`, as the server reports it;
// false when that balloon is not the one shown.
bool EndBalloonOf(HWND hwnd, uint32_t id, uint32_t code);

// Every icon, balloon and record of calls gone; version 6; entries restored.
void ResetNotificationAreaForTesting();

}  // namespace platform::shell
