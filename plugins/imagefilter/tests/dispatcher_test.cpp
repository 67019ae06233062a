// The row dispatcher: every row exactly once at any thread count, weight and
// size (tiny pictures too), on the calling thread when one thread is asked.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/row_dispatcher.h"

namespace {

using namespace imagefilter;

struct CountingWork {
    WorkHeader head{};
    std::vector<std::atomic<int32_t>>* visits = nullptr;
    std::atomic<int32_t>* offThread = nullptr;
    std::thread::id caller;
};

int32_t CountRows(RangeRecord* range) {
    auto* work = static_cast<CountingWork*>(range->descriptor);
    for (int32_t r = range->firstRow; r < range->endRow; ++r) (*work->visits)[r].fetch_add(1);
    if (std::this_thread::get_id() != work->caller) work->offThread->fetch_add(1);
    return 0;
}

int32_t Dispatch(int32_t rows, uint32_t threads, int32_t weight, std::vector<std::atomic<int32_t>>& visits) {
    std::atomic<int32_t> offThread{0};
    CountingWork work;
    work.head.rows = rows;
    work.head.contextA = threads;
    work.visits = &visits;
    work.offThread = &offThread;
    work.caller = std::this_thread::get_id();
    DispatchRows(&work, &CountRows, weight);
    return offThread.load();
}

TEST(RowDispatcher, EveryRowExactlyOnce) {
    for (int32_t rows : {1, 2, 3, 7, 64, 1000})
        for (uint32_t threads : {1u, 2u, 5u, 16u, 64u})
            for (int32_t weight : {2, 4}) {
                std::vector<std::atomic<int32_t>> visits(rows);
                Dispatch(rows, threads, weight, visits);
                for (int32_t r = 0; r < rows; ++r)
                    ASSERT_EQ(visits[r].load(), 1) << rows << " rows, " << threads << " threads, row " << r;
            }
}

TEST(RowDispatcher, OneThreadStaysOnTheCaller) {
    std::vector<std::atomic<int32_t>> visits(500);
    EXPECT_EQ(Dispatch(500, 1, 4, visits), 0);
    EXPECT_EQ(Dispatch(500, 0, 4, visits), 0) << "0 threads means the caller alone";
}

TEST(RowDispatcher, NoRowsNoCalls) {
    std::vector<std::atomic<int32_t>> visits(1);
    Dispatch(0, 8, 2, visits);
    Dispatch(-5, 8, 2, visits);
    EXPECT_EQ(visits[0].load(), 0);
}

TEST(RowDispatcher, WeightCutsFiner) {
    EXPECT_EQ(RangeCount(1000, 1, 4), 1);
    EXPECT_LT(RangeCount(1000, 4, 2), RangeCount(1000, 4, 4));
    EXPECT_EQ(RangeCount(3, 64, 4), 3);
    EXPECT_EQ(RangeCount(0, 4, 4), 0);
}

TEST(RowDispatcher, ManyTinyDispatchesBackToBack) {
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::atomic<int32_t>> visits(1 + i % 5);
        Dispatch(1 + i % 5, 1 + i % 32, 2 + 2 * (i % 2), visits);
        for (auto& v : visits) ASSERT_EQ(v.load(), 1);
    }
}

}  // namespace
