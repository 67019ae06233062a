// The desktop model: window classes, windows, window procedures named by
// handles, messages sent and posted, the screen with its taskbar, system
// metrics and the end-session model. Windows' names and results at the
// surface; handles are 32-bit (platform/handles), WPARAM/LPARAM/LRESULT are
// pointer-sized.
//
// Threads: windows, procedures and SendMessageA belong to the host thread
// and are called on it (another thread posts instead). PostMessageA
// and the setters of the screen and cursor may be called from any thread;
// posted messages are dispatched on the loop named by AttachLoop, in posting
// order, each with the cursor position and time of its posting
// (GetMessagePos, GetMessageTime).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"

namespace platform::loop {
class Loop;
}

namespace platform::desktop {

using HWND = uint32_t;
using ATOM = uint16_t;
using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using ProcHandle = uint32_t;  // what GWL_WNDPROC holds: 0 none
using gdi::HICON;
using gdi::HRGN;
using gdi::RECT;

struct POINT {
    int32_t x;
    int32_t y;
};

constexpr HWND HWND_BROADCAST = 0xFFFF;
constexpr HWND HWND_MESSAGE = static_cast<HWND>(-3);

// Window long indexes.
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_ID = -12;

// Styles.
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;

// Messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_USER = 0x0400;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr uint32_t ERROR_PRIVILEGE_NOT_HELD = 1314;

// --- window classes ---

struct WNDCLASSEXA {
    uint32_t cbSize;  // sizeof(WNDCLASSEXA)
    uint32_t style;
    WNDPROC lpfnWndProc;
    int32_t cbClsExtra;
    int32_t cbWndExtra;
    uint32_t hInstance;
    uint32_t hIcon;
    uint32_t hCursor;
    uint32_t hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    uint32_t hIconSm;
};

// 0 with ERROR_CLASS_ALREADY_EXISTS for a name taken (case-insensitive), or
// ERROR_INVALID_PARAMETER for a bad record. "static" is predefined.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);

// --- window procedures ---

// The handle that stands for `proc` (the same handle every time for one
// procedure; handles live for the process). 0 for null.
ProcHandle RegisterWindowProcedure(WNDPROC proc);
// Calls the procedure a handle stands for; 0 for an unknown handle.
LRESULT CallWindowProcA(ProcHandle proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The end of every chain: icons for WM_SETICON/WM_GETICON, TRUE for power
// broadcasts and session queries, DestroyWindow for WM_CLOSE, else 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- windows ---

struct CREATESTRUCTA {
    void* lpCreateParams;
    uint32_t hInstance;
    uint32_t hMenu;
    HWND hwndParent;
    int32_t cy, cx, y, x;
    uint32_t style;
    const char* lpszName;
    const char* lpszClass;
    uint32_t dwExStyle;
};

// Sends WM_NCCREATE and WM_CREATE (lParam: a CREATESTRUCTA); a window whose
// procedure answers FALSE / -1 is destroyed and 0 returned. Without a parent
// (or HWND_MESSAGE) the window is top-level; HWND_MESSAGE makes it
// message-only (no broadcasts, not on the screen).
HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, uint32_t menu, uint32_t instance,
                     void* param);
// WM_DESTROY, WM_NCDESTROY, then the window's region is deleted and the
// handle ends. False with 1400 for a handle that is no window.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// 32-bit slots: GWL_WNDPROC (a procedure handle), GWL_STYLE, GWL_EXSTYLE,
// GWL_ID; the previous value is returned (0 and 1400 for no window).
int32_t GetWindowLongA(HWND hwnd, int index);
int32_t SetWindowLongA(HWND hwnd, int index, int32_t value);
// Pointer-sized slots: GWLP_USERDATA (and the procedure handle).
int64_t GetWindowLongPtrA(HWND hwnd, int index);
int64_t SetWindowLongPtrA(HWND hwnd, int index, int64_t value);

bool SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetClassNameA(HWND hwnd, char* buffer, int size);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// SW_HIDE 0, SW_SHOWNORMAL 1, SW_SHOW 5: returns whether it was visible.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);

// --- regions of windows (window coordinates) ---

// The window takes `region` (it is deleted when replaced or with the window);
// 0 removes the region. 0 (fails) for a handle that is no window.
int SetWindowRgn(HWND hwnd, HRGN region, bool redraw);
// Copies the window's region into `region`; its kind, or RGN_ERROR when the
// window has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// --- messages ---

// Calls the window's procedure (or every top-level window's for
// HWND_BROADCAST, returning 1). 0 and 1400 for a handle that is no window.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message with the cursor position and time of now; any thread.
// HWND_BROADCAST posts to every top-level window at dispatch time.
bool PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// x in the low, y in the high 16 bits: the cursor when the message being
// dispatched (or the last one dispatched) was posted; for a sent message,
// the last posted one, as on Windows.
uint32_t GetMessagePos();
int32_t GetMessageTime();

// Answers of a broadcast sent to every top-level window in creation order
// (message-only windows get none).
struct Answer {
    HWND hwnd;
    LRESULT result;
};
std::vector<Answer> BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam);

// The loop posted messages are dispatched on (the host's); null detaches.
// Without a loop messages wait for DispatchPostedMessages.
void AttachLoop(platform::loop::Loop* loop);
platform::loop::Loop* AttachedLoop();
// Dispatches every message posted so far (host thread); how many.
size_t DispatchPostedMessages();
size_t PostedMessageCount();
// Runs `task` on the host thread in order with the messages posted so far
// (the shell's balloons appear this way, after the call that asked for them).
void PostDesktopTask(std::function<void()> task);

// --- windows as the desktop sees them ---

struct WindowInfo {
    HWND hwnd = 0;
    std::string className;
    std::string title;
    RECT rect{};
    bool visible = false;
    bool topLevel = true;
    bool messageOnly = false;
    std::vector<RECT> region;  // window coordinates; empty with hasRegion false: none
    bool hasRegion = false;
    HICON smallIcon = 0;
    HICON bigIcon = 0;
    uint32_t surface = 0;  // the bitmap showing its contents, 0: none
    uint32_t style = 0;
};
// Every window, in creation order.
std::vector<WindowInfo> Windows();
// Runs `listener(hwnd)` after a window is destroyed (the shell drops its
// icons); listeners stay for the process.
void AddWindowDestroyedListener(std::function<void(HWND)> listener);
// Runs `listener(hwnd)` after a window was created (its WM_CREATE answered);
// the real desktop backends follow the model's windows this way.
void AddWindowCreatedListener(std::function<void(HWND)> listener);
// The bitmap (a 32-bit DIB section, window-sized) that shows the window's
// contents on the screen; its owner keeps it alive while set.
bool SetWindowSurface(HWND hwnd, uint32_t bitmap);

// --- screen, work area, taskbar ---

constexpr uint32_t ABE_LEFT = 0, ABE_TOP = 1, ABE_RIGHT = 2, ABE_BOTTOM = 3;
constexpr uint32_t ABS_AUTOHIDE = 1, ABS_ALWAYSONTOP = 2;
constexpr uint32_t ABM_GETSTATE = 4, ABM_GETTASKBARPOS = 5;

struct Taskbar {
    uint32_t edge = ABE_BOTTOM;
    int32_t thickness = 30;
    bool autoHide = false;
    bool alwaysOnTop = true;
};

struct APPBARDATA {
    uint32_t cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};

// 1024 × 768 with a 30-pixel bottom taskbar until set; false for sizes
// outside 1..16384 or a taskbar thicker than the screen.
bool SetScreen(int32_t width, int32_t height);
bool SetTaskbar(const Taskbar& taskbar);
POINT ScreenSize();
Taskbar TaskbarState();
RECT TaskbarRect();
// The screen less the taskbar (the whole screen while it auto-hides).
RECT WorkArea();
// ABM_GETTASKBARPOS (rc, uEdge; TRUE) and ABM_GETSTATE (ABS_ flags); 0 else.
uint64_t SHAppBarMessage(uint32_t message, APPBARDATA* data);
// The screen's dots per inch (96 until set; 24..960). The metrics that are
// sizes scale with it, as Windows scales them for a DPI-aware program.
bool SetScreenDpi(int32_t dpi);
int32_t ScreenDpi();
// Back to 1024 × 768 at 96 DPI, bottom taskbar, cursor (0, 0), no shutdown
// requests, no display profile set.
void ResetDesktopForTesting();

// --- cursor ---

bool SetCursorPos(int32_t x, int32_t y);  // clipped to the screen
bool GetCursorPos(POINT* point);

// --- system metrics ---

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17;
constexpr int SM_CXICON = 11, SM_CYICON = 12, SM_CXSMICON = 49, SM_CYSMICON = 50;
constexpr int SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80;
constexpr int SM_SHUTTINGDOWN = 0x2000;
// Windows' defaults on the model's screen, sizes scaled from 96 DPI to the
// screen's; unknown indexes 0.
int32_t GetSystemMetrics(int index);

// --- end of session ---

constexpr uint32_t EWX_LOGOFF = 0, EWX_SHUTDOWN = 1, EWX_REBOOT = 2, EWX_FORCE = 4, EWX_POWEROFF = 8,
                   EWX_FORCEIFHUNG = 0x10, EWX_RESTARTAPPS = 0x40, EWX_HYBRID_SHUTDOWN = 0x400000;

struct ShutdownRequest {
    uint32_t mode;
    uint32_t reason;
    bool accepted;        // what ExitWindowsEx returned
    uint32_t lastError;   // when refused
    bool queried;         // WM_QUERYENDSESSION went out
    bool vetoed;          // a window answered FALSE
};

// Records the request and ends nothing. Shutdown, reboot and power-off need a
// privilege nobody holds here: FALSE with ERROR_PRIVILEGE_NOT_HELD. A logoff
// is started: unless EWX_FORCE, WM_QUERYENDSESSION is posted to every
// top-level window, then WM_ENDSESSION with whether the session would end.
bool ExitWindowsEx(uint32_t mode, uint32_t reason);
std::vector<ShutdownRequest> ShutdownRequests();

// --- the display ---

struct DISPLAY_DEVICEA {
    uint32_t cb;  // 424
    char DeviceName[32];
    char DeviceString[128];
    uint32_t StateFlags;
    char DeviceID[128];
    char DeviceKey[128];
};
static_assert(sizeof(DISPLAY_DEVICEA) == 424);
constexpr uint32_t DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 1, DISPLAY_DEVICE_PRIMARY_DEVICE = 4;

// Device 0 of the desktop (device null) is "\\.\DISPLAY1", attached and
// primary; there is no other.
bool EnumDisplayDevicesA(const char* device, uint32_t index, DISPLAY_DEVICEA* out, uint32_t flags);

// A profile file the real display names (the X server's); empty: none, and
// the XDG folders are searched as below.
void SetDisplayColorProfile(const std::string& path);
// The display's colour profile: the one set above, else the first RGB ICC profile ("acsp" at byte
// 36) under color/icc of the XDG data folders (XDG_DATA_HOME, then
// XDG_DATA_DIRS), one named like sRGB first; empty when there is none.
std::string DisplayColorProfilePath();
// For a display DC: the profile's path in `buffer` (UTF-16, *count
// characters with the terminator). FALSE without a profile (ERROR_FILE_NOT_FOUND)
// or for a buffer too small (ERROR_INSUFFICIENT_BUFFER, *count the size needed).
int32_t GetICMProfileW(uint32_t dc, uint32_t* count, char16_t* buffer);

}  // namespace platform::desktop
