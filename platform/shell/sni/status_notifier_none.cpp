// Built without sd-bus: tray icons stay the model's own.
#include "platform/shell/status_notifier.h"

namespace platform::shell::sni {

bool Start(platform::loop::Loop*, std::string* why) {
    if (why) *why = "built without libsystemd (sd-bus)";
    return false;
}
void Stop() {}
bool Running() { return false; }
std::vector<Item> Items() { return {}; }

std::vector<uint8_t> NetworkOrderPixels(const gdi::IconImage& image) {
    std::vector<uint8_t> out;
    for (uint32_t p : image.pixels)
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(p >> s));
    return out;
}

}  // namespace platform::shell::sni
