// Window procedures as handles: a GWL_WNDPROC slot is 32 bits, so it holds a
// handle that only CallWindowProcA turns back into the function (Windows too
// may hand out "a handle rather than an address"). One handle per function,
// for the life of the process.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "desktop_internal.h"
#include "platform/handles/handles.h"

namespace platform::desktop {
namespace {

namespace h = platform::handles;

struct Procedure {
    WNDPROC fn;
};

struct Procedures {
    std::mutex lock;
    std::map<WNDPROC, ProcHandle> byFunction;
};

Procedures& Table() {
    static auto* t = new Procedures();
    return *t;
}

}  // namespace

ProcHandle RegisterWindowProcedure(WNDPROC proc) {
    if (!proc) return 0;
    Procedures& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byFunction.find(proc);
    if (it != t.byFunction.end()) return it->second;
    const ProcHandle handle = h::Issue(h::Kind::WindowProcedure, std::make_shared<Procedure>(Procedure{proc}));
    if (!handle) return 0;
    t.byFunction.emplace(proc, handle);
    for (size_t i = 0; i < detail::kFastProcs; ++i) {
        const size_t slot = (handle + i) & (detail::kFastProcs - 1);
        detail::FastProcSlot& s = detail::gFastProcs[slot];
        if (s.handle.load(std::memory_order_relaxed) != 0) continue;
        s.fn.store(proc, std::memory_order_relaxed);
        s.handle.store(handle, std::memory_order_release);
        break;
    }
    return handle;
}

namespace detail {

FastProcSlot gFastProcs[kFastProcs];

WNDPROC ProcedureProbing(ProcHandle proc) {
    for (size_t i = 0; i < kFastProcs && proc; ++i) {
        const size_t slot = (proc + i) & (kFastProcs - 1);
        const ProcHandle seen = gFastProcs[slot].handle.load(std::memory_order_acquire);
        if (seen == proc) return gFastProcs[slot].fn.load(std::memory_order_relaxed);
        if (seen == 0) break;
    }
    if (!proc) return nullptr;
    auto found = h::Find<Procedure>(proc, h::Kind::WindowProcedure);
    return found ? found->fn : nullptr;
}

}  // namespace detail

namespace {
// Out of line, so the common case below is a lookup and a jump.
[[gnu::noinline]] LRESULT CallProbing(ProcHandle proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC fn = detail::ProcedureProbing(proc);
    return fn ? fn(hwnd, msg, wParam, lParam) : 0;
}
}  // namespace

LRESULT CallWindowProcA(ProcHandle proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // An empty slot has no function, so handle 0 goes the slow way.
    const detail::FastProcSlot& slot = detail::gFastProcs[proc & (detail::kFastProcs - 1)];
    const WNDPROC fn = slot.fn.load(std::memory_order_acquire);
    if (__builtin_expect(slot.handle.load(std::memory_order_acquire) == proc && fn != nullptr, 1))
        return fn(hwnd, msg, wParam, lParam);
    return CallProbing(proc, hwnd, msg, wParam, lParam);
}

namespace {
// Out of line, so the messages that need nothing cost a compare and a return.
[[gnu::noinline]] LRESULT DefaultClose(HWND hwnd) {
    DestroyWindow(hwnd);
    return 0;
}

[[gnu::noinline]] LRESULT DefaultIcon(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = detail::FindWindow(hwnd);
    if (!w) return 0;
    std::lock_guard<std::mutex> guard(detail::WindowLock());
    HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
    const HICON previous = slot;
    if (msg == WM_SETICON && wParam <= ICON_BIG) slot = static_cast<HICON>(lParam);
    return previous;
}
}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (__builtin_expect(msg > WM_POWERBROADCAST, 1)) return 0;  // the highest one handled here
    switch (msg) {
        case WM_NCCREATE: return 1;
        case WM_CLOSE: return DefaultClose(hwnd);
        case WM_QUERYENDSESSION: return 1;
        case WM_POWERBROADCAST: return 1;
        case WM_SETICON:
        case WM_GETICON: return DefaultIcon(hwnd, msg, wParam, lParam);
        default: return 0;
    }
}

}  // namespace platform::desktop
