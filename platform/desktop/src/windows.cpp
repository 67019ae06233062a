// Windows: creation (WM_NCCREATE, WM_CREATE), destruction (children first,
// WM_DESTROY, WM_NCDESTROY, then the region and the handle go), the window
// longs, text, position, visibility and regions, and the desktop's view of
// them. Procedures are called without the lock held: they may create,
// destroy and send.
#include <algorithm>
#include <cstring>

#include "desktop_internal.h"
#include "platform/files/files.h"
#include "platform/handles/handles.h"

namespace platform::desktop {
namespace detail {

namespace h = platform::handles;

std::mutex& WindowLock() {
    static auto* m = new std::mutex();
    return *m;
}

std::vector<HWND>& WindowOrder() {
    static auto* order = new std::vector<HWND>();
    return *order;
}

std::shared_ptr<Window> FindWindow(HWND hwnd) { return h::Find<Window>(hwnd, h::Kind::Window); }

FastWindowSlot gFastWindows[kFastWindows];

void RememberFast(HWND hwnd, Window* w) {
    const WNDPROC fn = w ? w->procFn.load(std::memory_order_relaxed) : nullptr;
    for (size_t i = 0; i < kFastWindows; ++i) {
        FastWindowSlot& slot = gFastWindows[(hwnd + i) & (kFastWindows - 1)];
        const HWND seen = slot.hwnd.load(std::memory_order_relaxed);
        if (seen == hwnd) {
            slot.fn.store(fn, std::memory_order_release);
            slot.window.store(w, std::memory_order_release);
            return;
        }
        if (seen == 0 && w) {
            slot.fn.store(fn, std::memory_order_relaxed);
            slot.window.store(w, std::memory_order_relaxed);
            slot.hwnd.store(hwnd, std::memory_order_release);
            return;
        }
    }
}

Window* FastWindowProbing(HWND hwnd) {
    for (size_t i = 0; i < kFastWindows && hwnd; ++i) {
        const FastWindowSlot& slot = gFastWindows[(hwnd + i) & (kFastWindows - 1)];
        const HWND seen = slot.hwnd.load(std::memory_order_acquire);
        if (seen == hwnd) return slot.window.load(std::memory_order_acquire);
        if (seen == 0) return nullptr;
    }
    return nullptr;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> guard(WindowLock());
    for (HWND hwnd : WindowOrder()) {
        auto w = FindWindow(hwnd);
        if (w && !w->messageOnly && w->parent == 0 && !w->destroying) out.push_back(hwnd);
    }
    return out;
}

}  // namespace detail

namespace {

using detail::FindWindow;
using detail::Window;
using detail::WindowLock;
namespace h = platform::handles;

struct Listeners {
    std::mutex lock;
    std::vector<std::function<void(HWND)>> list;
};

Listeners& DestroyListeners() {
    static auto* l = new Listeners();
    return *l;
}

Listeners& CreateListeners() {
    static auto* l = new Listeners();
    return *l;
}

void Notify(Listeners& listeners, HWND hwnd) {
    std::vector<std::function<void(HWND)>> list;
    {
        std::lock_guard<std::mutex> guard(listeners.lock);
        list = listeners.list;
    }
    for (auto& l : list) l(hwnd);
}

std::shared_ptr<Window> Need(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) files::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

LRESULT Call(const std::shared_ptr<Window>& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(w->proc.load(std::memory_order_acquire), w->hwnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, uint32_t menu, uint32_t instance,
                     void* param) {
    auto w = std::make_shared<Window>();
    std::string canonical;
    ProcHandle classProc = 0;
    if (!detail::LookupClass(className, &w->atom, &canonical, &classProc)) {
        files::SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    w->proc = classProc;
    w->procFn = detail::ProcedureOf(classProc);
    w->messageOnly = parent == HWND_MESSAGE;
    if (parent != 0 && !w->messageOnly && !FindWindow(parent)) {
        files::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    w->className = canonical;
    w->title = windowName ? windowName : "";
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->style = style;
    w->exStyle = exStyle;
    w->parent = w->messageOnly ? 0 : parent;
    if (style & WS_CHILD) w->id = static_cast<int32_t>(menu);
    w->hwnd = h::Issue(h::Kind::Window, w);
    if (!w->hwnd) {
        files::SetLastError(files::ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        detail::WindowOrder().push_back(w->hwnd);
    }
    detail::RememberFast(w->hwnd, w.get());
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, style, windowName, className, exStyle};
    const LPARAM lp = static_cast<LPARAM>(reinterpret_cast<intptr_t>(&cs));
    if (Call(w, WM_NCCREATE, 0, lp) == 0 || Call(w, WM_CREATE, 0, lp) == -1) {
        DestroyWindow(w->hwnd);
        files::SetLastError(files::ERROR_ACCESS_DENIED);
        return 0;
    }
    Notify(CreateListeners(), w->hwnd);
    return w->hwnd;
}

bool DestroyWindow(HWND hwnd) {
    auto w = Need(hwnd);
    if (!w) return false;
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (w->destroying) return true;
        w->destroying = true;
        for (HWND other : detail::WindowOrder()) {
            auto c = FindWindow(other);
            if (c && c->parent == hwnd) children.push_back(other);
        }
    }
    for (HWND c : children) DestroyWindow(c);
    Call(w, WM_DESTROY, 0, 0);
    Call(w, WM_NCDESTROY, 0, 0);
    HRGN region;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        auto& order = detail::WindowOrder();
        order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
        region = w->region;
        w->region = 0;
    }
    if (region) gdi::DeleteRegion(region);
    detail::RememberFast(hwnd, nullptr);
    h::Close<Window>(hwnd, h::Kind::Window);
    Notify(DestroyListeners(), hwnd);
    return true;
}

bool IsWindow(HWND hwnd) { return FindWindow(hwnd) != nullptr; }

int32_t GetWindowLongA(HWND hwnd, int index) { return static_cast<int32_t>(GetWindowLongPtrA(hwnd, index)); }

int32_t SetWindowLongA(HWND hwnd, int index, int32_t value) {
    if (index == GWL_WNDPROC) return static_cast<int32_t>(SetWindowLongPtrA(hwnd, index, static_cast<uint32_t>(value)));
    return static_cast<int32_t>(SetWindowLongPtrA(hwnd, index, value));
}

int64_t GetWindowLongPtrA(HWND hwnd, int index) {
    auto w = Need(hwnd);
    if (!w) return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    switch (index) {
        case GWL_WNDPROC: return w->proc;
        case GWL_STYLE: return static_cast<int32_t>(w->style);
        case GWL_EXSTYLE: return static_cast<int32_t>(w->exStyle);
        case GWL_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        default: files::SetLastError(files::ERROR_INVALID_PARAMETER); return 0;
    }
}

int64_t SetWindowLongPtrA(HWND hwnd, int index, int64_t value) {
    auto w = Need(hwnd);
    if (!w) return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    int64_t previous = 0;
    switch (index) {
        case GWL_WNDPROC:
            w->procFn = detail::ProcedureOf(static_cast<ProcHandle>(value));
            previous = w->proc.exchange(static_cast<ProcHandle>(value));
            detail::RememberFast(hwnd, w.get());  // sends jump to the new procedure
            break;
        case GWL_STYLE:
            previous = static_cast<int32_t>(w->style);
            w->style = static_cast<uint32_t>(value);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<int32_t>(w->exStyle);
            w->exStyle = static_cast<uint32_t>(value);
            break;
        case GWL_ID:
            previous = w->id;
            w->id = static_cast<int32_t>(value);
            break;
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            break;
        default: files::SetLastError(files::ERROR_INVALID_PARAMETER); return 0;
    }
    return previous;
}

bool SetWindowTextA(HWND hwnd, const char* text) {
    auto w = Need(hwnd);
    if (!w) return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    w->title = text ? text : "";
    return true;
}

namespace {
int CopyOut(const std::string& s, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const int n = std::min<int>(static_cast<int>(s.size()), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return n;
}
}  // namespace

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
    auto w = Need(hwnd);
    if (!w) return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    return CopyOut(w->title, buffer, size);
}

int GetClassNameA(HWND hwnd, char* buffer, int size) {
    auto w = Need(hwnd);
    if (!w) return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    return CopyOut(w->className, buffer, size);
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    auto w = Need(hwnd);
    if (!w || !rect) return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    *rect = w->rect;
    return true;
}

bool MoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
    (void)repaint;
    auto w = Need(hwnd);
    if (!w) return false;
    bool moved, sized;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        const RECT old = w->rect;
        w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        moved = old.left != w->rect.left || old.top != w->rect.top;
        sized = old.right - old.left != w->rect.right - w->rect.left || old.bottom - old.top != w->rect.bottom - w->rect.top;
    }
    if (moved) Call(w, WM_MOVE, 0, (static_cast<LPARAM>(y & 0xFFFF) << 16) | (x & 0xFFFF));
    if (sized) Call(w, WM_SIZE, 0, (static_cast<LPARAM>(height & 0xFFFF) << 16) | (width & 0xFFFF));
    return true;
}

bool ShowWindow(HWND hwnd, int command) {
    auto w = Need(hwnd);
    if (!w) return false;
    bool was, now;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        was = (w->style & WS_VISIBLE) != 0;
        if (command == SW_HIDE) w->style &= ~WS_VISIBLE;
        else w->style |= WS_VISIBLE;
        now = (w->style & WS_VISIBLE) != 0;
    }
    if (was != now) Call(w, WM_SHOWWINDOW, now ? 1 : 0, 0);
    return was;
}

bool IsWindowVisible(HWND hwnd) {
    auto w = FindWindow(hwnd);
    if (!w) return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    return (w->style & WS_VISIBLE) != 0;
}

int SetWindowRgn(HWND hwnd, HRGN region, bool redraw) {
    (void)redraw;
    auto w = Need(hwnd);
    if (!w) return 0;
    RECT box;
    if (region && gdi::GetRgnBox(region, &box) == gdi::RGN_ERROR) {
        files::SetLastError(files::ERROR_INVALID_HANDLE);
        return 0;
    }
    HRGN old;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        old = w->region;
        w->region = region;
    }
    if (old && old != region) gdi::DeleteRegion(old);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    auto w = Need(hwnd);
    if (!w) return gdi::RGN_ERROR;
    HRGN own;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        own = w->region;
    }
    if (!own) return gdi::RGN_ERROR;
    return gdi::CombineRgn(region, own, 0, gdi::RGN_COPY);
}

std::vector<WindowInfo> Windows() {
    std::vector<std::shared_ptr<Window>> list;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        for (HWND hwnd : detail::WindowOrder())
            if (auto w = FindWindow(hwnd)) list.push_back(w);
    }
    std::vector<WindowInfo> out;
    for (const auto& w : list) {
        WindowInfo info;
        HRGN region;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            info.hwnd = w->hwnd;
            info.className = w->className;
            info.title = w->title;
            info.rect = w->rect;
            info.visible = (w->style & WS_VISIBLE) != 0;
            info.topLevel = w->parent == 0 && !w->messageOnly;
            info.messageOnly = w->messageOnly;
            info.smallIcon = w->smallIcon;
            info.bigIcon = w->bigIcon;
            info.surface = w->surface;
            info.style = w->style;
            region = w->region;
        }
        info.hasRegion = region != 0 && gdi::RegionRectangles(region, &info.region);
        out.push_back(std::move(info));
    }
    return out;
}

bool SetWindowSurface(HWND hwnd, uint32_t bitmap) {
    auto w = Need(hwnd);
    if (!w) return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    w->surface = bitmap;
    return true;
}

void AddWindowCreatedListener(std::function<void(HWND)> listener) {
    std::lock_guard<std::mutex> guard(CreateListeners().lock);
    CreateListeners().list.push_back(std::move(listener));
}

void AddWindowDestroyedListener(std::function<void(HWND)> listener) {
    std::lock_guard<std::mutex> guard(DestroyListeners().lock);
    DestroyListeners().list.push_back(std::move(listener));
}

}  // namespace platform::desktop
