// Built without libxcb: the model is the only desktop.
#include "platform/desktop/x11_desktop.h"

namespace platform::desktop::x11 {

bool DisplayReachable(std::string* why) {
    if (why) *why = "built without libxcb";
    return false;
}
bool Start(platform::loop::Loop*, std::string* why, bool) { return DisplayReachable(why); }
void Stop() {}
bool Running() { return false; }
void Sync() {}
void Refresh() {}
uint32_t XWindowOf(HWND) { return 0; }

}  // namespace platform::desktop::x11
