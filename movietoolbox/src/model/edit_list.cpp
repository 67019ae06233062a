// Edit list duration and time mapping.
#include "model/edit_list.h"

#include "core/fixed_math.h"

namespace mtb {

TimeValue64 EditList::Duration() const {
    TimeValue64 total = 0;
    for (const Edit& e : edits) total = e.duration > INT64_MAX - total ? INT64_MAX : total + e.duration;
    return total;
}

TimeValue64 EditList::TrackToMediaTime(TimeValue64 t, TimeScale movieScale, TimeScale mediaScale, size_t* index,
                                       TimeValue64* editStart) const {
    if (t < 0 || movieScale <= 0 || mediaScale <= 0) return -1;
    TimeValue64 start = 0;
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit& e = edits[i];
        if (t < start + e.duration) {
            if (index) *index = i;
            if (editStart) *editStart = start;
            if (e.mediaTime < 0) return -1;
            // mediaTime + (t - start) * mediaScale / movieScale * rate, exactly
            const __int128 num = __int128(t - start) * mediaScale * e.rate;
            const __int128 den = __int128(movieScale) * kFixed1;
            const __int128 media = e.mediaTime + num / den;
            return media > INT64_MAX ? INT64_MAX : TimeValue64(media);
        }
        start += e.duration;
    }
    return -1;
}

}  // namespace mtb
