// The host's message loop over poll(2) and an eventfd that post() and stop()
// write to wake a waiting turn.
#include "platform/loop/loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <vector>

namespace platform::loop {
namespace {

constexpr int64_t kNsPerMs = 1000000;

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

short PollEvents(uint32_t events) {
    short e = 0;
    if (events & kReadable) e |= POLLIN;
    if (events & kWritable) e |= POLLOUT;
    return e;
}

uint32_t ReadinessOf(short revents) {
    uint32_t r = 0;
    if (revents & (POLLIN | POLLPRI)) r |= kReadable;
    if (revents & POLLOUT) r |= kWritable;
    if (revents & (POLLERR | POLLHUP | POLLNVAL)) r |= kHangup;
    return r;
}

}  // namespace

struct Loop::Handle {
    enum class Kind { Timer, Idle, Watch } kind;
    HandleId id = 0;
    std::function<void()> call;            // timer, idle
    std::function<void(uint32_t)> onReady;  // watch
    int64_t due = 0;                        // timer: when, in ns
    uint64_t armed = 0;                     // timer: arm order (its key in timers_)
    uint32_t repeatMs = 0;                  // timer
    int fd = -1;                            // watch
    uint32_t events = 0;                    // watch
    bool running = false;                   // its callback is on the stack
};

Loop::Loop() {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Loop::~Loop() {
    close();
    ::close(wakeFd_);
}

void Loop::wake() {
    const uint64_t one = 1;
    // A full counter (EAGAIN) already wakes the loop.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void Loop::drainWake() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    // Cleared after the read: a post between the two finds its callback run
    // by this turn or seen by the next turn's wait.
    std::lock_guard<std::mutex> guard(postLock_);
    signalled_ = false;
}

bool Loop::post(std::function<void()> callback) {
    if (!callback) return false;
    if (runner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        // The loop's own thread: no lock and no wake-up (it looks at taken_
        // before it waits). What other threads posted before comes first.
        if (closed_.load(std::memory_order_relaxed)) return false;
        if (hasPosted_.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(postLock_);
            taken_.append(posted_);
            hasPosted_.store(false, std::memory_order_relaxed);
        }
        taken_.push_back(std::move(callback));
        return true;
    }
    bool first;
    {
        std::lock_guard<std::mutex> guard(postLock_);
        if (closed_.load(std::memory_order_relaxed)) return false;
        posted_.push_back(std::move(callback));
        hasPosted_.store(true, std::memory_order_release);
        first = !signalled_;
        signalled_ = true;
    }
    if (first) wake();
    return true;
}

void Loop::stop() {
    stopRequested_.store(true);
    wake();
}

HandleId Loop::add(std::shared_ptr<Handle> h) {
    if (closed_.load(std::memory_order_acquire)) return 0;
    h->id = nextId_++;
    HandleId id = h->id;
    handles_.emplace(id, std::move(h));
    return id;
}

void Loop::arm(Handle& h, int64_t due) {
    timers_.erase({h.due, h.armed, h.id});
    h.due = due;
    h.armed = nextArm_++;
    timers_.insert({h.due, h.armed, h.id});
}

HandleId Loop::addTimer(uint32_t delayMs, uint32_t repeatMs, std::function<void()> callback) {
    if (!callback) return 0;
    auto h = std::make_shared<Handle>();
    h->kind = Handle::Kind::Timer;
    h->call = std::move(callback);
    h->repeatMs = repeatMs;
    Handle& timer = *h;
    HandleId id = add(std::move(h));
    if (id) arm(timer, NowNs() + static_cast<int64_t>(delayMs) * kNsPerMs);
    return id;
}

HandleId Loop::addIdle(std::function<void()> callback) {
    if (!callback) return 0;
    auto h = std::make_shared<Handle>();
    h->kind = Handle::Kind::Idle;
    h->call = std::move(callback);
    return add(std::move(h));
}

HandleId Loop::addWatch(int fd, uint32_t events, std::function<void(uint32_t)> callback) {
    if (!callback || fd < 0 || !(events & (kReadable | kWritable))) return 0;
    auto h = std::make_shared<Handle>();
    h->kind = Handle::Kind::Watch;
    h->onReady = std::move(callback);
    h->fd = fd;
    h->events = events & (kReadable | kWritable);
    return add(std::move(h));
}

bool Loop::remove(HandleId id) {
    auto it = handles_.find(id);
    if (it == handles_.end()) return false;
    const Handle& h = *it->second;
    if (h.kind == Handle::Kind::Timer) timers_.erase({h.due, h.armed, h.id});
    // A running callback keeps its handle alive through runGuarded's reference.
    handles_.erase(it);
    return true;
}

bool Loop::contains(HandleId id) const { return handles_.count(id) > 0; }

bool Loop::alive() const { return !handles_.empty(); }

size_t Loop::runGuarded(const std::shared_ptr<Handle>& h, uint32_t ready) {
    struct Running {
        Handle& h;
        explicit Running(Handle& x) : h(x) { h.running = true; }
        ~Running() { h.running = false; }
    } running(*h);
    if (h->kind == Handle::Kind::Watch) h->onReady(ready);
    else h->call();
    return 1;
}

int Loop::pollTimeout(int waitMs, int64_t now) const {
    if (waitMs == 0 || stopRequested_.load()) return 0;
    if (!taken_.empty()) return 0;
    {
        std::lock_guard<std::mutex> guard(postLock_);
        if (!posted_.empty() || closed_.load(std::memory_order_relaxed)) return 0;
    }
    for (const auto& [id, h] : handles_)
        if (h->kind == Handle::Kind::Idle && !h->running) return 0;
    int64_t wait = waitMs < 0 ? -1 : static_cast<int64_t>(waitMs) * kNsPerMs;
    for (const auto& [due, armed, id] : timers_) {
        if (handles_.at(id)->running) continue;
        int64_t until = due > now ? due - now : 0;
        if (wait < 0 || until < wait) wait = until;
        break;
    }
    if (wait < 0) return -1;
    // Round up: waking before the timer is due would make an empty turn.
    return static_cast<int>((wait + kNsPerMs - 1) / kNsPerMs);
}

size_t Loop::runWatchers(int timeout) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    std::vector<HandleId> ids;
    for (const auto& [id, h] : handles_) {
        if (h->kind != Handle::Kind::Watch || h->running) continue;
        fds.push_back({h->fd, PollEvents(h->events), 0});
        ids.push_back(id);
    }
    int n = ::poll(fds.data(), fds.size(), timeout);
    if (n <= 0) return 0;  // timed out, or a signal: the next turn looks again
    if (fds[0].revents) drainWake();
    size_t ran = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        uint32_t ready = ReadinessOf(fds[i + 1].revents);
        auto it = handles_.find(ids[i]);
        if (it == handles_.end()) continue;  // removed by an earlier callback
        std::shared_ptr<Handle> h = it->second;
        if (!(ready & (h->events | kHangup)) || h->running) continue;
        ran += runGuarded(h, ready);
    }
    return ran;
}

size_t Loop::runTimers() {
    const int64_t now = NowNs();
    const uint64_t armedBefore = nextArm_;
    std::vector<Due> due;
    for (const Due& d : timers_) {
        if (std::get<0>(d) > now) break;
        if (std::get<1>(d) < armedBefore) due.push_back(d);
    }
    size_t ran = 0;
    for (const auto& [when, armed, id] : due) {
        auto it = handles_.find(id);
        if (it == handles_.end()) continue;
        std::shared_ptr<Handle> h = it->second;
        if (h->armed != armed || h->running) continue;  // re-armed, or on the stack
        if (h->repeatMs) {
            const int64_t period = static_cast<int64_t>(h->repeatMs) * kNsPerMs;
            // Keep the cadence, but a late loop does not run a burst to catch up.
            int64_t next = h->due + period;
            arm(*h, next > now ? next : now + period);
        } else {
            remove(id);
        }
        ran += runGuarded(h, 0);
    }
    return ran;
}

size_t Loop::runPosts() {
    if (hasPosted_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(postLock_);
        taken_.append(posted_);
        hasPosted_.store(false, std::memory_order_relaxed);
    }
    const size_t count = taken_.size();
    // One at a time from the front, so a nested turn keeps the order; what
    // is posted meanwhile waits for the next turn.
    size_t ran = 0;
    for (; ran < count && !taken_.empty(); ++ran) {
        std::function<void()> callback = taken_.pop_front();
        callback();
    }
    return ran;
}

size_t Loop::runIdle() {
    std::vector<HandleId> ids;
    for (const auto& [id, h] : handles_)
        if (h->kind == Handle::Kind::Idle) ids.push_back(id);
    size_t ran = 0;
    for (HandleId id : ids) {
        auto it = handles_.find(id);
        if (it == handles_.end() || it->second->running) continue;
        std::shared_ptr<Handle> h = it->second;
        ran += runGuarded(h, 0);
    }
    return ran;
}

size_t Loop::runOnce(int waitMs) {
    if (closed_.load(std::memory_order_acquire)) return 0;
    const std::thread::id self = std::this_thread::get_id();
    if (runner_.load(std::memory_order_relaxed) != self) runner_.store(self, std::memory_order_relaxed);
    size_t ran = runWatchers(pollTimeout(waitMs, NowNs()));
    ran += runTimers();
    ran += runPosts();
    ran += runIdle();
    return ran;
}

void Loop::run() {
    while (!stopRequested_.load() && alive()) runOnce(-1);
    stopRequested_.store(false);
}

void Loop::close() {
    Ring<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(postLock_);
        closed_.store(true, std::memory_order_release);
        dropped.swap(posted_);
        hasPosted_.store(false, std::memory_order_relaxed);
    }
    dropped.append(taken_);
    // Callbacks are destroyed outside the lock: their captures may post.
    std::map<HandleId, std::shared_ptr<Handle>> handles;
    handles.swap(handles_);
    timers_.clear();
}

}  // namespace platform::loop
