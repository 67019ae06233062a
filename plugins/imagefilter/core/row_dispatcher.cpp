// Row dispatch: one job at a time, its ranges taken by index from an atomic
// counter by the calling thread and by as many pool threads as the job allows.
#include "core/row_dispatcher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace imagefilter {
namespace {

constexpr uint32_t kMaxThreads = 256;

struct Job {
    RowWorker worker = nullptr;
    void* descriptor = nullptr;
    int32_t rows = 0;
    int32_t count = 0;    // ranges
    int32_t helpers = 0;  // pool threads that may join
    std::atomic<int32_t> seats{0};
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> done{0};
    std::mutex lock;
    std::condition_variable finished;

    void RunRanges() {
        for (;;) {
            const int32_t k = next.fetch_add(1);
            if (k >= count) return;
            RangeRecord range{static_cast<int32_t>(int64_t{rows} * k / count),
                              static_cast<int32_t>(int64_t{rows} * (k + 1) / count), descriptor};
            worker(&range);
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard<std::mutex> guard(lock);
                finished.notify_all();
            }
        }
    }
};

// Threads live for the process; the pool is never destroyed, so no thread is
// joined while a plug-in's code is being unloaded at exit.
class Pool {
public:
    void Run(const std::shared_ptr<Job>& job, uint32_t threads) {
        std::lock_guard<std::mutex> one(dispatchLock_);
        Grow(threads - 1);
        {
            std::lock_guard<std::mutex> guard(lock_);
            current_ = job;
            ++generation_;
        }
        wake_.notify_all();
        job->RunRanges();
        {
            std::unique_lock<std::mutex> wait(job->lock);
            job->finished.wait(wait, [&] { return job->done.load() == job->count; });
        }
        std::lock_guard<std::mutex> guard(lock_);
        current_.reset();
    }

private:
    void Grow(uint32_t helpers) {
        while (workers_ < helpers) {
            std::thread([this] { Serve(); }).detach();
            ++workers_;
        }
    }

    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> wait(lock_);
                wake_.wait(wait, [&] { return generation_ != seen; });
                seen = generation_;
                job = current_;
            }
            if (job && job->seats.fetch_add(1) < job->helpers) job->RunRanges();
        }
    }

    std::mutex dispatchLock_;  // one job at a time
    std::mutex lock_;          // guards current_, generation_
    std::condition_variable wake_;
    std::shared_ptr<Job> current_;
    uint64_t generation_ = 0;
    uint32_t workers_ = 0;  // under dispatchLock_
};

Pool& SharedPool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

uint32_t DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

int32_t RangeCount(int32_t rows, uint32_t threads, int32_t weight) {
    if (rows <= 0) return 0;
    threads = std::clamp(threads, 1u, kMaxThreads);
    if (threads == 1) return 1;
    const int64_t wanted = int64_t{threads} * std::clamp(weight, 1, 16) * 2;
    return static_cast<int32_t>(std::min<int64_t>(rows, wanted));
}

void DispatchRows(void* descriptor, RowWorker worker, int32_t weight) {
    if (!descriptor || !worker) return;
    const auto* head = static_cast<const WorkHeader*>(descriptor);
    const uint32_t threads = std::clamp(head->contextA, 1u, kMaxThreads);
    const int32_t count = RangeCount(head->rows, threads, weight);
    if (count <= 0) return;
    if (count == 1) {
        RangeRecord all{0, head->rows, descriptor};
        worker(&all);
        return;
    }
    auto job = std::make_shared<Job>();
    job->worker = worker;
    job->descriptor = descriptor;
    job->rows = head->rows;
    job->count = count;
    job->helpers = static_cast<int32_t>(std::min<uint32_t>(threads - 1, static_cast<uint32_t>(count - 1)));
    SharedPool().Run(job, threads);
}

}  // namespace imagefilter
