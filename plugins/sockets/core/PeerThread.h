// The background thread of a TCP endpoint or listener: started by the host's
// thread, stopped by setting the stop request and waiting for its end. The
// thread clears the request as its last action.
#pragma once
#include <atomic>
#include <system_error>
#include <thread>

namespace tidewire {

// True on a peer thread; peer threads never call host code.
inline thread_local bool tOnPeerThread = false;

struct PeerThread {
    std::thread thread;
    std::atomic<bool> stopRequest{false};

    bool Running() const { return thread.joinable(); }

    // false when the system has no thread to give.
    template <typename Loop>
    bool Start(Loop loop) {
        stopRequest.store(false);
        try {
            thread = std::thread([this, loop] {
                tOnPeerThread = true;
                loop();
                stopRequest.store(false);
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void Stop() {
        if (!thread.joinable()) return;
        stopRequest.store(true);
        thread.join();
        thread = std::thread();
    }

    bool StopRequested() const { return stopRequest.load(); }
};

// The peer threads' wait on their event object, in milliseconds.
constexpr uint32_t kPeerWaitMs = 10;

}  // namespace tidewire
