// Window procedures as handles: a GWL_WNDPROC slot is 32 bits, so it holds a
// handle that only CallWindowProcA turns back into the function (Windows too
// may hand out "a handle rather than an address"). One handle per function,
// for the life of the process.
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
    if (handle) t.byFunction.emplace(proc, handle);
    return handle;
}

LRESULT CallWindowProcA(ProcHandle proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto found = h::Find<Procedure>(proc, h::Kind::WindowProcedure);
    return found ? found->fn(hwnd, msg, wParam, lParam) : 0;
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
