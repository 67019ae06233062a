// sd-bus driven by the loop: every readable turn processes all queued
// messages, then flushes what the handlers sent.
#include "dbus_on_loop.h"

#include <cstring>

namespace platform::desktop {

std::unique_ptr<BusOnLoop> BusOnLoop::Open(Which which, platform::loop::Loop* loop, std::string* why) {
    std::unique_ptr<BusOnLoop> b(new BusOnLoop());
    const int r = which == Which::System ? sd_bus_open_system(&b->bus_) : sd_bus_open_user(&b->bus_);
    if (r < 0) {
        if (why) *why = std::string(which == Which::System ? "system" : "session") + " bus: " + std::strerror(-r);
        b->bus_ = nullptr;
        return nullptr;
    }
    b->loop_ = loop;
    const int fd = sd_bus_get_fd(b->bus_);
    if (loop && fd >= 0) {
        BusOnLoop* self = b.get();
        b->watch_ = loop->addWatch(fd, platform::loop::kReadable, [self](uint32_t) { self->Process(); });
    }
    return b;
}

BusOnLoop::~BusOnLoop() {
    if (loop_ && watch_) loop_->remove(watch_);
    if (bus_) {
        sd_bus_flush(bus_);
        sd_bus_flush_close_unref(bus_);
    }
}

void BusOnLoop::Process() {
    // sd_bus_process may run handlers that close this connection's owner;
    // they only do so after it returns, through the loop.
    for (int i = 0; i < 1000; ++i)
        if (sd_bus_process(bus_, nullptr) <= 0) break;
    sd_bus_flush(bus_);
}

void BusOnLoop::Flush() {
    if (bus_) sd_bus_flush(bus_);
}

std::string BusError(const sd_bus_error* error, int r) {
    if (error && sd_bus_error_is_set(error)) return std::string(error->name) + ": " + (error->message ? error->message : "");
    return std::strerror(r < 0 ? -r : r);
}

}  // namespace platform::desktop
