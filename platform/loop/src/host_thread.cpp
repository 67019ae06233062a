// The urgent queue behind RunOnHostThread: jobs wait in a queue, the host
// thread takes them one by one; a waiter gives up only on a job that has not
// started, so nothing it captured is used after it returned.
#include "platform/loop/host_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::loop {
namespace {

enum class JobState { Queued, Running, Done, Dropped };

struct Job {
    std::function<void()> work;
    JobState state = JobState::Queued;
};

// Lives for the process: threads may still hand work over while it ends.
struct Urgent {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;
    Loop* loop = nullptr;
    std::thread::id hostThread;
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

Urgent& State() {
    static auto& state = *new Urgent();
    return state;
}

void Signal(Urgent& u) {
    const uint64_t one = 1;
    if (u.fd >= 0) (void)!::write(u.fd, &one, sizeof one);
}

void Drain(Urgent& u) {
    uint64_t count;
    if (u.fd >= 0) (void)!::read(u.fd, &count, sizeof count);
}

}  // namespace

void SetHostLoop(Loop* loop) {
    Urgent& u = State();
    std::lock_guard<std::mutex> g(u.lock);
    u.loop = loop;
    u.hostThread = std::this_thread::get_id();
}

bool OnHostThread() {
    Urgent& u = State();
    std::lock_guard<std::mutex> g(u.lock);
    return u.hostThread == std::this_thread::get_id();
}

bool RunOnHostThread(std::function<void()> work, int timeoutMs) {
    if (OnHostThread()) {
        work();
        return true;
    }
    Urgent& u = State();
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    std::unique_lock<std::mutex> g(u.lock);
    u.queue.push_back(job);
    Signal(u);
    // The loop's post wakes a turn that waits for nothing else.
    if (u.loop) u.loop->post([] { RunUrgentWork(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (job->state == JobState::Queued) {
        if (u.changed.wait_until(g, deadline) == std::cv_status::timeout && job->state == JobState::Queued) {
            job->state = JobState::Dropped;
            return false;
        }
    }
    u.changed.wait(g, [&] { return job->state == JobState::Done; });
    return true;
}

size_t RunUrgentWork() {
    Urgent& u = State();
    size_t ran = 0;
    std::unique_lock<std::mutex> g(u.lock);
    Drain(u);
    while (!u.queue.empty()) {
        std::shared_ptr<Job> job = u.queue.front();
        u.queue.pop_front();
        if (job->state != JobState::Queued) continue;
        job->state = JobState::Running;
        u.changed.notify_all();
        g.unlock();
        try {
            job->work();
        } catch (...) {
            g.lock();
            job->state = JobState::Done;
            u.changed.notify_all();
            throw;
        }
        g.lock();
        job->state = JobState::Done;
        u.changed.notify_all();
        ++ran;
    }
    return ran;
}

int UrgentWorkFd() { return State().fd; }

}  // namespace platform::loop
