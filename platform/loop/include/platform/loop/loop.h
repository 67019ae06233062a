// The host's message loop: callbacks posted from any thread, timers, idle work
// and watchers of file descriptors, all run on the thread that runs the loop
// (the host's thread). Modelled on libuv's loop: handles are numbers the loop
// hands out (never 0, never reused by one loop), removed with remove(); a
// callback may remove its own handle or any other, add new ones and run a
// nested turn. A handle whose callback is running is skipped by nested turns,
// so no callback re-enters itself.
//
// Threads: post() and stop() may be called from any thread; everything else
// only from the loop's thread.
//
// Time: milliseconds on CLOCK_MONOTONIC. Timers due at the same moment run in
// the order they were (re)armed; a timer armed during a turn runs at the
// earliest in the next turn.
//
// Exceptions: a callback that throws leaves the loop consistent; the exception
// leaves runOnce()/run(), and the rest of that turn's work waits for the next.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "platform/loop/ring.h"

namespace platform::loop {

using HandleId = uint64_t;  // 0 is no handle

// What a descriptor watcher waits for, and what its callback is told.
enum Readiness : uint32_t {
    kReadable = 1,
    kWritable = 2,
    kHangup = 4,  // error, hang-up or a closed descriptor: always reported
};

class Loop {
public:
    // Throws std::system_error when the wake-up descriptor cannot be made.
    Loop();
    ~Loop();  // close()
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // --- any thread ---
    // Queues `callback` to run on the loop's thread in the next turn, in the
    // order of posting; wakes a waiting turn. False once the loop is closed
    // (the callback is dropped).
    bool post(std::function<void()> callback);
    // run() returns after its current turn; a waiting turn wakes.
    void stop();

    // --- the loop's thread ---
    // Runs `callback` once after delayMs, then every repeatMs (0: once only;
    // a one-shot timer's handle is gone when its callback runs).
    HandleId addTimer(uint32_t delayMs, uint32_t repeatMs, std::function<void()> callback);
    // Runs `callback` every turn; while one exists, turns do not wait.
    HandleId addIdle(std::function<void()> callback);
    // Runs `callback(ready)` each turn in which `fd` is ready for `events`
    // (kReadable | kWritable); `ready` holds what is ready, with kHangup.
    // The descriptor stays the caller's: remove the watcher before closing it.
    HandleId addWatch(int fd, uint32_t events, std::function<void(uint32_t ready)> callback);
    // False when `id` is not (or no longer) registered. Safe inside any
    // callback; the removed callback does not run again.
    bool remove(HandleId id);
    bool contains(HandleId id) const;
    bool alive() const;  // any timer, idle handle or watcher registered

    // One turn: waits up to waitMs (0: not at all; negative: without limit)
    // until a timer is due, a watched descriptor is ready, a callback is
    // posted or stop() is called, then runs what is ready: watchers, due
    // timers, posted callbacks, idle work. Returns how many callbacks ran.
    size_t runOnce(int waitMs);
    // Turns until stop() is called or no handle remains.
    void run();
    // Removes every handle and drops callbacks not yet run; later posts are
    // refused and turns do nothing. Idempotent.
    void close();

private:
    struct Handle;
    using Due = std::tuple<int64_t, uint64_t, HandleId>;  // (due ns, arm order, id)

    HandleId add(std::shared_ptr<Handle> h);
    void arm(Handle& h, int64_t due);
    int pollTimeout(int waitMs, int64_t now) const;
    size_t runWatchers(int timeout);
    size_t runTimers();
    size_t runPosts();
    size_t runIdle();
    size_t runGuarded(const std::shared_ptr<Handle>& h, uint32_t ready);
    void wake();
    void drainWake();

    // Guarded by postLock_: callbacks posted by other threads.
    mutable std::mutex postLock_;
    Ring<std::function<void()>> posted_;
    // The wake-up descriptor was written and not yet drained: later posts
    // need not write it again (one system call per turn, not per post).
    bool signalled_ = false;
    // Written under postLock_, read without it.
    std::atomic<bool> closed_{false};
    std::atomic<bool> hasPosted_{false};  // posted_ is not empty

    std::atomic<bool> stopRequested_{false};
    int wakeFd_ = -1;  // eventfd: written by post() and stop()

    // The loop's thread only: posts taken from posted_ and the loop thread's
    // own posts (no lock), run from the front (a nested turn goes on with
    // them, in order). Everything in it was posted before what is in posted_.
    Ring<std::function<void()>> taken_;
    std::atomic<std::thread::id> runner_{};  // the thread of the latest turn

    // The loop's thread only.
    std::map<HandleId, std::shared_ptr<Handle>> handles_;
    std::set<Due> timers_;
    HandleId nextId_ = 1;
    uint64_t nextArm_ = 1;
};

}  // namespace platform::loop
