// A track's edit list and the exact movie-to-media time mapping. Edit
// durations are in the movie's time scale, media times in the media's
// (-1: an empty edit), rates are 16.16 (0: a dwell on one media time).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

struct Edit {
    TimeValue64 duration = 0;
    TimeValue64 mediaTime = -1;
    Fixed rate = kFixed1;
    bool operator==(const Edit&) const = default;
};

class EditList {
public:
    std::vector<Edit> edits;

    TimeValue64 Duration() const;

    /// The media time shown at track time `t` (movie scale), or -1 inside an
    /// empty edit, before 0 or past the end. `index` receives the edit's
    /// index and `editStart` its start in track time when given.
    TimeValue64 TrackToMediaTime(TimeValue64 t, TimeScale movieScale, TimeScale mediaScale,
                                 size_t* index = nullptr, TimeValue64* editStart = nullptr) const;
};

/// The part of `list` between track times `start` and `start + duration`,
/// as an edit list of its own (media times adjusted where edits are cut).
EditList SliceSegment(const EditList& list, TimeValue64 start, TimeValue64 duration, TimeScale movieScale,
                      TimeScale mediaScale);
/// `list` without the part between `start` and `start + duration`.
EditList DeleteSegment(const EditList& list, TimeValue64 start, TimeValue64 duration, TimeScale movieScale,
                       TimeScale mediaScale);

}  // namespace mtb
