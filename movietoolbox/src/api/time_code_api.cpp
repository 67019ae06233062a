// The time code media handler's calls over the time code arithmetic and
// the time code track model; its display flags and text options live in
// the handler's state, the options also in the media header the file keeps.
#include <cstring>

#include "api/track_lookup.h"
#include "io/atom_writer.h"
#include "io/byte_reader.h"
#include "io/payload_atoms.h"
#include "model/time_code_track.h"
#include "movietoolbox/time_codes.h"

namespace mtb {
namespace {

constexpr size_t kFixedPart = offsetof(::TimeCodeDescription, srcRef);

// A free-standing user data: the object the handle stands for and the
// items it owns, in one allocation.
struct OwnedUserData {
    UserDataObject object;
    UserData data;
};

::UserData IssueUserData(UserData data) {
    auto owned = std::make_shared<OwnedUserData>();
    owned->data = std::move(data);
    owned->object.data = &owned->data;
    return handles::Issue(handles::Kind::UserData, std::shared_ptr<UserDataObject>(owned, &owned->object));
}

// User data items from the atoms of a source reference, and back.
UserData ItemsOf(const std::vector<uint8_t>& atoms) {
    UserData data;
    ForEachPayloadAtom(ByteReader(atoms.data(), atoms.size()), [&](OSType type, ByteReader& body) {
        data.Add(type, std::vector<uint8_t>(body.cursor(), body.cursor() + body.remaining()));
    });
    return data;
}
std::vector<uint8_t> AtomsOf(const UserData& data) {
    std::vector<uint8_t> out;
    for (const UserDataItem& item : data.items()) AppendAtom(out, item.type, item.data);
    return out;
}

// The handler of a time code media, or nullptr with its result.
MediaHandlerObject* TimeCodeHandler(::MediaHandler mh, ComponentResult* result) {
    MediaHandlerObject* h = LookupHandler(mh);
    *result = !h ? invalidHandler : h->media->handlerType == kTimeCodeType ? noErr : invalidHandler;
    if (h && *result) SetError(OSErr(*result));
    return *result == noErr ? h : nullptr;
}

ComponentResult Report(const TimeCodeAt& at, OSErr err, int32_t* frameNum, TimeCodeDef* def, TimeCodeRecord* rec,
                       ::UserData* sref, const Media& media, TimeValue64 mediaTime) {
    SetError(err);
    if (err) return err;
    if (frameNum) *frameNum = at.frameNumber;
    if (def) *def = at.def;
    if (rec) *rec = at.record;
    if (sref) {  // the source reference of the sample covering the time
        SampleInfo info;
        const auto& st = media.samples;
        const bool found = st.Info(st.SampleAtTime(mediaTime), &info) && info.descriptionIndex >= 1 &&
                           info.descriptionIndex <= st.descriptions.size();
        const auto& ref = found ? st.descriptions[info.descriptionIndex - 1].timeCode.sourceReference
                                : std::vector<uint8_t>{};
        *sref = ref.empty() ? 0 : IssueUserData(ItemsOf(ref));
    }
    return noErr;
}

void StoreOptions(MediaHandlerObject& h) {
    const TCTextOptions& o = h.state.textOptions;
    TimeCodeTextStyle style;
    style.font = uint16_t(o.txFont);
    style.face = uint16_t(o.txFace);
    style.size = uint16_t(o.txSize);
    const RGBColor colours[2] = {o.foreColor, o.backColor};
    for (int i = 0; i < 2; ++i) {
        uint16_t* to = i == 0 ? style.fore : style.back;
        to[0] = colours[i].red;
        to[1] = colours[i].green;
        to[2] = colours[i].blue;
    }
    h.media->mediaHeader = TimeCodeMediaHeader(style);
}

bool LiveDescription(Handle h) {
    return h && IsLiveHandle(h) && size_t(GetHandleSize(h)) >= kFixedPart;
}

}  // namespace
}  // namespace mtb

using mtb::MediaHandlerObject;

extern "C" {

ComponentResult TCGetTimeCodeAtTime(::MediaHandler mh, TimeValue mediaTime, int32_t* frameNum, TimeCodeDef* tcdef,
                                    TimeCodeRecord* tcdata, ::UserData* srefH) {
    if (srefH) *srefH = 0;
    ComponentResult r = mtb::noErr;
    MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r);
    if (!h) return r;
    mtb::TimeCodeAt at;
    const OSErr err = mtb::TimeCodeAtMediaTime(*h->media, mediaTime, &at);
    return mtb::Report(at, err, frameNum, tcdef, tcdata, srefH, *h->media, mediaTime);
}

ComponentResult TCGetCurrentTimeCode(::MediaHandler mh, int32_t* frameNum, TimeCodeDef* tcdef, TimeCodeRecord* tcrec,
                                     ::UserData* srefH) {
    if (srefH) *srefH = 0;
    ComponentResult r = mtb::noErr;
    MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r);
    if (!h) return r;
    const TimeValue now = GetMovieTime(h->movie->handle, nullptr);
    mtb::TimeValue64 mediaTime = -1;
    for (const auto& t : h->movie->model->tracks)
        if (t->media == h->media) mediaTime = t->MovieToMediaTime(now, h->movie->model->timeScale);
    mtb::TimeCodeAt at;
    const OSErr err = mediaTime < 0 ? OSErr(mtb::timeNotInMedia) : mtb::TimeCodeAtMediaTime(*h->media, mediaTime, &at);
    return mtb::Report(at, err, frameNum, tcdef, tcrec, srefH, *h->media, mediaTime);
}

ComponentResult TCFrameNumberToTimeCode(::MediaHandler mh, int32_t frameNumber, const TimeCodeDef* tcdef,
                                        TimeCodeRecord* tcrec) {
    ComponentResult r = mtb::noErr;
    if (!mtb::TimeCodeHandler(mh, &r)) return r;
    const OSErr err = tcdef && tcrec ? mtb::FrameNumberToTimeCode(*tcdef, frameNumber, tcrec) : OSErr(mtb::paramErr);
    mtb::SetError(err);
    return err;
}

ComponentResult TCTimeCodeToFrameNumber(::MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                        int32_t* frameNumber) {
    ComponentResult r = mtb::noErr;
    if (!mtb::TimeCodeHandler(mh, &r)) return r;
    const OSErr err = tcdef && tcrec ? mtb::TimeCodeToFrameNumber(*tcdef, *tcrec, frameNumber) : OSErr(mtb::paramErr);
    mtb::SetError(err);
    return err;
}

ComponentResult TCTimeCodeToString(::MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                   uint8_t* tcStr) {
    ComponentResult r = mtb::noErr;
    if (!mtb::TimeCodeHandler(mh, &r)) return r;
    if (!tcdef || !tcrec || !tcStr) {
        mtb::SetError(mtb::paramErr);
        return mtb::paramErr;
    }
    const std::string text = mtb::TimeCodeToString(*tcdef, *tcrec).substr(0, 255);
    tcStr[0] = uint8_t(text.size());
    std::memcpy(tcStr + 1, text.data(), text.size());
    return mtb::noErr;
}

ComponentResult TCGetTimeCodeFlags(::MediaHandler mh, int32_t* flags) {
    ComponentResult r = mtb::noErr;
    MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r);
    if (flags) *flags = h ? h->state.timeCodeFlags : 0;
    return r;
}

ComponentResult TCSetTimeCodeFlags(::MediaHandler mh, int32_t flags, int32_t flagsMask) {
    ComponentResult r = mtb::noErr;
    if (MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r))
        h->state.timeCodeFlags = (h->state.timeCodeFlags & ~flagsMask) | (flags & flagsMask);
    return r;
}

ComponentResult TCGetDisplayOptions(::MediaHandler mh, TCTextOptions* textOptions) {
    ComponentResult r = mtb::noErr;
    MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r);
    if (h && textOptions) *textOptions = h->state.textOptions;
    return r;
}

ComponentResult TCSetDisplayOptions(::MediaHandler mh, const TCTextOptions* textOptions) {
    ComponentResult r = mtb::noErr;
    MediaHandlerObject* h = mtb::TimeCodeHandler(mh, &r);
    if (!h) return r;
    if (!textOptions) return mtb::paramErr;
    h->state.textOptions = *textOptions;
    mtb::StoreOptions(*h);
    h->movie->MarkChanged();
    return mtb::noErr;
}

ComponentResult TCGetSourceRef(::MediaHandler mh, Handle tcdH, ::UserData* srefH) {
    if (srefH) *srefH = 0;
    ComponentResult r = mtb::noErr;
    if (!mtb::TimeCodeHandler(mh, &r)) return r;
    if (!mtb::LiveDescription(tcdH) || !srefH) return mtb::paramErr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*tcdH);
    const std::vector<uint8_t> atoms(bytes + mtb::kFixedPart, bytes + GetHandleSize(tcdH));
    *srefH = mtb::IssueUserData(mtb::ItemsOf(atoms));
    return *srefH ? mtb::noErr : mtb::memFullErr;
}

ComponentResult TCSetSourceRef(::MediaHandler mh, Handle tcdH, ::UserData srefH) {
    ComponentResult r = mtb::noErr;
    if (!mtb::TimeCodeHandler(mh, &r)) return r;
    auto u = mtb::handles::Find<mtb::UserDataObject>(srefH, mtb::handles::Kind::UserData);
    if (!mtb::LiveDescription(tcdH) || !u) return mtb::paramErr;
    std::vector<uint8_t> atoms = mtb::AtomsOf(*u->data);
    if (atoms.empty()) atoms.assign(4, 0);
    SetHandleSize(tcdH, Size(mtb::kFixedPart + atoms.size()));
    if (MemError()) return MemError();
    std::memcpy(*tcdH + mtb::kFixedPart, atoms.data(), atoms.size());
    const int32_t size = GetHandleSize(tcdH);
    std::memcpy(*tcdH, &size, 4);
    return mtb::noErr;
}

OSErr NewUserData(::UserData* theUserData) {
    if (!theUserData) return mtb::paramErr;
    *theUserData = mtb::IssueUserData({});
    return *theUserData ? mtb::noErr : mtb::memFullErr;
}

OSErr DisposeUserData(::UserData theUserData) {
    // Only free-standing user data is disposed; a movie's stays with it.
    auto u = mtb::handles::Find<mtb::UserDataObject>(theUserData, mtb::handles::Kind::UserData);
    if (!u || u->owner) return mtb::paramErr;
    mtb::handles::CloseObject(theUserData, mtb::handles::Kind::UserData);
    return mtb::noErr;
}

OSErr GetUserData(::UserData theUserData, Handle data, OSType udType, int32_t index) {
    auto u = mtb::handles::Find<mtb::UserDataObject>(theUserData, mtb::handles::Kind::UserData);
    const mtb::UserDataItem* item = u ? u->data->Find(udType, index < 1 ? 1 : size_t(index)) : nullptr;
    OSErr err = !u ? OSErr(mtb::paramErr) : !item ? OSErr(mtb::userDataItemNotFound) : OSErr(mtb::noErr);
    if (!err && (!data || !mtb::IsLiveHandle(data))) err = mtb::nilHandleErr;
    if (!err) {
        SetHandleSize(data, Size(item->data.size()));
        err = MemError();
        if (!err && !item->data.empty()) std::memcpy(*data, item->data.data(), item->data.size());
    }
    mtb::SetError(err);
    return err;
}

}  // extern "C"
