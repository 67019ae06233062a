// ConvertTimeScale and FixRatio over the engine's exact arithmetic.
#include "movietoolbox/time_conversion.h"

#include "api/engine.h"
#include "core/fixed_math.h"

extern "C" {

void ConvertTimeScale(TimeRecord* time, TimeScale newScale) {
    if (!time || time->scale <= 0 || newScale <= 0) {
        mtb::SetError(mtb::paramErr);
        return;
    }
    time->value = mtb::ConvertTimeScale(time->value, time->scale, newScale);
    time->scale = newScale;
    mtb::SetError(mtb::noErr);
}

Fixed FixRatio(int16_t numerator, int16_t denominator) { return mtb::FixRatio(numerator, denominator); }

}  // extern "C"
