// The desktop model mirrored on an X server (libxcb, with SHAPE): every
// top-level window of the model is an X window showing its surface bitmap,
// titled with _NET_WM_NAME, iconed with _NET_WM_ICON and shaped by its
// region; X pointer, button, key, expose, configure and close events become
// the model's messages on the loop; the screen size, its DPI, the taskbar
// (_NET_WORKAREA, else the panels' struts) and the colour profile
// (_ICC_PROFILE) come from the root window. The model stays the logic:
// automation and screenshots keep working beside it. Host thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/loop/loop.h"

namespace platform::desktop::x11 {

// Whether $DISPLAY names a server that takes a connection (why not, else).
bool DisplayReachable(std::string* why);

// Connects to $DISPLAY and mirrors the model on `loop` (every 20 ms and on
// each X event). With followScreen false the model keeps the screen and
// taskbar it was given. False, with the reason, without a server or libxcb.
bool Start(platform::loop::Loop* loop, std::string* why, bool followScreen = true);
void Stop();
bool Running();

// Pushes every window's state and pixels now and waits until the server has
// them (tests; the loop does the same by itself).
void Sync();
// One sync pass (what the loop's timer does) and a round trip: the server
// has what the model shows now.
void Refresh();
// The X window of a model window, 0 when none.
uint32_t XWindowOf(HWND hwnd);

}  // namespace platform::desktop::x11
