// What the desktop model shows, as pixels: the background, visible top-level
// windows in creation order (each its surface, clipped to its region), the
// taskbar with the notification area and clock, tray icons blended by their
// alpha, and the balloon being shown above its icon.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::shell {

struct DesktopPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

DesktopPicture RenderDesktop();

}  // namespace platform::shell
