// Sent and posted messages. Posted ones wait in one queue with the cursor
// position and time of their posting; each post asks the attached loop for
// one dispatch, so messages keep their order among the loop's other posts.
// The host thread dispatches from its own part of the queue, which it fills
// from the shared part when it runs dry (one lock for many messages) and
// which its own posts join without the lock.
// GetMessagePos/GetMessageTime answer from the message being dispatched.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <time.h>

#include "desktop_internal.h"
#include "platform/files/files.h"
#include "platform/loop/loop.h"
#include "platform/loop/ring.h"

namespace platform::desktop {
namespace {

struct Posted {
    HWND hwnd = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t pos = 0;
    int32_t time = 0;
    std::unique_ptr<std::function<void()>> task;  // instead of a message (rare: kept out of line)
};

struct Queue {
    std::mutex lock;
    platform::loop::Ring<Posted> items;  // guarded by lock: other threads' posts
    std::atomic<bool> hasItems{false};   // items is not empty (written under lock)
    // The host thread's (the one that dispatched last): taken from items,
    // and its own posts; dispatched from the front (a nested dispatch goes on
    // with it, in order). Everything in it was posted before what is in items.
    platform::loop::Ring<Posted> taken;
    std::atomic<size_t> takenCount{0};  // taken's size, for other threads
    std::atomic<std::thread::id> host{};
    std::atomic<platform::loop::Loop*> loop{nullptr};

    // The host thread, with the lock held or items known empty.
    void takeItems() {
        taken.append(items);
        hasItems.store(false, std::memory_order_relaxed);
        takenCount.store(taken.size(), std::memory_order_relaxed);
    }
};

Queue& Messages() {
    static auto* q = new Queue();
    return *q;
}

// The dispatch context (host thread).
std::atomic<uint32_t> gPos{0};
std::atomic<int32_t> gTime{0};

bool DispatchOne();

// A post into an empty queue measures the suspended time again, so the
// coarse clock cannot lag a resume for long.
int32_t StampOf(bool idle) { return idle ? detail::TickCountRemeasured() : detail::TickCount(); }

void Enqueue(Posted item) {
    Queue& q = Messages();
    if (q.host.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        // The host thread's own post: after what others posted before it.
        if (q.hasItems.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(q.lock);
            q.takeItems();
        }
        if (!item.task) item.time = StampOf(q.taken.empty());
        q.taken.push_back(std::move(item));
        q.takenCount.store(q.taken.size(), std::memory_order_relaxed);
    } else {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!item.task) item.time = StampOf(q.items.empty() && q.takenCount.load(std::memory_order_relaxed) == 0);
        q.items.push_back(std::move(item));
        q.hasItems.store(true, std::memory_order_release);
    }
    if (auto* loop = q.loop.load(std::memory_order_acquire)) loop->post([] { DispatchOne(); });
}

bool DispatchOne() {
    Queue& q = Messages();
    const std::thread::id self = std::this_thread::get_id();
    if (q.host.load(std::memory_order_relaxed) != self) q.host.store(self, std::memory_order_relaxed);
    if (q.taken.empty()) {
        if (!q.hasItems.load(std::memory_order_acquire)) return false;
        std::lock_guard<std::mutex> guard(q.lock);
        q.takeItems();
        if (q.taken.empty()) return false;
    }
    Posted next = q.taken.pop_front();
    q.takenCount.store(q.taken.size(), std::memory_order_relaxed);
    if (next.task) {
        (*next.task)();
        return true;
    }
    gPos.store(next.pos, std::memory_order_relaxed);
    gTime.store(next.time, std::memory_order_relaxed);
    if (next.hwnd == HWND_BROADCAST) {
        for (HWND w : detail::TopLevelWindows()) SendMessageA(w, next.msg, next.wParam, next.lParam);
    } else {
        // A window destroyed since the posting gets nothing.
        SendMessageA(next.hwnd, next.msg, next.wParam, next.lParam);
    }
    return true;
}

constexpr int64_t kNsPerMs = 1000000;

int64_t ClockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Boot time minus monotonic time: what the machine spent suspended. It only
// grows; the last measurement stands until the next.
std::atomic<int64_t> gSuspendedNs{0};
std::atomic<int64_t> gMeasuredAt{0};  // coarse ns of that measurement

int32_t TickOf(int64_t coarseNs) {
    const int64_t ms = (coarseNs + gSuspendedNs.load(std::memory_order_relaxed)) / kNsPerMs;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

}  // namespace

namespace detail {

int32_t TickCountRemeasured() {
    const int64_t coarse = ClockNs(CLOCK_MONOTONIC_COARSE);
    // Boot time between two monotonic reads, the difference taken with the
    // later one: a pause between the reads makes it smaller, never larger,
    // so message times never run ahead of the clock; a long pause (the
    // thread was preempted) is measured again.
    int64_t suspended = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = ClockNs(CLOCK_MONOTONIC);
        const int64_t boot = ClockNs(CLOCK_BOOTTIME);
        const int64_t after = ClockNs(CLOCK_MONOTONIC);
        suspended = std::max(suspended, boot - after);
        if (after - before < kNsPerMs) break;
    }
    int64_t seen = gSuspendedNs.load(std::memory_order_relaxed);
    while (suspended > seen && !gSuspendedNs.compare_exchange_weak(seen, suspended, std::memory_order_relaxed)) {
    }
    gMeasuredAt.store(coarse, std::memory_order_relaxed);
    return TickOf(coarse);
}

int32_t TickCount() {
    const int64_t coarse = ClockNs(CLOCK_MONOTONIC_COARSE);
    // Measured again at least every second, and first of all.
    if (coarse - gMeasuredAt.load(std::memory_order_relaxed) >= 1000 * kNsPerMs) return TickCountRemeasured();
    return TickOf(coarse);
}

void PostTask(std::function<void()> task) {
    Posted p{};
    p.task = std::make_unique<std::function<void()>>(std::move(task));
    Enqueue(std::move(p));
}

}  // namespace detail

namespace {
// Broadcasts, colliding slots and windows beyond the fast table.
[[gnu::noinline]] LRESULT SendSlowly(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        BroadcastMessage(msg, wParam, lParam);
        return 1;
    }
    if (detail::Window* fast = detail::FastWindow(hwnd)) {
        const WNDPROC fn = fast->procFn.load(std::memory_order_acquire);
        return fn ? fn(hwnd, msg, wParam, lParam) : 0;
    }
    auto w = detail::FindWindow(hwnd);
    if (!w) {
        files::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcA(w->proc.load(std::memory_order_acquire), hwnd, msg, wParam, lParam);
}
}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The common case: the window in its first slot, a jump to its procedure.
    // No slot holds HWND_BROADCAST (never issued); an empty slot has no
    // function, so handle 0 goes the slow way too.
    const detail::FastWindowSlot& slot = detail::gFastWindows[hwnd & (detail::kFastWindows - 1)];
    const WNDPROC fn = slot.fn.load(std::memory_order_acquire);
    if (__builtin_expect(slot.hwnd.load(std::memory_order_acquire) == hwnd && fn != nullptr, 1))
        return fn(hwnd, msg, wParam, lParam);
    return SendSlowly(hwnd, msg, wParam, lParam);
}

bool PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The fast table is only asked whether the window exists (any thread).
    if (hwnd != HWND_BROADCAST && !detail::FastWindow(hwnd) && !IsWindow(hwnd)) {
        files::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Enqueue(Posted{hwnd, msg, wParam, lParam, detail::gCursorPacked.load(std::memory_order_relaxed), 0, nullptr});
    return true;
}

uint32_t GetMessagePos() { return gPos.load(std::memory_order_relaxed); }
int32_t GetMessageTime() { return gTime.load(std::memory_order_relaxed); }

std::vector<Answer> BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::vector<Answer> answers;
    for (HWND w : detail::TopLevelWindows())
        if (IsWindow(w)) answers.push_back(Answer{w, SendMessageA(w, msg, wParam, lParam)});
    return answers;
}

void AttachLoop(platform::loop::Loop* loop) { Messages().loop = loop; }

platform::loop::Loop* AttachedLoop() { return Messages().loop.load(); }

size_t DispatchPostedMessages() {
    size_t n = 0;
    while (DispatchOne()) ++n;
    return n;
}

void PostDesktopTask(std::function<void()> task) { detail::PostTask(std::move(task)); }

size_t PostedMessageCount() {
    Queue& q = Messages();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.items.size() + q.takenCount.load(std::memory_order_relaxed);
}

}  // namespace platform::desktop
