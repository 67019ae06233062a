// What the desktop's modules share: the window record, the lock over every
// window's fields, and the class and procedure lookups.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"

// The library's own, reached without the PLT: messages go through these
// lookups several times each.
#define RB_DESKTOP_HIDDEN __attribute__((visibility("hidden")))

namespace platform::desktop::detail {

struct Window {
    HWND hwnd = 0;
    ATOM atom = 0;
    std::string className;
    std::string title;
    RECT rect{};
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t id = 0;
    HWND parent = 0;
    bool messageOnly = false;
    std::atomic<ProcHandle> proc{0};  // read without the lock by every message
    std::atomic<WNDPROC> procFn{nullptr};  // what proc stands for
    int64_t userData = 0;
    HICON smallIcon = 0;
    HICON bigIcon = 0;
    HRGN region = 0;
    uint32_t surface = 0;
    bool destroying = false;
};

// Guards every Window's fields and the creation-order list.
std::mutex& WindowLock();
std::shared_ptr<Window> FindWindow(HWND hwnd);
// Window handles are never reused, so a slot keeps its handle for good and a
// destroyed window leaves its slot with a null window. Written on the host
// thread by creation and destruction; read by its sends.
// A slot also holds the function of the window's procedure, so a send is two
// loads from one line and a jump.
constexpr size_t kFastWindows = 4096;
struct alignas(32) FastWindowSlot {
    std::atomic<HWND> hwnd{0};
    std::atomic<WNDPROC> fn{nullptr};
    std::atomic<Window*> window{nullptr};
};
extern RB_DESKTOP_HIDDEN FastWindowSlot gFastWindows[kFastWindows];
// Creation, destruction (null) and a new procedure of `hwnd` (host thread).
RB_DESKTOP_HIDDEN void RememberFast(HWND hwnd, Window* w);

// The window without the handle table, for the host thread's sends; null when
// unknown (or when the fast table is full: use FindWindow). The first slot
// inline, the probing that collisions need out of line.
RB_DESKTOP_HIDDEN Window* FastWindowProbing(HWND hwnd);
inline Window* FastWindow(HWND hwnd) {
    const FastWindowSlot& slot = gFastWindows[hwnd & (kFastWindows - 1)];
    const HWND seen = slot.hwnd.load(std::memory_order_acquire);
    if (seen == hwnd && hwnd) return slot.window.load(std::memory_order_acquire);
    return seen == 0 ? nullptr : FastWindowProbing(hwnd);
}

// Live windows in creation order (taken under WindowLock by the caller).
std::vector<HWND>& WindowOrder();
// Top-level, not message-only, in creation order.
std::vector<HWND> TopLevelWindows();

// Procedures are never given back, so a handle once read stays valid: a
// small open-addressed table, written under the procedures' lock and read
// without it.
constexpr size_t kFastProcs = 512;
struct alignas(16) FastProcSlot {
    std::atomic<ProcHandle> handle{0};
    std::atomic<WNDPROC> fn{nullptr};
};
extern RB_DESKTOP_HIDDEN FastProcSlot gFastProcs[kFastProcs];

// The function a procedure handle stands for; null when unknown.
RB_DESKTOP_HIDDEN WNDPROC ProcedureProbing(ProcHandle proc);
inline WNDPROC ProcedureOf(ProcHandle proc) {
    const FastProcSlot& slot = gFastProcs[proc & (kFastProcs - 1)];
    if (slot.handle.load(std::memory_order_acquire) == proc && proc) return slot.fn.load(std::memory_order_relaxed);
    return ProcedureProbing(proc);
}

// The class's atom, canonical name and procedure; false when unknown.

bool LookupClass(const char* name, ATOM* atom, std::string* canonical, ProcHandle* proc);

// Queues work to run in order with posted messages (the end-session sequence).
void PostTask(std::function<void()> task);

// Milliseconds since boot, as GetTickCount counts them: on the coarse clock
// (its tick is a few ms, as Windows' is), plus the time spent suspended.
RB_DESKTOP_HIDDEN int32_t TickCount();
// The same, with the suspended time measured again (two precise clock reads).
RB_DESKTOP_HIDDEN int32_t TickCountRemeasured();

// The cursor, x in the low and y in the high 16 bits (GetMessagePos' form);
// kept beside the screen's state so posting reads it without the lock.
extern RB_DESKTOP_HIDDEN std::atomic<uint32_t> gCursorPacked;
inline uint32_t PackPoint(POINT p) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x);
}

}  // namespace platform::desktop::detail
