// Edit list duration and time mapping.
#include "model/edit_list.h"

#include <algorithm>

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

EditList SliceSegment(const EditList& list, TimeValue64 start, TimeValue64 duration, TimeScale movieScale,
                      TimeScale mediaScale) {
    EditList out;
    if (duration <= 0 || movieScale <= 0 || mediaScale <= 0) return out;
    const TimeValue64 end = start + duration;
    TimeValue64 editStart = 0;
    for (const Edit& e : list.edits) {
        const TimeValue64 editEnd = editStart + e.duration;
        const TimeValue64 from = std::max(start, editStart), to = std::min(end, editEnd);
        if (from < to) {
            Edit piece = e;
            piece.duration = to - from;
            if (e.mediaTime >= 0) {
                const __int128 num = __int128(from - editStart) * mediaScale * e.rate;
                piece.mediaTime = TimeValue64(e.mediaTime + num / (__int128(movieScale) * kFixed1));
            }
            out.edits.push_back(piece);
        }
        editStart = editEnd;
    }
    return out;
}

EditList DeleteSegment(const EditList& list, TimeValue64 start, TimeValue64 duration, TimeScale movieScale,
                       TimeScale mediaScale) {
    const TimeValue64 total = list.Duration();
    EditList out = SliceSegment(list, 0, std::min(start, total), movieScale, mediaScale);
    const EditList tail = SliceSegment(list, start + duration, total - start - duration, movieScale, mediaScale);
    out.edits.insert(out.edits.end(), tail.edits.begin(), tail.edits.end());
    return out;
}

}  // namespace mtb
