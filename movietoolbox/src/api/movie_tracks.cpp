// Track lookups, user data items and editing of the movie's selection.
#include <cstring>

#include "api/engine.h"
#include "core/fixed_math.h"
#include "model/edit_list.h"

using namespace mtb;

namespace {

// The media characteristics the engine knows for each media type.
bool HasCharacteristic(OSType mediaType, OSType characteristic) {
    const bool visual = mediaType == FourCC("vide") || mediaType == FourCC("text") || mediaType == FourCC("tx3g") ||
                        mediaType == FourCC("sbtl") || mediaType == FourCC("clcp");
    const bool audible = mediaType == FourCC("soun") || mediaType == FourCC("musi");
    if (characteristic == FourCC("eyes")) return visual;
    if (characteristic == FourCC("ears")) return audible;
    return false;
}

UserDataObject* LookupUserData(::UserData data) {
    auto obj = handles::Find<UserDataObject>(data, handles::Kind::UserData);
    SetError(obj ? noErr : paramErr);
    return obj.get();
}

}  // namespace

extern "C" {

int32_t GetMovieTrackCount(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? int32_t(m->model->tracks.size()) : 0;
}

::Track GetMovieIndTrack(::Movie movie, int32_t index) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    if (index < 1 || size_t(index) > m->model->tracks.size()) {
        SetError(badTrackIndex);
        return 0;
    }
    return m->HandleOf(m->model->tracks[index - 1]);
}

::Track GetMovieIndTrackType(::Movie movie, int32_t index, OSType typeOrCharacteristic, int32_t flags) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    int32_t seen = 0;
    for (const auto& t : m->model->tracks) {
        if ((flags & movieTrackEnabledOnly) && !(t->flags & kTrackEnabled)) continue;
        const OSType type = t->media ? t->media->handlerType : 0;
        const bool match = (flags & movieTrackCharacteristic) ? HasCharacteristic(type, typeOrCharacteristic)
                                                               : type == typeOrCharacteristic;
        if (match && ++seen == index) return m->HandleOf(t);
    }
    SetError(badTrackIndex);
    return 0;
}

void ClearMovieSelection(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    mtb::Movie& mv = *m->model;
    if (mv.selectionDuration <= 0) return;
    for (auto& t : mv.tracks) t->edits = DeleteSegment(t->edits, mv.selectionTime, mv.selectionDuration, mv.timeScale,
                                                       t->media ? t->media->timeScale : mv.timeScale);
    mv.selectionDuration = 0;
    m->UpdateBounds();
    m->MarkChanged();
}

void AddMovieSelection(::Movie dest, ::Movie source) {
    MovieObject* src = LookupMovie(source);
    if (!src) return;
    MovieObject* dst = LookupMovie(dest);
    if (!dst) return;
    const mtb::Movie& from = *src->model;
    mtb::Movie& to = *dst->model;
    TimeValue64 start = from.selectionTime, length = from.selectionDuration;
    if (length <= 0) {  // no selection: the whole source
        start = 0;
        length = from.Duration();
    }
    const TimeValue64 at = to.selectionTime;
    // A snapshot: adding a movie to itself appends to the list being walked.
    const std::vector<std::shared_ptr<mtb::Track>> sources = from.tracks;
    for (const auto& t : sources) {
        if (!t->media) continue;
        const TimeScale mediaScale = t->media->timeScale;
        EditList piece = SliceSegment(t->edits, start, length, from.timeScale, mediaScale);
        for (Edit& e : piece.edits) e.duration = ConvertTimeScale(e.duration, from.timeScale, to.timeScale);
        auto added = std::make_shared<mtb::Track>(*t);
        added->id = to.TakeTrackId();
        added->references.clear();
        added->edits.edits.clear();
        if (at > 0) added->edits.edits.push_back(Edit{at, -1, kFixed1});
        for (const Edit& e : piece.edits) added->edits.edits.push_back(e);
        to.tracks.push_back(added);
    }
    to.selectionDuration = ConvertTimeScale(length, from.timeScale, to.timeScale);
    dst->UpdateBounds();
    dst->MarkChanged();
    SetError(noErr);
}

::UserData GetMovieUserData(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    if (!m->userDataHandle) {
        auto obj = std::make_shared<UserDataObject>();
        obj->data = &m->model->userData;
        obj->owner = m;
        m->userDataHandle = handles::Issue(handles::Kind::UserData, obj);
    }
    return m->userDataHandle;
}

int16_t CountUserDataType(::UserData data, OSType type) {
    UserDataObject* u = LookupUserData(data);
    return u ? int16_t(u->data->Count(type)) : 0;
}

OSErr GetUserDataItem(::UserData data, void* buffer, int32_t size, OSType type, int32_t index) {
    UserDataObject* u = LookupUserData(data);
    if (!u) return paramErr;
    const UserDataItem* item = u->data->Find(type, index < 1 ? 1 : size_t(index));
    OSErr err = noErr;
    if (!item) err = userDataItemNotFound;
    else if (!buffer || size < 0 || size_t(size) != item->data.size()) err = paramErr;
    else std::memcpy(buffer, item->data.data(), item->data.size());
    SetError(err);
    return err;
}

OSErr SetUserDataItem(::UserData data, const void* buffer, int32_t size, OSType type, int32_t index) {
    UserDataObject* u = LookupUserData(data);
    if (!u) return paramErr;
    if (size < 0 || (size > 0 && !buffer)) {
        SetError(paramErr);
        return paramErr;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> value(bytes, bytes + size);
    const size_t n = index < 1 ? 1 : size_t(index);
    if (n <= u->data->Count(type)) {
        u->data->Replace(type, n, std::move(value));
    } else if (n == u->data->Count(type) + 1) {
        u->data->Add(type, std::move(value));
    } else {
        SetError(userDataItemNotFound);
        return userDataItemNotFound;
    }
    if (u->owner) u->owner->MarkChanged();  // free-standing user data has none
    return noErr;
}

OSErr RemoveUserData(::UserData data, OSType type, int32_t index) {
    UserDataObject* u = LookupUserData(data);
    if (!u) return paramErr;
    if (!u->data->Remove(type, index < 1 ? 1 : size_t(index))) {
        SetError(userDataItemNotFound);
        return userDataItemNotFound;
    }
    if (u->owner) u->owner->MarkChanged();  // free-standing user data has none
    return noErr;
}

}  // extern "C"
