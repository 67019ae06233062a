// ConsoleStateZPX: a snapshot of the console's screen buffer, filled by
// WindowsConsoleZPX.State.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"

namespace windows {

struct ConsoleStateData {
    int32_t width, height;
    int32_t cursorX, cursorY;
    int32_t textColor, backColor;
    int32_t windowLeft, windowTop, windowWidth, windowHeight;
    int32_t maxWidth, maxHeight;
};

// Instance data of a ConsoleStateZPX object, or null.
ConsoleStateData* ConsoleStateOf(HostObject o);

}  // namespace windows
