// Built without sd-bus: balloons stay the model's own.
#include "platform/shell/desktop_notifications.h"
#include "platform/shell/notify_icon.h"

namespace platform::shell::notifications {

bool Start(platform::loop::Loop*, std::string* why) {
    if (why) *why = "built without libsystemd (sd-bus)";
    return false;
}
void Stop() {}
bool Running() { return false; }

Look LookOf(uint32_t infoFlags) {
    switch (infoFlags & 0xF) {
        case NIIF_INFO: return {"dialog-information", 1};
        case NIIF_WARNING: return {"dialog-warning", 1};
        case NIIF_ERROR: return {"dialog-error", 2};
        default: return {"", 0};
    }
}

}  // namespace platform::shell::notifications
