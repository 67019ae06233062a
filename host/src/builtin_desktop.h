// The host's desktop classes: Graphics on a platform/gdi device context (of
// a picture or a window), Window as a real window of the desktop model, and
// the Automation module that stands in for the user in tests.
#pragma once
#include <cstdint>

#include "internal.h"

namespace rbhost {

void RegisterGraphicsClass(Runtime::Impl& impl);
void RegisterWindowClass(Runtime::Impl& impl);
void RegisterAutomationModule(Runtime::Impl& impl);

// A Graphics drawing into the picture (one reference); null when the picture
// keeps no DIB section.
HostObjectRecord* NewPictureGraphics(HostObject picture);
// A Graphics drawing into a DC the caller keeps alive (one reference).
HostObjectRecord* NewDCGraphics(uint32_t dc, int32_t width, int32_t height, HostObject keepAlive);
// A Window object's handle (0 for anything else), and the DC over a
// window's surface with its size (0 when it has none).
uint32_t WindowHandleOf(HostObject window);
uint32_t WindowSurfaceDC(uint32_t hwnd, int32_t* width, int32_t* height);
// The DC of a Graphics; 0 for anything else.
uint32_t GraphicsDC(HostObject graphics);

}  // namespace rbhost
