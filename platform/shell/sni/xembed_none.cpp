// Built without libxcb: no X system tray to dock in.
#include "platform/shell/status_notifier.h"

namespace platform::shell::xembed {

bool Available() { return false; }
bool Start(platform::loop::Loop*) { return false; }
void Stop() {}
bool Running() { return false; }
uint32_t IconWindow(HWND, uint32_t) { return 0; }
void Sync() {}

}  // namespace platform::shell::xembed
