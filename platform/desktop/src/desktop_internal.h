// What the desktop's modules share: the window record, the lock over every
// window's fields, and the class and procedure lookups.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"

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
// The window without the handle table, for the host thread's sends; null when
// unknown (or when the fast table is full: use FindWindow).
Window* FastWindow(HWND hwnd);
// Live windows in creation order (taken under WindowLock by the caller).
std::vector<HWND>& WindowOrder();
// Top-level, not message-only, in creation order.
std::vector<HWND> TopLevelWindows();

// The class's atom, canonical name and procedure; false when unknown.
// The function a procedure handle stands for; null when unknown.
WNDPROC ProcedureOf(ProcHandle proc);

bool LookupClass(const char* name, ATOM* atom, std::string* canonical, ProcHandle* proc);

// Queues work to run in order with posted messages (the end-session sequence).
void PostTask(std::function<void()> task);

// Milliseconds since boot, as GetTickCount counts them.
int32_t TickCount();

}  // namespace platform::desktop::detail
