// What the tray and balloon backend tests undo after each test, in order:
// the backend, the messages it posted, every window, the notification area,
// the loop and the private bus's address.
#pragma once
#include <cstdlib>

#include "platform/desktop/desktop.h"
#include "platform/shell/notify_icon.h"

namespace shelltest {

inline void EndBackendTest(void (*stopBackend)()) {
    namespace desktop = platform::desktop;
    stopBackend();
    desktop::DispatchPostedMessages();
    for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
    platform::shell::ResetNotificationAreaForTesting();
    desktop::AttachLoop(nullptr);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace shelltest
