// `rbhost run --desktop model|x11|auto`: the real Linux desktop behind the
// model. x11 (or auto with a reachable $DISPLAY) mirrors the windows on the
// X server and, where their buses answer, shows tray icons as
// StatusNotifierItems, balloons as notifications, and takes power events
// from logind and UPower. The model stays the logic either way.
#include <string>

#include "desktop_control.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/power/login_manager.h"
#include "platform/shell/desktop_notifications.h"
#include "platform/shell/status_notifier.h"
#include "rbhost/message_loop.h"

namespace rbtool {

bool StartDesktopBackends(const std::string& choice, bool screenGiven, std::string& error) {
    if (choice == "model") return true;
    if (choice != "x11" && choice != "auto") {
        error = "bad desktop " + choice + " (model, x11 or auto)";
        return false;
    }
    std::string why;
    if (!platform::desktop::x11::DisplayReachable(&why)) {
        if (choice == "auto") return true;
        error = "no X display: " + why;
        return false;
    }
    platform::loop::Loop* loop = &rbhost::HostLoop();
    platform::desktop::AttachLoop(loop);
    if (!platform::desktop::x11::Start(loop, &why, !screenGiven)) {
        error = why;
        return false;
    }
    // Each bus is optional: without it that part stays the model's alone.
    platform::shell::sni::Start(loop, nullptr);
    platform::shell::notifications::Start(loop, nullptr);
    platform::power::logind::Start(loop, nullptr);
    return true;
}

}  // namespace rbtool
