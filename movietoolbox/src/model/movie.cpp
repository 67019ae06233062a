// Derived values of the movie model and reading sample bytes.
#include "model/movie.h"

#include <ctime>
#include <set>

namespace mtb {

const DataSource* Media::SourceOf(uint32_t descriptionIndex, OSErr* err) const {
    if (descriptionIndex < 1 || descriptionIndex > samples.descriptions.size()) {
        *err = invalidSampleDescIndex;
        return nullptr;
    }
    const uint16_t ref = samples.descriptions[descriptionIndex - 1].dataRefIndex;
    if (ref < 1 || ref > dataRefs.size()) {
        *err = badDataRefIndex;
        return nullptr;
    }
    const DataSource* source = dataRefs[ref - 1].source.get();
    *err = source ? noErr : couldNotResolveDataRef;
    return source;
}

OSErr Media::ReadSample(uint32_t number, std::vector<uint8_t>* out) const {
    SampleInfo info;
    if (!samples.Info(number, &info)) return invalidSampleNum;
    OSErr err = noErr;
    const DataSource* source = SourceOf(info.descriptionIndex, &err);
    if (!source) return err;
    if (info.offset > source->Size() || info.size > source->Size() - info.offset) return endOfDataReached;
    out->resize(info.size);
    return source->ReadExact(info.offset, out->data(), info.size) ? noErr : ioErr;
}

TimeValue64 Track::MovieToMediaTime(TimeValue64 t, TimeScale movieScale) const {
    if (!media || !media->valid) return -1;
    return edits.TrackToMediaTime(t, movieScale, media->timeScale);
}

TimeValue64 Movie::Duration() const {
    TimeValue64 longest = 0;
    for (const auto& t : tracks) longest = std::max(longest, t->Duration());
    return longest;
}

Track* Movie::FindTrack(uint32_t id) const {
    for (const auto& t : tracks)
        if (t->id == id) return t.get();
    return nullptr;
}

uint32_t Movie::TakeTrackId() {
    uint32_t id = nextTrackId;
    if (id == 0 || FindTrack(id)) {
        std::set<uint32_t> used;
        for (const auto& t : tracks) used.insert(t->id);
        id = 1;
        while (used.count(id)) ++id;
    }
    nextTrackId = id + 1;  // 0 after the last id; the next call searches
    return id;
}

uint64_t MacEpochNow() { return uint64_t(std::time(nullptr)) + 2082844800ull; }

}  // namespace mtb
