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
// The DC of a Graphics; 0 for anything else.
uint32_t GraphicsDC(HostObject graphics);

}  // namespace rbhost
