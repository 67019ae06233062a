// The library's shell entries and shell version, looked up once at
// registration.
#pragma once
#include "core/TrayIcon.h"

namespace windows {

void LoadShell();
const ShellEntries& Shell();
uint32_t ShellVersion();

}  // namespace windows
