// A libuv pair on one loop and one thread, the event-loop yardstick for the
// endpoint pair: returns MiB/s for `total` bytes in writes of `chunk` bytes.
#pragma once

#include <cstddef>

double UvPair(size_t chunk, size_t total);
