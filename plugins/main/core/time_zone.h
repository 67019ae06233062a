// The offset from GMT of the current time zone, split the way TimeZoneZPX
// shows it.
#pragma once
#include <cstdint>

namespace maincore {

struct GmtDelta {
    int32_t totalSeconds = 0;
    int32_t seconds = 0;
    int32_t minutes = 0;  // remainder after the hours, with the hours' sign
    int32_t hours = 0;
};

// bias: minutes to add to local time for UTC (west of GMT is positive).
GmtDelta GmtDeltaFromBias(int32_t bias);

// The zone's current delta; all zeros when the zone cannot be read.
GmtDelta CurrentGmtDelta();

}  // namespace maincore
