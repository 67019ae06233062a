// The current delta from the platform's time-zone description: the base
// bias plus the standard or daylight bias in force.
#include "core/time_zone.h"

#include "platform/timezone/timezone.h"

namespace maincore {

GmtDelta GmtDeltaFromBias(int32_t bias) {
    const int64_t east = -int64_t{bias};
    GmtDelta d;
    d.totalSeconds = static_cast<int32_t>(east * 60);
    d.hours = static_cast<int32_t>(east / 60);
    d.minutes = static_cast<int32_t>(east % 60);
    return d;
}

GmtDelta CurrentGmtDelta() {
    namespace tz = platform::timezone;
    tz::TIME_ZONE_INFORMATION info{};
    const tz::DWORD state = tz::GetTimeZoneInformation(&info);
    if (state == tz::TIME_ZONE_ID_INVALID) return {};
    int64_t bias = info.Bias;
    if (state == tz::TIME_ZONE_ID_STANDARD) bias += info.StandardBias;
    if (state == tz::TIME_ZONE_ID_DAYLIGHT) bias += info.DaylightBias;
    return GmtDeltaFromBias(static_cast<int32_t>(bias));
}

}  // namespace maincore
