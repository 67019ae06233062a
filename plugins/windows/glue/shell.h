// The library's shell entries and shell version, looked up once at
// registration.
#pragma once
#include "core/tray_icon.h"

namespace windows {

void LoadShell();
const ShellEntries& Shell();
uint32_t ShellVersion();

}  // namespace windows
