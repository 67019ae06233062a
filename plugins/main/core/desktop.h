// The desktop state this plug-in reads and changes where no desktop exists:
// the cursor's display counter (shown while it is 0 or more) and the
// double-click interval, at the system's defaults.
#pragma once
#include <cstdint>

namespace maincore {

// Moves the process-wide display counter up (show) or down by one and
// returns its new value; it starts at 0.
int32_t ShowCursor(bool show);
int32_t CursorDisplayCount();

constexpr uint32_t kDoubleClickMilliseconds = 500;

// Ticks of 1/60 s, truncated.
int32_t TicksFromMilliseconds(uint32_t ms);

}  // namespace maincore
