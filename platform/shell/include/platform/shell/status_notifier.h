// Tray icons as StatusNotifierItems on the session bus: each icon of the
// notification area gets its own connection and name
// ("org.kde.StatusNotifierItem-PID-N", object "/StatusNotifierItem"),
// registered with org.kde.StatusNotifierWatcher. The panel reads its pixmap
// (ARGB32 in network order), title and tool tip; Activate, SecondaryActivate
// and ContextMenu at (x, y) are left, middle and right clicks there, Scroll
// a hover: the notifications each icon's version expects. Host thread only.
#pragma once
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/shell/notify_icon.h"

namespace platform::shell::sni {

// False, with the reason, when the session bus or sd-bus is missing.
bool Start(platform::loop::Loop* loop, std::string* why);
void Stop();
bool Running();

struct Item {
    HWND hwnd;
    uint32_t id;
    std::string busName;
    bool registered;  // a watcher took it
};
std::vector<Item> Items();

// The IconPixmap bytes of an icon image: per pixel A, R, G, B.
std::vector<uint8_t> NetworkOrderPixels(const gdi::IconImage& image);

}  // namespace platform::shell::sni

// The fallback without a watcher: icons docked in an X system tray
// (_NET_SYSTEM_TRAY_S<screen>) by XEmbed. sni::Start uses it by itself.
namespace platform::shell::xembed {

bool Available();  // $DISPLAY has a system tray
bool Start(platform::loop::Loop* loop);
void Stop();
bool Running();
// The icon's docked window, 0 when none; Sync: handle the server's events now.
uint32_t IconWindow(HWND hwnd, uint32_t id);
void Sync();

}  // namespace platform::shell::xembed
