// The end of a session, modelled and recorded, never carried out: no
// shutdown, reboot, power-off or logoff ever reaches the machine, and the
// process keeps running whatever windows answer.
#include <mutex>

#include "desktop_internal.h"
#include "platform/files/files.h"

namespace platform::desktop {
namespace {

struct Session {
    std::mutex lock;
    std::vector<ShutdownRequest> requests;
    int ending = 0;  // sequences started and not finished
};

Session& State() {
    static auto* s = new Session();
    return *s;
}

constexpr uint32_t kNeedsPrivilege = EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF | EWX_HYBRID_SHUTDOWN;

}  // namespace

namespace detail {

bool SessionEnding() {
    Session& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.ending > 0;
}

void ResetSessionForTesting() {
    Session& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.requests.clear();
    s.ending = 0;
}

}  // namespace detail

bool ExitWindowsEx(uint32_t mode, uint32_t reason) {
    Session& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    ShutdownRequest r{mode, reason, false, 0, false, false};
    if (mode & kNeedsPrivilege) {
        r.lastError = ERROR_PRIVILEGE_NOT_HELD;
        s.requests.push_back(r);
        guard.unlock();
        files::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return false;
    }
    r.accepted = true;
    const size_t index = s.requests.size();
    s.requests.push_back(r);
    if (mode & (EWX_FORCE | EWX_FORCEIFHUNG)) return true;  // forced: nobody is asked
    ++s.ending;
    guard.unlock();
    // Asynchronous, as on Windows: the windows are asked in a later turn.
    detail::PostTask([index] {
        std::vector<HWND> windows = detail::TopLevelWindows();
        bool vetoed = false;
        for (HWND w : windows)
            if (IsWindow(w) && SendMessageA(w, WM_QUERYENDSESSION, 0, 0) == 0) vetoed = true;
        for (HWND w : windows)
            if (IsWindow(w)) SendMessageA(w, WM_ENDSESSION, vetoed ? 0 : 1, 0);
        Session& st = State();
        std::lock_guard<std::mutex> g(st.lock);
        if (index < st.requests.size()) {
            st.requests[index].queried = true;
            st.requests[index].vetoed = vetoed;
        }
        if (st.ending > 0) --st.ending;
    });
    return true;
}

std::vector<ShutdownRequest> ShutdownRequests() {
    Session& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.requests;
}

}  // namespace platform::desktop
