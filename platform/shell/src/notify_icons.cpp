// The notification area: icon records (each a copy of its icon's pixels,
// never the caller's handle), the balloon queue (one shown at a time), input
// turned into each version's notification sequence, and the "shell32"
// entries. Organised as: state, records read by size, balloons, the calls,
// input, the entries.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/desktop/desktop.h"
#include "platform/loop/loop.h"
#include "platform/shell/notify_icon.h"
#include "platform/system_entries.h"
#include "utf16.h"

namespace platform::shell {
namespace {

using desktop::LPARAM;
using desktop::WPARAM;

struct Icon {
    TrayIconInfo info;
    uint64_t order = 0;
};

struct Area {
    std::mutex lock;
    std::vector<Icon> icons;
    std::deque<std::pair<HWND, uint32_t>> pending;  // balloons waiting, oldest first
    bool balloonShown = false;
    bool showScheduled = false;  // a turn will show the next balloon
    std::pair<HWND, uint32_t> shown{0, 0};
    platform::loop::HandleId timer = 0;
    std::vector<NotifyCall> calls;
    uint32_t shellVersion = 6;
    uint64_t nextOrder = 1;
    // Balloons shown and ended, for the listener (a real notification server).
    std::vector<BalloonEvent> events;
    std::function<void(const BalloonEvent&)> listener;
    std::function<void()> trayListener;
};

Area& State() {
    static auto* a = new Area();
    return *a;
}

Icon* FindIcon(Area& a, HWND hwnd, uint32_t id) {
    for (Icon& i : a.icons)
        if (i.info.hwnd == hwnd && i.info.id == id) return &i;
    return nullptr;
}

// A notification to post once the lock is released.
struct Out {
    HWND hwnd;
    uint32_t msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Version 4 notifications carry the pointer: `at`, else the icon's centre.
void Queue(std::vector<Out>& out, const TrayIconInfo& icon, uint32_t code, bool ninCode,
           const desktop::POINT* at = nullptr) {
    if (!icon.callback || !icon.hwnd) return;
    if (ninCode && icon.version < NOTIFYICON_VERSION) return;
    if (icon.version >= NOTIFYICON_VERSION_4) {
        const int32_t x = at ? at->x : (icon.rect.left + icon.rect.right) / 2;
        const int32_t y = at ? at->y : (icon.rect.top + icon.rect.bottom) / 2;
        out.push_back(Out{icon.hwnd, icon.callback,
                          static_cast<WPARAM>(static_cast<uint16_t>(x)) | (static_cast<WPARAM>(static_cast<uint16_t>(y)) << 16),
                          static_cast<LPARAM>(code) | (static_cast<LPARAM>(icon.id & 0xFFFF) << 16)});
    } else {
        out.push_back(Out{icon.hwnd, icon.callback, icon.id, static_cast<LPARAM>(code)});
    }
}

// Tells the listener what balloons were shown or ended; outside the lock, so
// it may call back into the area.
void FlushEvents() {
    Area& a = State();
    std::vector<BalloonEvent> events;
    std::function<void(const BalloonEvent&)> listener;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        events.swap(a.events);
        listener = a.listener;
    }
    if (listener)
        for (const auto& e : events) listener(e);
}

void TrayChanged() {
    Area& a = State();
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        listener = a.trayListener;
    }
    if (listener) listener();
}

void Post(const std::vector<Out>& out) {
    for (const Out& o : out) desktop::PostMessageA(o.hwnd, o.msg, o.wParam, o.lParam);
    FlushEvents();
}

// Icons are laid out right to left from the clock's 60 pixels, 24 apart,
// centred across the taskbar; vertical taskbars stack them upwards.
void Layout(Area& a) {
    const gdi::RECT bar = desktop::TaskbarRect();
    const bool vertical = desktop::TaskbarState().edge == desktop::ABE_LEFT ||
                          desktop::TaskbarState().edge == desktop::ABE_RIGHT;
    int slot = 0;
    for (Icon& i : a.icons) {
        if (i.info.hidden) {
            i.info.rect = gdi::RECT{0, 0, 0, 0};
            continue;
        }
        const int32_t along = 60 + slot * 24 + 20;  // far end to the icon's near edge
        if (vertical) {
            const int32_t x = bar.left + (bar.right - bar.left - 16) / 2;
            const int32_t y = bar.bottom - along;
            i.info.rect = gdi::RECT{x, y, x + 16, y + 16};
        } else {
            const int32_t y = bar.top + (bar.bottom - bar.top - 16) / 2;
            const int32_t x = bar.right - along;
            i.info.rect = gdi::RECT{x, y, x + 16, y + 16};
        }
        ++slot;
    }
}

// --- records, read only as far as cbSize reaches ---

constexpr uint32_t kSizesW[] = {152, 936, 952, 956};
constexpr uint32_t kSizesA[] = {88, 488, 504, 508};

struct Fields {
    HWND hwnd = 0;
    uint32_t id = 0, flags = 0, callback = 0;
    HICON icon = 0;
    std::u16string tip, info, title;
    uint32_t state = 0, stateMask = 0, timeoutOrVersion = 0, infoFlags = 0;
    bool hasBalloonFields = false;
};

template <class Char>
std::u16string Text(const Char* field, size_t capacity);

template <>
std::u16string Text<char16_t>(const char16_t* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    return std::u16string(field, n);
}

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!len || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

template <>
std::u16string Text<char>(const char* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    const std::string bytes(field, n);
    if (ValidUtf8(bytes)) return detail::Utf16FromUtf8(bytes);
    std::u16string out;
    for (unsigned char c : bytes) out.push_back(c);
    return out;
}

template <class Record>
bool Read(const Record* data, const uint32_t (&sizes)[4], Fields* f) {
    if (!data || std::find(std::begin(sizes), std::end(sizes), data->cbSize) == std::end(sizes)) return false;
    const uint32_t size = data->cbSize;
    f->hwnd = data->hWnd;
    f->id = data->uID;
    f->flags = data->uFlags;
    f->callback = data->uCallbackMessage;
    f->icon = data->hIcon;
    f->tip = Text(data->szTip, size == sizes[0] ? 64 : 128);
    if (size >= sizes[1]) {
        f->hasBalloonFields = true;
        f->state = data->dwState;
        f->stateMask = data->dwStateMask;
        f->info = Text(data->szInfo, 256);
        f->timeoutOrVersion = data->uTimeoutOrVersion;
        f->title = Text(data->szInfoTitle, 64);
        f->infoFlags = data->dwInfoFlags;
    }
    return true;
}

// --- balloons ---

uint32_t HonouredTimeout(uint32_t ms) { return std::clamp<uint32_t>(ms, 10000, 30000); }

void StopTimer(Area& a) {
    if (a.timer) {
        if (auto* loop = desktop::AttachedLoop()) loop->remove(a.timer);
        a.timer = 0;
    }
}

void ShowNext(Area& a, std::vector<Out>& out);

// Balloons appear in a later turn, as the shell shows them: after the call
// that queued them (and the version request that follows an Add).
void ScheduleShow(Area& a) {
    if (a.showScheduled || a.balloonShown || a.pending.empty()) return;
    a.showScheduled = true;
    desktop::PostDesktopTask([] {
        Area& st = State();
        std::vector<Out> out;
        {
            std::lock_guard<std::mutex> guard(st.lock);
            st.showScheduled = false;
            ShowNext(st, out);
        }
        Post(out);
    });
}

// Ends the shown balloon with `code` (hide, time-out, click) and shows the next.
void EndShown(Area& a, uint32_t code, std::vector<Out>& out) {
    if (!a.balloonShown) return;
    StopTimer(a);
    a.balloonShown = false;
    if (a.listener) a.events.push_back(BalloonEvent{false, a.shown.first, a.shown.second, code, {}});
    if (Icon* icon = FindIcon(a, a.shown.first, a.shown.second)) {
        icon->info.hasBalloon = false;
        icon->info.balloon = BalloonInfo{};
        Queue(out, icon->info, code, true);
    }
    ScheduleShow(a);
}

void ShowNext(Area& a, std::vector<Out>& out) {
    while (!a.balloonShown && !a.pending.empty()) {
        const auto key = a.pending.front();
        a.pending.pop_front();
        Icon* icon = FindIcon(a, key.first, key.second);
        if (!icon || !icon->info.hasBalloon) continue;
        a.balloonShown = true;
        a.shown = key;
        icon->info.balloon.shown = true;
        if (a.listener) a.events.push_back(BalloonEvent{true, key.first, key.second, NIN_BALLOONSHOW, icon->info.balloon});
        Queue(out, icon->info, NIN_BALLOONSHOW, true);
        if (auto* loop = desktop::AttachedLoop())
            a.timer = loop->addTimer(icon->info.balloon.timeoutMs, 0, [] {
                Area& st = State();
                std::vector<Out> later;
                {
                    std::lock_guard<std::mutex> guard(st.lock);
                    st.timer = 0;  // a one-shot timer is gone when it runs
                    EndShown(st, NIN_BALLOONTIMEOUT, later);
                }
                Post(later);
            });
    }
}

// Drops the icon's balloon: hidden if shown, forgotten if waiting.
void DropBalloon(Area& a, Icon& icon, std::vector<Out>& out) {
    if (!icon.info.hasBalloon) return;
    if (a.balloonShown && a.shown == std::make_pair(icon.info.hwnd, icon.info.id)) {
        EndShown(a, NIN_BALLOONHIDE, out);
        return;
    }
    icon.info.hasBalloon = false;
    icon.info.balloon = BalloonInfo{};
    const auto key = std::make_pair(icon.info.hwnd, icon.info.id);
    a.pending.erase(std::remove(a.pending.begin(), a.pending.end(), key), a.pending.end());
}

void SetBalloon(Area& a, Icon& icon, const Fields& f, std::vector<Out>& out) {
    if (!f.hasBalloonFields || a.shellVersion < 5) return;
    DropBalloon(a, icon, out);
    if (f.info.empty()) return;
    icon.info.hasBalloon = true;
    icon.info.balloon = BalloonInfo{false, f.title, f.info, f.infoFlags, HonouredTimeout(f.timeoutOrVersion)};
    a.pending.push_back(std::make_pair(icon.info.hwnd, icon.info.id));
    ScheduleShow(a);
}

// --- the call ---

bool Apply(Area& a, Icon& icon, const Fields& f, std::vector<Out>& out) {
    if (f.flags & NIF_ICON) {
        gdi::IconImage image;
        if (f.icon && !gdi::GetIconImage(f.icon, &image)) return false;
        icon.info.hasIcon = f.icon != 0;
        icon.info.icon = std::move(image);
    }
    if (f.flags & NIF_MESSAGE) icon.info.callback = f.callback;
    if (f.flags & NIF_TIP) icon.info.tip = f.tip;
    if ((f.flags & NIF_STATE) && f.hasBalloonFields && (f.stateMask & NIS_HIDDEN))
        icon.info.hidden = (f.state & NIS_HIDDEN) != 0;
    if (f.flags & NIF_INFO) SetBalloon(a, icon, f, out);
    return true;
}

int32_t Notify(uint32_t action, const Fields& f) {
    Area& a = State();
    std::vector<Out> out;
    int32_t result = 0;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        Icon* icon = FindIcon(a, f.hwnd, f.id);
        switch (action) {
            case NIM_ADD: {
                if (icon || (f.hwnd && !desktop::IsWindow(f.hwnd))) break;
                Icon fresh;
                fresh.info.hwnd = f.hwnd;
                fresh.info.id = f.id;
                fresh.order = a.nextOrder++;
                a.icons.push_back(std::move(fresh));
                if (Apply(a, a.icons.back(), f, out)) result = 1;
                else a.icons.pop_back();
                break;
            }
            case NIM_MODIFY:
                if (icon) result = Apply(a, *icon, f, out) ? 1 : 0;
                break;
            case NIM_DELETE:
                if (!icon) break;
                DropBalloon(a, *icon, out);
                a.icons.erase(a.icons.begin() + (FindIcon(a, f.hwnd, f.id) - a.icons.data()));
                result = 1;
                break;
            case NIM_SETFOCUS:
                if (!icon) break;
                for (Icon& i : a.icons) i.info.focus = false;
                icon->info.focus = true;
                result = 1;
                break;
            case NIM_SETVERSION:
                if (!icon || a.shellVersion < 5 || !f.hasBalloonFields) break;
                if (f.timeoutOrVersion != 0 && f.timeoutOrVersion != NOTIFYICON_VERSION &&
                    f.timeoutOrVersion != NOTIFYICON_VERSION_4)
                    break;
                if (f.timeoutOrVersion == NOTIFYICON_VERSION_4 && a.shellVersion < 6) break;
                icon->info.version = f.timeoutOrVersion;
                result = 1;
                break;
            default: break;
        }
        Layout(a);
    }
    Post(out);
    TrayChanged();
    return result;
}

template <class Record>
void Log(uint32_t action, bool wide, const Record* data, int32_t result) {
    NotifyCall call{action, wide, {}, result};
    if (data) {
        const uint32_t n = std::min<uint32_t>(data->cbSize, sizeof(Record));
        call.record.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + n);
    }
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.calls.push_back(std::move(call));
}

// --- input ---

enum class Input { Click, Double, Hover, Key, MenuKey };

bool SendInput(HWND hwnd, uint32_t id, Input kind, int button, const desktop::POINT* at = nullptr) {
    Area& a = State();
    std::vector<Out> out;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        Layout(a);
        Icon* icon = FindIcon(a, hwnd, id);
        if (!icon || icon->info.hidden) return false;
        const TrayIconInfo& i = icon->info;
        if (at)
            desktop::SetCursorPos(at->x, at->y);
        else
            desktop::SetCursorPos((i.rect.left + i.rect.right) / 2, (i.rect.top + i.rect.bottom) / 2);
        if (!i.hwnd) {
            // Nobody can hear it: the shell drops the icon.
            std::vector<Out> none;
            DropBalloon(a, *icon, none);
            a.icons.erase(a.icons.begin() + (icon - a.icons.data()));
            Layout(a);
            return true;
        }
        const uint32_t base = button == 1 ? desktop::WM_RBUTTONDOWN : button == 2 ? desktop::WM_MBUTTONDOWN
                                                                                  : desktop::WM_LBUTTONDOWN;
        switch (kind) {
            case Input::Click:
                Queue(out, i, base, false, at);
                Queue(out, i, base + 1, false, at);
                if (button == 0) Queue(out, i, NIN_SELECT, true, at);
                if (button == 1) Queue(out, i, desktop::WM_CONTEXTMENU, true, at);
                break;
            case Input::Double:
                Queue(out, i, base, false, at);
                Queue(out, i, base + 1, false, at);
                Queue(out, i, base + 2, false, at);
                Queue(out, i, base + 1, false, at);
                break;
            case Input::Hover:
                Queue(out, i, desktop::WM_MOUSEMOVE, false, at);
                if (i.version >= NOTIFYICON_VERSION_4) Queue(out, i, NIN_POPUPOPEN, true, at);
                break;
            case Input::Key: Queue(out, i, NIN_KEYSELECT, true, at); break;
            case Input::MenuKey: Queue(out, i, desktop::WM_CONTEXTMENU, true, at); break;
        }
    }
    Post(out);
    return true;
}

bool EndBalloon(uint32_t code) {
    Area& a = State();
    std::vector<Out> out;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (!a.balloonShown) return false;
        EndShown(a, code, out);
    }
    Post(out);
    return true;
}

// A window that goes takes its icons (and their balloons) with it, silently.
void DropIconsOf(HWND hwnd) {
    Area& a = State();
    std::vector<Out> none;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        for (size_t k = a.icons.size(); k-- > 0;)
            if (a.icons[k].info.hwnd == hwnd) {
                DropBalloon(a, a.icons[k], none);
                a.icons.erase(a.icons.begin() + k);
            }
        Layout(a);
    }
    FlushEvents();
    TrayChanged();
}

void EnterEntries() {
    AddSystemEntry("shell32", "Shell_NotifyIconA", reinterpret_cast<void*>(&Shell_NotifyIconA));
    AddSystemEntry("shell32", "Shell_NotifyIconW", reinterpret_cast<void*>(&Shell_NotifyIconW));
    AddSystemEntry("shell32", "DllGetVersion", reinterpret_cast<void*>(&DllGetVersion));
    AddSystemEntry("shell32", "ExtractIconA", reinterpret_cast<void*>(&ExtractIconA));
    AddSystemEntry("shell32", "ExtractIconW", reinterpret_cast<void*>(&ExtractIconW));
}

const bool gEntered = [] {
    EnterEntries();
    desktop::AddWindowDestroyedListener(&DropIconsOf);
    return true;
}();

}  // namespace

int32_t Shell_NotifyIconW(uint32_t action, const NOTIFYICONDATAW* data) {
    Fields f;
    const int32_t result = Read(data, kSizesW, &f) ? Notify(action, f) : 0;
    Log(action, true, data, result);
    return result;
}

int32_t Shell_NotifyIconA(uint32_t action, const NOTIFYICONDATAA* data) {
    Fields f;
    const int32_t result = Read(data, kSizesA, &f) ? Notify(action, f) : 0;
    Log(action, false, data, result);
    return result;
}

int32_t DllGetVersion(DLLVERSIONINFO* info) {
    constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057), kFail = static_cast<int32_t>(0x80004005);
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO)) return kInvalidArg;
    const uint32_t major = ShellVersion();
    if (major == 0) return kFail;
    *info = DLLVERSIONINFO{sizeof(DLLVERSIONINFO), major, 0, major >= 6 ? 6000u : 2600u, 2};
    return 0;
}

std::vector<TrayIconInfo> TrayIcons() {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    Layout(a);
    std::vector<TrayIconInfo> out;
    for (const Icon& i : a.icons) out.push_back(i.info);
    return out;
}

std::vector<NotifyCall> NotifyCalls() {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.calls;
}

void SetShellVersion(uint32_t major) {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.shellVersion = major;
}

uint32_t ShellVersion() {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.shellVersion;
}

bool ClickTrayIcon(HWND hwnd, uint32_t id, int button, bool doubleClick) {
    if (button < 0 || button > 2) return false;
    return SendInput(hwnd, id, doubleClick ? Input::Double : Input::Click, button);
}
bool HoverTrayIcon(HWND hwnd, uint32_t id) { return SendInput(hwnd, id, Input::Hover, 0); }
bool ClickTrayIconAt(HWND hwnd, uint32_t id, int button, int32_t x, int32_t y) {
    if (button < 0 || button > 2) return false;
    const desktop::POINT at{x, y};
    return SendInput(hwnd, id, Input::Click, button, &at);
}
bool HoverTrayIconAt(HWND hwnd, uint32_t id, int32_t x, int32_t y) {
    const desktop::POINT at{x, y};
    return SendInput(hwnd, id, Input::Hover, 0, &at);
}
void SetTrayListener(std::function<void()> listener) {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.trayListener = std::move(listener);
}
bool KeySelectTrayIcon(HWND hwnd, uint32_t id) { return SendInput(hwnd, id, Input::Key, 0); }
bool ContextMenuKey(HWND hwnd, uint32_t id) { return SendInput(hwnd, id, Input::MenuKey, 0); }
bool EndBalloonOf(HWND hwnd, uint32_t id, uint32_t code) {
    Area& a = State();
    std::vector<Out> out;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (!a.balloonShown || a.shown != std::make_pair(hwnd, id)) return false;
        EndShown(a, code, out);
    }
    Post(out);
    return true;
}

void SetBalloonListener(std::function<void(const BalloonEvent&)> listener) {
    Area& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.listener = std::move(listener);
    a.events.clear();
}

bool ClickBalloon() { return EndBalloon(NIN_BALLOONUSERCLICK); }
bool CloseBalloon() { return EndBalloon(NIN_BALLOONTIMEOUT); }
bool TimeOutBalloon() { return EndBalloon(NIN_BALLOONTIMEOUT); }

void ResetNotificationAreaForTesting() {
    Area& a = State();
    {
        std::lock_guard<std::mutex> guard(a.lock);
        StopTimer(a);
        a.icons.clear();
        a.pending.clear();
        a.balloonShown = false;
        a.showScheduled = false;
        a.calls.clear();
        a.events.clear();
        a.shellVersion = 6;
    }
    EnterEntries();
}

}  // namespace platform::shell
