// Dialogs the language's built-ins show on the desktop.
#pragma once
#include <cstdint>
#include <string>

namespace rbhost {

// MsgBox: when the program has a window shown on the desktop, a modal
// message box with `text` and an OK button; returns once OK is clicked,
// Return pressed or the box closed (true). False, showing nothing, without
// a window of the program's (the caller then prints the text).
bool ShowMessageBox(const std::string& text);
// The message box being shown (0: none), its text and the OK button's
// centre in window coordinates.
uint32_t ShownMessageBox(std::string* text, int32_t* okX, int32_t* okY);

}  // namespace rbhost
