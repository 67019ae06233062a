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

// Procedures are never given back, so a handle once read stays valid: a
// small open-addressed table, written under the lock and read without it,
// answers CallWindowProcA without the handle table (messages go through it
// two or three times each).
constexpr size_t kFast = 512;

struct Procedures {
    std::mutex lock;
    std::map<WNDPROC, ProcHandle> byFunction;
    std::atomic<ProcHandle> fastHandle[kFast] = {};
    std::atomic<WNDPROC> fastProc[kFast] = {};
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
    for (size_t i = 0; i < kFast; ++i) {
        const size_t slot = (handle + i) % kFast;
        if (t.fastHandle[slot].load(std::memory_order_relaxed) != 0) continue;
        t.fastProc[slot].store(proc, std::memory_order_relaxed);
        t.fastHandle[slot].store(handle, std::memory_order_release);
        break;
    }
    return handle;
}

namespace detail {

WNDPROC ProcedureOf(ProcHandle proc) {
    Procedures& t = Table();
    for (size_t i = 0; i < kFast && proc; ++i) {
        const size_t slot = (proc + i) & (kFast - 1);
        const ProcHandle seen = t.fastHandle[slot].load(std::memory_order_acquire);
        if (seen == proc) return t.fastProc[slot].load(std::memory_order_relaxed);
        if (seen == 0) break;
    }
    auto found = h::Find<Procedure>(proc, h::Kind::WindowProcedure);
    return found ? found->fn : nullptr;
}

}  // namespace detail

LRESULT CallWindowProcA(ProcHandle proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC fn = detail::ProcedureOf(proc);
    return fn ? fn(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE: return 1;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_QUERYENDSESSION: return 1;
        case WM_POWERBROADCAST: return 1;
        case WM_SETICON:
        case WM_GETICON: {
            auto w = detail::FindWindow(hwnd);
            if (!w) return 0;
            std::lock_guard<std::mutex> guard(detail::WindowLock());
            HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
            const HICON previous = slot;
            if (msg == WM_SETICON && wParam <= ICON_BIG) slot = static_cast<HICON>(lParam);
            return previous;
        }
        default: return 0;
    }
}

}  // namespace platform::desktop
