// The screen, its taskbar and work area, the cursor position and the system
// metrics table (Windows' 96-DPI defaults on the model's screen).
#include <algorithm>
#include <mutex>

#include "desktop_internal.h"

namespace platform::desktop {
namespace {

struct Screen {
    std::mutex lock;
    POINT size{1024, 768};
    Taskbar taskbar;
    POINT cursor{0, 0};
    int32_t dpi = 96;
};

Screen& State() {
    static auto* s = new Screen();
    return *s;
}

RECT TaskbarRectOf(POINT size, const Taskbar& t) {
    switch (t.edge) {
        case ABE_LEFT: return RECT{0, 0, t.thickness, size.y};
        case ABE_TOP: return RECT{0, 0, size.x, t.thickness};
        case ABE_RIGHT: return RECT{size.x - t.thickness, 0, size.x, size.y};
        default: return RECT{0, size.y - t.thickness, size.x, size.y};
    }
}

bool ShuttingDown();

// Every change of the cursor, under the screen's lock.
void PublishCursor(const Screen& s) {
    detail::gCursorPacked.store(detail::PackPoint(s.cursor), std::memory_order_relaxed);
}

}  // namespace

namespace detail {
std::atomic<uint32_t> gCursorPacked{0};
}  // namespace detail

bool SetScreen(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const int32_t limit = (s.taskbar.edge == ABE_LEFT || s.taskbar.edge == ABE_RIGHT) ? width : height;
    if (s.taskbar.thickness > limit) return false;
    s.size = POINT{width, height};
    s.cursor.x = std::min(s.cursor.x, width - 1);
    s.cursor.y = std::min(s.cursor.y, height - 1);
    PublishCursor(s);
    return true;
}

bool SetTaskbar(const Taskbar& taskbar) {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (taskbar.edge > ABE_BOTTOM || taskbar.thickness < 1) return false;
    const int32_t limit = (taskbar.edge == ABE_LEFT || taskbar.edge == ABE_RIGHT) ? s.size.x : s.size.y;
    if (taskbar.thickness > limit) return false;
    s.taskbar = taskbar;
    return true;
}

bool SetScreenDpi(int32_t dpi) {
    if (dpi < 24 || dpi > 960) return false;
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.dpi = dpi;
    return true;
}

int32_t ScreenDpi() {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.dpi;
}

POINT ScreenSize() {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.size;
}

Taskbar TaskbarState() {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.taskbar;
}

RECT TaskbarRect() {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return TaskbarRectOf(s.size, s.taskbar);
}

RECT WorkArea() {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    RECT r{0, 0, s.size.x, s.size.y};
    if (s.taskbar.autoHide) return r;
    switch (s.taskbar.edge) {
        case ABE_LEFT: r.left = s.taskbar.thickness; break;
        case ABE_TOP: r.top = s.taskbar.thickness; break;
        case ABE_RIGHT: r.right -= s.taskbar.thickness; break;
        default: r.bottom -= s.taskbar.thickness; break;
    }
    return r;
}

uint64_t SHAppBarMessage(uint32_t message, APPBARDATA* data) {
    const Taskbar t = TaskbarState();
    switch (message) {
        case ABM_GETTASKBARPOS:
            if (!data || data->cbSize < sizeof(APPBARDATA)) return 0;
            data->rc = TaskbarRect();
            data->uEdge = t.edge;
            return 1;
        case ABM_GETSTATE: return (t.autoHide ? ABS_AUTOHIDE : 0) | (t.alwaysOnTop ? ABS_ALWAYSONTOP : 0);
        default: return 0;
    }
}

bool SetCursorPos(int32_t x, int32_t y) {
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursor = POINT{std::clamp(x, 0, s.size.x - 1), std::clamp(y, 0, s.size.y - 1)};
    PublishCursor(s);
    return true;
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    Screen& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    *point = s.cursor;
    return true;
}

namespace {

// The sizes of the table at 96 DPI; the screen's own (size, work area) and
// counts and flags are not scaled.
int32_t Metric(int index, POINT size, RECT work, int32_t dpi) {
    auto px = [dpi](int32_t v) { return (v * dpi + 48) / 96; };
    const int32_t kCaption = px(23), kFrame = px(4);
    switch (index) {
        case SM_CXSCREEN: return size.x;
        case SM_CYSCREEN: return size.y;
        case 2: case 3: case 9: case 10: case 20: case 21: return px(17);  // scroll bars and thumbs
        case 4: return kCaption;                                       // SM_CYCAPTION
        case 5: case 6: return 1;                                      // borders
        case 7: case 8: return 3;                                      // dialog frame
        case SM_CXICON: case SM_CYICON: return px(32);
        case 13: case 14: return px(32);                               // cursor
        case 15: return px(20);                                        // SM_CYMENU
        case SM_CXFULLSCREEN: return work.right - work.left;
        case SM_CYFULLSCREEN: return work.bottom - work.top - kCaption;
        case 19: return 1;                                             // SM_MOUSEPRESENT
        case 28: return px(136);                                       // SM_CXMIN
        case 29: return px(39);                                        // SM_CYMIN
        case 30: case 31: return px(22);                               // caption buttons
        case 32: case 33: return kFrame;                               // sizing frame
        case 34: return px(136);                                       // SM_CXMINTRACK
        case 35: return px(39);                                        // SM_CYMINTRACK
        case 36: case 37: return px(4);                                // double-click rectangle
        case 38: case 39: return px(75);                               // icon spacing
        case 43: return 3;                                             // SM_CMOUSEBUTTONS
        case 45: case 46: return 2;                                    // edges
        case SM_CXSMICON: case SM_CYSMICON: return px(16);
        case 51: return px(15);                                        // SM_CYSMCAPTION
        case 61: return work.right - work.left + 2 * kFrame;           // SM_CXMAXIMIZED
        case 62: return work.bottom - work.top + 2 * kFrame;           // SM_CYMAXIMIZED
        case 63: return 1;                                             // SM_NETWORK
        case 68: case 69: return px(4);                                // drag rectangle
        case 75: return 1;                                             // SM_MOUSEWHEELPRESENT
        case SM_CXVIRTUALSCREEN: return size.x;
        case SM_CYVIRTUALSCREEN: return size.y;
        case SM_CMONITORS: return 1;
        case 81: return 1;                                             // SM_SAMEDISPLAYFORMAT
        case SM_SHUTTINGDOWN: return ShuttingDown() ? 1 : 0;
        default: return 0;
    }
}

}  // namespace

int32_t GetSystemMetrics(int index) { return Metric(index, ScreenSize(), WorkArea(), ScreenDpi()); }

namespace detail {
void ResetSessionForTesting();
bool SessionEnding();
}  // namespace detail

namespace {
bool ShuttingDown() { return detail::SessionEnding(); }
}  // namespace

void ResetDesktopForTesting() {
    Screen& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.size = POINT{1024, 768};
        s.taskbar = Taskbar{};
        s.cursor = POINT{0, 0};
        s.dpi = 96;
        PublishCursor(s);
    }
    SetDisplayColorProfile("");
    detail::ResetSessionForTesting();
}

}  // namespace platform::desktop
