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

// Has the movie engine show its compression settings dialog here: a modal
// "Compression Settings" window (same class and rule as the message box)
// with the compressors, the quality steps, OK and Cancel.
void InstallCompressionDialog();
// The settings dialog being shown (0: none) and its selected compressor
// (four characters) and quality.
uint32_t ShownCompressionDialog(std::string* compressor, uint32_t* quality);
// The centre, in window coordinates, of a control of the shown dialog: a
// compressor by four-character code or name, a quality step by value
// ("768") or name ("High"), a button "OK" or "Cancel". False when none is
// shown or there is no such control.
enum class CompressionControl { Compressor, Quality, Button };
bool CompressionDialogControl(CompressionControl kind, const std::string& name, int32_t* x, int32_t* y);

}  // namespace rbhost
