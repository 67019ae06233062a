// The row dispatcher of MPImageFilter: cuts rows 0 .. rows - 1 into range
// records and runs them on the calling thread and a process-wide pool of
// worker threads. Host-free.
#pragma once
#include <cstdint>

#include "filter_contract/filter_contract.h"

namespace imagefilter {

// How many ranges `rows` rows are cut into for `threads` threads at `weight`
// (at least 1 when rows > 0, never more than rows).
int32_t RangeCount(int32_t rows, uint32_t threads, int32_t weight);

// Runs worker over every row of a descriptor that starts with a WorkHeader;
// its contextA is the number of threads to use (0 or 1: the calling thread
// only). Dispatches are serialised; a worker must not dispatch.
void DispatchRows(void* descriptor, RowWorker worker, int32_t weight);

// The machine's cores (at least 1).
uint32_t DefaultThreads();

}  // namespace imagefilter
