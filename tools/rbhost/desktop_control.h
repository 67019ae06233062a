// The desktop options of `rbhost run` (--screen, --taskbar, --shell-version,
// --no-entry, --desktop-control, --desktop), applied before plug-ins load, and the
// desktop control: the automation verbs as JSON lines on a Unix socket,
// served in the host's loop, with `rbhost desktop PATH VERB [ARG ...]` as
// its client.
#pragma once
#include <string>
#include <vector>

namespace rbtool {

// Takes the desktop options out of `args` (those before the program) and
// applies them; false with `error` for a bad value.
bool ApplyDesktopOptions(std::vector<std::string>& args, std::string& error);

// `--desktop model|x11|auto` (default auto: X11 when $DISPLAY names a
// reachable server): starts the real desktop backends on the host's loop;
// a screen or taskbar given on the command line stays the model's.
bool StartDesktopBackends(const std::string& choice, bool screenGiven, std::string& error);

// `rbhost desktop PATH VERB [ARG ...]`: exit status 0 when the verb ran.
int DesktopClient(int argc, char** argv);

}  // namespace rbtool
