// The recorded cursor counter and the tick conversion.
#include "core/desktop.h"

#include <atomic>

namespace maincore {
namespace {

std::atomic<int32_t> gCursorCount{0};

}  // namespace

int32_t ShowCursor(bool show) { return show ? ++gCursorCount : --gCursorCount; }
int32_t CursorDisplayCount() { return gCursorCount.load(); }

int32_t TicksFromMilliseconds(uint32_t ms) { return static_cast<int32_t>(uint64_t{ms} * 60 / 1000); }

}  // namespace maincore
