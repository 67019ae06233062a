// The notification area's balloons ↔ org.freedesktop.Notifications. One
// balloon shows at a time, so one server notification is ours at a time.
#include <memory>

#include "dbus_on_loop.h"
#include "platform/shell/desktop_notifications.h"
#include "platform/shell/notify_icon.h"
#include "../src/utf16.h"

namespace platform::shell::notifications {
namespace {

namespace desktop = platform::desktop;

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kIface = "org.freedesktop.Notifications";

struct Server {
    std::unique_ptr<desktop::BusOnLoop> bus;
    sd_bus_slot* closedSlot = nullptr;
    sd_bus_slot* actionSlot = nullptr;
    uint32_t current = 0;  // the server's id of the balloon shown, 0: none
    HWND hwnd = 0;
    uint32_t iconId = 0;

    ~Server() {
        sd_bus_slot_unref(closedSlot);
        sd_bus_slot_unref(actionSlot);
    }
};

Server* gServer = nullptr;  // the host thread's

void Shown(Server& s, const BalloonEvent& e) {
    const Look look = LookOf(e.balloon.infoFlags);
    const std::string title = detail::Utf8FromUtf16(e.balloon.title), text = detail::Utf8FromUtf16(e.balloon.text);
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    uint32_t id = 0;
    int r = sd_bus_message_new_method_call(s.bus->bus(), &call, kName, kPath, kIface, "Notify");
    if (r >= 0) r = sd_bus_message_append(call, "susss", "rbhost", 0u, look.icon, title.c_str(), text.c_str());
    if (r >= 0) r = sd_bus_message_append(call, "as", 2, "default", "");
    if (r >= 0) r = sd_bus_message_append(call, "a{sv}", 1, "urgency", "y", look.urgency);
    if (r >= 0) r = sd_bus_message_append(call, "i", static_cast<int32_t>(e.balloon.timeoutMs));
    if (r >= 0) r = sd_bus_call(s.bus->bus(), call, 0, &error, &reply);
    if (r >= 0 && sd_bus_message_read(reply, "u", &id) >= 0 && id != 0) {
        s.current = id;
        s.hwnd = e.hwnd;
        s.iconId = e.id;
    }
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

void Ended(Server& s, const BalloonEvent& e) {
    if (!s.current || e.hwnd != s.hwnd || e.id != s.iconId) return;
    const uint32_t id = s.current;
    s.current = 0;
    sd_bus_call_method_async(s.bus->bus(), nullptr, kName, kPath, kIface, "CloseNotification", nullptr, nullptr, "u", id);
    s.bus->Flush();
}

// Ends our balloon with `code` once the server says it is gone or clicked.
void EndCurrent(uint32_t id, uint32_t code) {
    if (!gServer || !gServer->current || gServer->current != id) return;
    gServer->current = 0;  // not to be closed again
    EndBalloonOf(gServer->hwnd, gServer->iconId, code);
}

int OnClosed(sd_bus_message* m, void*, sd_bus_error*) {
    uint32_t id = 0, reason = 0;
    if (sd_bus_message_read(m, "uu", &id, &reason) < 0) return 0;
    EndCurrent(id, reason == 1 ? NIN_BALLOONTIMEOUT : NIN_BALLOONHIDE);
    return 0;
}

int OnAction(sd_bus_message* m, void*, sd_bus_error*) {
    uint32_t id = 0;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "us", &id, &key) < 0 || std::string(key) != "default") return 0;
    EndCurrent(id, NIN_BALLOONUSERCLICK);
    return 0;
}

}  // namespace

Look LookOf(uint32_t infoFlags) {
    switch (infoFlags & 0xF) {
        case NIIF_INFO: return {"dialog-information", 1};
        case NIIF_WARNING: return {"dialog-warning", 1};
        case NIIF_ERROR: return {"dialog-error", 2};
        default: return {"", 0};
    }
}

bool Start(platform::loop::Loop* loop, std::string* why) {
    Stop();
    auto s = std::make_unique<Server>();
    s->bus = desktop::BusOnLoop::Open(desktop::BusOnLoop::Which::Session, loop, why);
    if (!s->bus) return false;
    int r = sd_bus_match_signal(s->bus->bus(), &s->closedSlot, kName, kPath, kIface, "NotificationClosed", &OnClosed, nullptr);
    if (r >= 0)
        r = sd_bus_match_signal(s->bus->bus(), &s->actionSlot, kName, kPath, kIface, "ActionInvoked", &OnAction, nullptr);
    if (r < 0) {
        if (why) *why = "cannot watch the notification server: " + desktop::BusError(nullptr, r);
        return false;
    }
    gServer = s.release();
    SetBalloonListener([](const BalloonEvent& e) {
        if (!gServer) return;
        if (e.shown)
            Shown(*gServer, e);
        else
            Ended(*gServer, e);
    });
    return true;
}

void Stop() {
    if (!gServer) return;
    SetBalloonListener(nullptr);
    delete gServer;
    gServer = nullptr;
}

bool Running() { return gServer != nullptr; }

}  // namespace platform::shell::notifications
