// Built without sd-bus: the real power source is missing.
#include "platform/power/login_manager.h"

namespace platform::power::logind {

bool Start(platform::loop::Loop*, std::string* why) {
    if (why) *why = "built without libsystemd (sd-bus)";
    return false;
}
void Stop() {}
bool Running() { return false; }
bool SleepDelayHeld() { return false; }

}  // namespace platform::power::logind
