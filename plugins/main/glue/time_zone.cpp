// The class TimeZoneZPX: the current zone's offset from GMT, read once when
// the object is made.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/registration.h"
#include "core/time_zone.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

using bridge::Property;
using bridge::Std;

struct TimeZoneData {
    int32_t totalSeconds;
    int32_t seconds;
    int32_t minutes;
    int32_t hours;
    double latitude;
    double longitude;
};

void Construct(HostObject o) {
    auto* d = bridge::InstanceData<TimeZoneData>(gTimeZoneClass, o);
    if (!d) return;
    const maincore::GmtDelta delta = maincore::CurrentGmtDelta();
    *d = {delta.totalSeconds, delta.seconds, delta.minutes, delta.hours, 0.0, 0.0};
}

// No place is known, only the offset.
double GetCoordinate(HostObject, intptr_t) { return 0.0; }

#define FIELD(name) offsetof(TimeZoneData, name)
PropertyDefinition gProperties[] = {
    Property("GmtDeltaTotalseconds as Integer", Std(), nullptr, FIELD(totalSeconds)),
    Property("GmtDeltaSeconds as Integer", Std(), nullptr, FIELD(seconds)),
    Property("GmtDeltaMinutes as Integer", Std(), nullptr, FIELD(minutes)),
    Property("GmtDeltaHours as Integer", Std(), nullptr, FIELD(hours)),
    Property("Latitude as Double", bridge::Fn(GetCoordinate), nullptr, FIELD(latitude)),
    Property("Longitude as Double", bridge::Fn(GetCoordinate), nullptr, FIELD(longitude)),
};
#undef FIELD

}  // namespace

ClassDefinition gTimeZoneClass = bridge::MakeClassDefinition({
    .name = "TimeZoneZPX",
    .dataSize = sizeof(TimeZoneData),
    .constructor = Construct,
    .properties = gProperties,
});

}  // namespace zpxmain
