// Sent and posted messages. Posted ones wait in one queue with the cursor
// position and time of their posting; each post asks the attached loop for
// one dispatch, so messages keep their order among the loop's other posts.
// GetMessagePos/GetMessageTime answer from the message being dispatched.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <time.h>

#include "desktop_internal.h"
#include "platform/files/files.h"
#include "platform/loop/loop.h"

namespace platform::desktop {
namespace {

struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t pos;
    int32_t time;
    std::unique_ptr<std::function<void()>> task;  // instead of a message (rare: kept out of line)
};

struct Queue {
    std::mutex lock;
    std::deque<Posted> items;
    std::atomic<platform::loop::Loop*> loop{nullptr};
};

Queue& Messages() {
    static auto* q = new Queue();
    return *q;
}

// The dispatch context (host thread).
std::atomic<uint32_t> gPos{0};
std::atomic<int32_t> gTime{0};

uint32_t PackPoint(POINT p) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x);
}

uint32_t CursorNow() {
    POINT p{};
    GetCursorPos(&p);
    return PackPoint(p);
}

bool DispatchOne();

void Enqueue(Posted item) {
    Queue& q = Messages();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.items.push_back(std::move(item));
    }
    if (auto* loop = q.loop.load()) loop->post([] { DispatchOne(); });
}

bool DispatchOne() {
    Queue& q = Messages();
    Posted next;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.items.empty()) return false;
        next = std::move(q.items.front());
        q.items.pop_front();
    }
    if (next.task) {
        (*next.task)();
        return true;
    }
    gPos = next.pos;
    gTime = next.time;
    if (next.hwnd == HWND_BROADCAST) {
        for (HWND w : detail::TopLevelWindows()) SendMessageA(w, next.msg, next.wParam, next.lParam);
    } else {
        // A window destroyed since the posting gets nothing.
        SendMessageA(next.hwnd, next.msg, next.wParam, next.lParam);
    }
    return true;
}

}  // namespace

namespace detail {

int32_t TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000));
}

void PostTask(std::function<void()> task) {
    Posted p{};
    p.task = std::make_unique<std::function<void()>>(std::move(task));
    Enqueue(std::move(p));
}

}  // namespace detail

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

bool PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The fast table is only asked whether the window exists (any thread).
    if (hwnd != HWND_BROADCAST && !detail::FastWindow(hwnd) && !IsWindow(hwnd)) {
        files::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Enqueue(Posted{hwnd, msg, wParam, lParam, CursorNow(), detail::TickCount(), nullptr});
    return true;
}

uint32_t GetMessagePos() { return gPos.load(); }
int32_t GetMessageTime() { return gTime.load(); }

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
    return q.items.size();
}

}  // namespace platform::desktop
