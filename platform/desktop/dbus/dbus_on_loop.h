// One sd-bus connection served by the host's loop: its descriptor is watched
// there, so signal and method handlers run on the host thread. The buses are
// the ones DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS name.
#pragma once
#include <systemd/sd-bus.h>

#include <memory>
#include <string>

#include "platform/loop/loop.h"

namespace platform::desktop {

class BusOnLoop {
public:
    enum class Which { Session, System };
    // Null, with the reason in *why, when the bus cannot be reached.
    static std::unique_ptr<BusOnLoop> Open(Which which, platform::loop::Loop* loop, std::string* why);
    ~BusOnLoop();
    BusOnLoop(const BusOnLoop&) = delete;
    BusOnLoop& operator=(const BusOnLoop&) = delete;

    sd_bus* bus() const { return bus_; }
    // Sends what is queued (after sd_bus_send and emitted signals).
    void Flush();

private:
    BusOnLoop() = default;
    void Process();

    sd_bus* bus_ = nullptr;
    platform::loop::Loop* loop_ = nullptr;
    platform::loop::HandleId watch_ = 0;
};

// The text of an sd-bus error or errno, for reports.
std::string BusError(const sd_bus_error* error, int r);

}  // namespace platform::desktop
