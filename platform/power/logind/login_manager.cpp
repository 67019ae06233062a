// logind and UPower on the system bus → the model's power broadcasts. Every
// handler runs on the host thread (the bus is served by the host's loop).
#include "platform/power/login_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "dbus_on_loop.h"
#include "platform/desktop/desktop.h"
#include "platform/power/power.h"

namespace platform::power::logind {
namespace {

namespace desktop = platform::desktop;

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kUPower = "org.freedesktop.UPower";
constexpr const char* kUPowerPath = "/org/freedesktop/UPower";
constexpr const char* kDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr uint32_t kWarningLow = 3;  // UPower: 3 low, 4 critical, 5 action

struct Source {
    std::unique_ptr<desktop::BusOnLoop> bus;
    platform::loop::Loop* loop = nullptr;
    sd_bus_slot* sleepSlot = nullptr;
    sd_bus_slot* managerSlot = nullptr;
    sd_bus_slot* deviceSlot = nullptr;
    int inhibitor = -1;
    bool sleeping = false;
    // Last seen UPower values, so repeated equal values are no change.
    int onBattery = -1;
    double percentage = -1;
    uint32_t warning = 0;

    ~Source() {
        sd_bus_slot_unref(sleepSlot);
        sd_bus_slot_unref(managerSlot);
        sd_bus_slot_unref(deviceSlot);
        if (inhibitor >= 0) close(inhibitor);
    }
};

// The host thread's only: Start, Stop and every handler run there.
Source* gSource = nullptr;

bool AnyReceiver() {
    for (const auto& w : desktop::Windows())
        if (w.topLevel && !w.messageOnly) return true;
    return false;
}

void Release(Source& s) {
    if (s.inhibitor >= 0) close(s.inhibitor);
    s.inhibitor = -1;
}

void Take(Source& s) {
    if (s.inhibitor >= 0) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(s.bus->bus(), kLogin, kLoginPath, kLoginManager, "Inhibit", &error, &reply, "ssss",
                                     "sleep", "rbhost", "host code answers power events", "delay");
    int fd = -1;
    if (r >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) s.inhibitor = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

// Holds the inhibitor exactly while a receiver exists and no sleep is under way.
void Refresh() {
    if (!gSource) return;
    if (!gSource->sleeping && AnyReceiver())
        Take(*gSource);
    else if (!gSource->sleeping)
        Release(*gSource);
}

int OnPrepareForSleep(sd_bus_message* m, void*, sd_bus_error*) {
    int starting = 0;
    if (sd_bus_message_read(m, "b", &starting) < 0 || !gSource) return 0;
    if (starting) {
        gSource->sleeping = true;
        AnnounceSuspend();
        Release(*gSource);
    } else {
        gSource->sleeping = false;
        Resume();
        Refresh();
    }
    return 0;
}

int OnProperties(sd_bus_message* m, void*, sd_bus_error*) {
    if (!gSource) return 0;
    Source& s = *gSource;
    const char* iface = nullptr;
    if (sd_bus_message_read(m, "s", &iface) < 0) return 0;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
    bool changed = false, low = false;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0) break;
        const std::string k = key;
        if (k == "OnBattery") {
            int b = 0;
            if (sd_bus_message_read(m, "v", "b", &b) < 0) break;
            if (b != s.onBattery) changed = true;
            s.onBattery = b;
        } else if (k == "Percentage") {
            double p = 0;
            if (sd_bus_message_read(m, "v", "d", &p) < 0) break;
            if (p != s.percentage) changed = true;
            s.percentage = p;
        } else if (k == "WarningLevel") {
            uint32_t w = 0;
            if (sd_bus_message_read(m, "v", "u", &w) < 0) break;
            if (w != s.warning) changed = true;
            if (w >= kWarningLow && s.warning < kWarningLow) low = true;
            s.warning = w;
        } else if (sd_bus_message_skip(m, "v") < 0) {
            break;
        }
        sd_bus_message_exit_container(m);
    }
    if (changed) PowerStatusChange();
    if (low) BatteryLow();
    return 0;
}

template <typename T>
void ReadProperty(Source& s, const char* path, const char* iface, const char* name, char type, T* out) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(s.bus->bus(), kUPower, path, iface, name, &error, &reply, std::string(1, type).c_str()) >= 0) {
        T v{};
        if (sd_bus_message_read(reply, "v", std::string(1, type).c_str(), &v) >= 0) *out = v;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

}  // namespace

bool Start(platform::loop::Loop* loop, std::string* why) {
    static std::once_flag listeners;
    std::call_once(listeners, [] {
        desktop::AddWindowCreatedListener([](desktop::HWND) { Refresh(); });
        desktop::AddWindowDestroyedListener([](desktop::HWND) { Refresh(); });
    });
    Stop();
    auto s = std::make_unique<Source>();
    s->loop = loop;
    s->bus = desktop::BusOnLoop::Open(desktop::BusOnLoop::Which::System, loop, why);
    if (!s->bus) return false;
    sd_bus* bus = s->bus->bus();
    int r = sd_bus_match_signal(bus, &s->sleepSlot, kLogin, kLoginPath, kLoginManager, "PrepareForSleep",
                                &OnPrepareForSleep, nullptr);
    if (r >= 0)
        r = sd_bus_match_signal(bus, &s->managerSlot, kUPower, kUPowerPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &OnProperties, nullptr);
    if (r >= 0)
        r = sd_bus_match_signal(bus, &s->deviceSlot, kUPower, kDisplayDevice, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &OnProperties, nullptr);
    if (r < 0) {
        if (why) *why = "cannot watch logind and UPower: " + desktop::BusError(nullptr, r);
        return false;
    }
    ReadProperty(*s, kUPowerPath, kUPower, "OnBattery", 'b', &s->onBattery);
    ReadProperty(*s, kDisplayDevice, "org.freedesktop.UPower.Device", "Percentage", 'd', &s->percentage);
    ReadProperty(*s, kDisplayDevice, "org.freedesktop.UPower.Device", "WarningLevel", 'u', &s->warning);
    gSource = s.release();
    Refresh();
    gSource->bus->Flush();
    return true;
}

void Stop() {
    delete gSource;
    gSource = nullptr;
}

bool Running() { return gSource != nullptr; }

bool SleepDelayHeld() { return gSource && gSource->inhibitor >= 0; }

}  // namespace platform::power::logind
