// Track references: per type, an ordered list of the tracks a track points
// at ('tmcd' to its time code, 'chap' to its chapters), index from 1.
#include <algorithm>

#include "api/track_lookup.h"

namespace mtb {
namespace {

TrackReference* Find(Track& track, OSType type) {
    auto it = std::find_if(track.references.begin(), track.references.end(),
                           [&](const TrackReference& r) { return r.type == type; });
    return it == track.references.end() ? nullptr : &*it;
}

OSErr Fail(OSErr err) {
    SetError(err);
    return err;
}

}  // namespace
}  // namespace mtb

using mtb::LookupTrack;
using mtb::TrackObject;

extern "C" {

OSErr AddTrackReference(::Track track, ::Track refTrack, OSType refType, int32_t* addedIndex) {
    if (addedIndex) *addedIndex = 0;
    TrackObject* to = LookupTrack(refTrack);
    if (!to) return mtb::invalidTrack;
    const uint32_t id = to->track->id;
    mtb::MovieObject* refMovie = to->movie;
    TrackObject* from = LookupTrack(track);
    if (!from) return mtb::invalidTrack;
    if (from->movie != refMovie || from->track == to->track || refType == 0) return mtb::Fail(mtb::paramErr);
    mtb::TrackReference* ref = mtb::Find(*from->track, refType);
    if (!ref) {
        from->track->references.push_back({refType, {}});
        ref = &from->track->references.back();
    }
    auto at = std::find(ref->trackIds.begin(), ref->trackIds.end(), id);
    if (at == ref->trackIds.end()) at = ref->trackIds.insert(ref->trackIds.end(), id);
    if (addedIndex) *addedIndex = int32_t(at - ref->trackIds.begin()) + 1;
    from->movie->MarkChanged();
    return mtb::noErr;
}

OSErr DeleteTrackReference(::Track track, OSType refType, int32_t index) {
    TrackObject* t = LookupTrack(track);
    if (!t) return mtb::invalidTrack;
    mtb::TrackReference* ref = mtb::Find(*t->track, refType);
    if (!ref || index < 1 || size_t(index) > ref->trackIds.size()) return mtb::Fail(mtb::badTrackIndex);
    ref->trackIds.erase(ref->trackIds.begin() + (index - 1));
    std::erase_if(t->track->references, [](const mtb::TrackReference& r) { return r.trackIds.empty(); });
    t->movie->MarkChanged();
    return mtb::noErr;
}

::Track GetTrackReference(::Track track, OSType refType, int32_t index) {
    TrackObject* t = LookupTrack(track);
    if (!t) return 0;
    mtb::TrackReference* ref = mtb::Find(*t->track, refType);
    if (!ref || index < 1 || size_t(index) > ref->trackIds.size()) {
        mtb::SetError(mtb::badTrackIndex);
        return 0;
    }
    for (const auto& other : t->movie->model->tracks)
        if (other->id == ref->trackIds[index - 1]) return t->movie->HandleOf(other);
    mtb::SetError(mtb::trackIDNotFound);
    return 0;
}

int32_t GetTrackReferenceCount(::Track track, OSType refType) {
    TrackObject* t = LookupTrack(track);
    if (!t) return 0;
    const mtb::TrackReference* ref = mtb::Find(*t->track, refType);
    return ref ? int32_t(ref->trackIds.size()) : 0;
}

OSType GetNextTrackReferenceType(::Track track, OSType refType) {
    TrackObject* t = LookupTrack(track);
    if (!t) return 0;
    const auto& refs = t->track->references;
    if (refType == 0) return refs.empty() ? 0 : refs.front().type;
    for (size_t i = 0; i + 1 < refs.size(); ++i)
        if (refs[i].type == refType) return refs[i + 1].type;
    return 0;
}

}  // extern "C"
