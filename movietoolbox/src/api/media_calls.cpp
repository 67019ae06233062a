// Media calls: a track's media and back, time scale, duration, samples and
// their descriptions, data references, and adding samples (their bytes
// kept in memory until the movie is flattened).
#include <algorithm>
#include <cstring>

#include "api/media_descriptions.h"
#include "api/track_lookup.h"
#include "core/fixed_math.h"

namespace mtb {
namespace {

// The bytes of samples added to a media, read where they are kept (they
// only grow while the media is edited).
class AddedBytes final : public DataSource {
public:
    explicit AddedBytes(std::shared_ptr<std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_->size(); }
    size_t ReadAt(uint64_t offset, void* dst, size_t count) const override {
        if (offset >= bytes_->size()) return 0;
        if (count > bytes_->size() - offset) count = size_t(bytes_->size() - offset);
        if (count) std::memcpy(dst, bytes_->data() + offset, count);
        return count;
    }
    const std::vector<uint8_t>* bytes() const { return bytes_.get(); }

private:
    std::shared_ptr<std::vector<uint8_t>> bytes_;
};

OSErr Fail(OSErr err) {
    SetError(err);
    return err;
}

bool ResizeHandle(Handle h, size_t size) {
    SetHandleSize(h, Size(size));
    return MemError() == noErr;
}

std::vector<uint8_t> CountedName(const std::string& text) {
    std::vector<uint8_t> name{uint8_t(std::min<size_t>(text.size(), 255))};
    name.insert(name.end(), text.begin(), text.begin() + name[0]);
    return name;
}

std::string TypeText(OSType t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// Appends one chunk of one sample of `description` at `offset`.
void AppendSample(SampleTable& st, uint32_t duration, uint32_t size, bool sync, uint32_t description, uint64_t offset) {
    st.Append(duration, size, sync, 0);
    const uint32_t chunk = st.chunkCount() + 1;
    if (st.chunkRuns.empty() || st.chunkRuns.back().samplesPerChunk != 1 ||
        st.chunkRuns.back().descriptionIndex != description)
        st.chunkRuns.push_back({chunk, 1, description});
    st.chunkOffsets.push_back(offset);
}

// The description index samples added with `native` use: the last one
// added when it is the same, else a new one on the added bytes' reference.
uint32_t DescriptionFor(MediaObject& m, const std::vector<uint8_t>& native, OSErr* err) {
    SampleDescription d;
    if (!DescriptionFromNative(native.data(), native.size(), m.media->handlerType, &d)) {
        *err = invalidSampleDescription;
        return 0;
    }
    auto& list = m.media->samples.descriptions;
    d.dataRefIndex = m.addedRef;
    if (m.addedDescription && m.addedDescription <= list.size() &&
        NativeDescription(list[m.addedDescription - 1], m.media->handlerType) ==
            NativeDescription(d, m.media->handlerType))
        return m.addedDescription;
    list.push_back(std::move(d));
    m.addedDescription = uint32_t(list.size());
    return m.addedDescription;
}

}  // namespace
}  // namespace mtb

using mtb::LookupMedia;
using mtb::MediaObject;

extern "C" {

::Media GetTrackMedia(::Track track) {
    mtb::TrackObject* t = mtb::LookupTrack(track);
    if (!t) return 0;
    return mtb::MediaHandleOf(*t->movie, t->track);
}

::Track GetMediaTrack(::Media media) {
    MediaObject* m = LookupMedia(media);
    if (!m) return 0;
    for (const auto& t : m->movie->model->tracks)
        if (t->media == m->media) return m->movie->HandleOf(t);
    mtb::SetError(mtb::trackNotInMovie);
    return 0;
}

::Media NewTrackMedia(::Track track, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType) {
    mtb::TrackObject* t = mtb::LookupTrack(track);
    if (!t) return 0;
    if (dataRef || timeScale < 0 || mediaType == 0) {  // media data elsewhere is not offered yet
        mtb::Fail(dataRef ? mtb::invalidDataRef : mtb::paramErr);
        return 0;
    }
    mtb::MovieObject& movie = *t->movie;
    if (t->track->media) mtb::CloseMediaHandles(movie, t->track->media.get());
    auto media = std::make_shared<mtb::Media>();
    media->handlerType = mediaType;
    media->handlerName = mtb::CountedName(mtb::TypeText(mediaType) + " media handler");
    media->timeScale = timeScale ? timeScale : movie.model->timeScale;
    media->creationTime = media->modificationTime = mtb::MacEpochNow();
    media->samples.Finish();
    t->track->media = media;
    t->track->edits.edits.clear();
    movie.UpdateBounds();
    movie.MarkChanged();
    return mtb::MediaHandleOf(movie, t->track);
}

TimeScale GetMediaTimeScale(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? m->media->timeScale : 0;
}

TimeValue GetMediaDuration(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? mtb::SaturateTime(std::max(m->media->duration, m->media->samples.duration())) : 0;
}

int32_t GetMediaSampleCount(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? int32_t(std::min<uint32_t>(m->media->samples.sampleCount(), INT32_MAX)) : 0;
}

int16_t GetMediaLanguage(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? int16_t(m->media->language) : 0;
}

::MediaHandler GetMediaHandler(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? mtb::HandlerHandleOf(*m->movie, m->media) : 0;
}

void GetMediaHandlerDescription(::Media media, OSType* mediaType, uint8_t* creatorName, OSType* creatorManufacturer) {
    MediaObject* m = LookupMedia(media);
    if (mediaType) *mediaType = m ? m->media->handlerType : 0;
    if (creatorManufacturer) *creatorManufacturer = m ? m->media->handlerManufacturer : 0;
    if (!creatorName) return;
    creatorName[0] = 0;
    if (!m || m->media->handlerName.empty()) return;
    // A name stored with its length byte, or (as ISO files do) as plain text.
    const auto& n = m->media->handlerName;
    const bool counted = n[0] == n.size() - 1;
    const size_t length = std::min<size_t>(counted ? n[0] : n.size(), 255);
    creatorName[0] = uint8_t(length);
    std::memcpy(creatorName + 1, n.data() + (counted ? 1 : 0), length);
}

int32_t GetMediaSampleDescriptionCount(::Media media) {
    MediaObject* m = LookupMedia(media);
    return m ? int32_t(m->media->samples.descriptions.size()) : 0;
}

void GetMediaSampleDescription(::Media media, int32_t index, Handle descH) {
    MediaObject* m = LookupMedia(media);
    if (!m) return;
    const auto& list = m->media->samples.descriptions;
    if (!descH || !mtb::IsLiveHandle(descH)) {
        mtb::Fail(mtb::nilHandleErr);
        return;
    }
    if (index < 1 || size_t(index) > list.size()) {
        mtb::Fail(mtb::invalidSampleDescIndex);
        return;
    }
    const std::vector<uint8_t> bytes = mtb::NativeDescription(list[index - 1], m->media->handlerType);
    if (!mtb::ResizeHandle(descH, bytes.size())) {
        mtb::Fail(mtb::memFullErr);
        return;
    }
    std::memcpy(*descH, bytes.data(), bytes.size());
    mtb::SetError(mtb::noErr);
}

OSErr GetMediaDataRefCount(::Media media, int16_t* count) {
    MediaObject* m = LookupMedia(media);
    if (count) *count = m ? int16_t(std::min<size_t>(m->media->dataRefs.size(), INT16_MAX)) : 0;
    return m ? mtb::noErr : mtb::invalidMedia;
}

OSErr GetMediaDataRef(::Media media, int16_t index, Handle* dataRef, OSType* dataRefType, int32_t* dataRefAttributes) {
    if (dataRef) *dataRef = nullptr;
    MediaObject* m = LookupMedia(media);
    if (!m) return mtb::invalidMedia;
    const auto& refs = m->media->dataRefs;
    if (index < 1 || size_t(index) > refs.size()) return mtb::Fail(mtb::badDataRefIndex);
    const mtb::DataReference& ref = refs[index - 1];
    if (dataRefType) *dataRefType = ref.type;
    if (dataRefAttributes) *dataRefAttributes = int32_t(ref.flags);
    if (dataRef) {
        *dataRef = NewHandle(Size(ref.data.size()));
        if (!*dataRef) return mtb::Fail(mtb::memFullErr);
        if (!ref.data.empty()) std::memcpy(**dataRef, ref.data.data(), ref.data.size());
    }
    mtb::SetError(mtb::noErr);
    return mtb::noErr;
}

OSErr BeginMediaEdits(::Media media) {
    MediaObject* m = LookupMedia(media);
    if (!m) return mtb::invalidMedia;
    m->editing = true;
    return mtb::noErr;
}

OSErr EndMediaEdits(::Media media) {
    MediaObject* m = LookupMedia(media);
    if (!m) return mtb::invalidMedia;
    m->editing = false;
    return mtb::noErr;
}

OSErr AddMediaSample(::Media media, Handle dataIn, int32_t inOffset, uint32_t size, TimeValue durationPerSample,
                     Handle sampleDescriptionH, int32_t numberOfSamples, int16_t sampleFlags, TimeValue* sampleTime) {
    if (sampleTime) *sampleTime = -1;
    MediaObject* m = LookupMedia(media);
    if (!m) return mtb::invalidMedia;
    if (!m->editing) return mtb::Fail(mtb::invalidEditState);
    if (!dataIn || !mtb::IsLiveHandle(dataIn)) return mtb::Fail(mtb::nilHandleErr);
    const Size have = GetHandleSize(dataIn);
    if (inOffset < 0 || int64_t(inOffset) + size > have || numberOfSamples < 1 || durationPerSample < 0 ||
        size % uint32_t(numberOfSamples) != 0)
        return mtb::Fail(mtb::paramErr);
    mtb::Media& md = *m->media;
    if (!m->addedRef) {
        md.dataRefs.push_back({mtb::FourCC("alis"), mtb::DataReference::kSelfReference, {}, nullptr});
        m->addedRef = uint16_t(md.dataRefs.size());
    }
    OSErr err = mtb::noErr;
    uint32_t description = m->addedDescription;
    if (sampleDescriptionH) {
        if (!mtb::IsLiveHandle(sampleDescriptionH)) return mtb::Fail(mtb::nilHandleErr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*sampleDescriptionH);
        description = mtb::DescriptionFor(*m, {bytes, bytes + GetHandleSize(sampleDescriptionH)}, &err);
    } else if (!description) {
        err = mtb::invalidSampleDescription;
    }
    if (err) return mtb::Fail(err);
    const mtb::TimeValue64 start = md.samples.duration();
    const uint32_t each = size / uint32_t(numberOfSamples);
    const bool sync = !(sampleFlags & 1);  // mediaSampleNotSync
    for (int32_t i = 0; i < numberOfSamples; ++i) {
        mtb::AppendSample(md.samples, uint32_t(durationPerSample), each, sync, description,
                          m->added->size() + uint64_t(i) * each);
    }
    const auto* from = reinterpret_cast<const uint8_t*>(*dataIn) + inOffset;
    m->added->insert(m->added->end(), from, from + size);
    // The reference reads the added bytes where they are: copying them for
    // every sample made adding n samples cost n squared.
    auto& source = md.dataRefs[m->addedRef - 1].source;
    const auto* reading = dynamic_cast<const mtb::AddedBytes*>(source.get());
    if (!reading || reading->bytes() != m->added.get()) source = std::make_shared<mtb::AddedBytes>(m->added);
    md.samples.Finish();
    md.duration = md.samples.duration();
    md.modificationTime = mtb::MacEpochNow();
    m->movie->MarkChanged();
    if (sampleTime) *sampleTime = mtb::SaturateTime(start);
    mtb::SetError(mtb::noErr);
    return mtb::noErr;
}

OSErr GetMediaSample(::Media media, Handle dataOut, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescriptionH,
                     int32_t* sampleDescriptionIndex, int32_t, int32_t* numberOfSamples, int16_t* sampleFlags) {
    MediaObject* m = LookupMedia(media);
    if (!m) return mtb::invalidMedia;
    const mtb::Media& md = *m->media;
    if (time < 0 || time >= md.samples.duration()) return mtb::Fail(mtb::timeNotInMedia);
    mtb::SampleInfo info;
    if (!md.samples.Info(md.samples.SampleAtTime(time), &info)) return mtb::Fail(mtb::timeNotInMedia);
    std::vector<uint8_t> bytes;
    if (OSErr e = md.ReadSample(info.number, &bytes)) return mtb::Fail(e);
    if (dataOut) {
        if (!mtb::IsLiveHandle(dataOut)) return mtb::Fail(mtb::nilHandleErr);
        if (maxSizeToGrow > 0 && bytes.size() > size_t(maxSizeToGrow)) return mtb::Fail(mtb::paramErr);
        if (!mtb::ResizeHandle(dataOut, bytes.size())) return mtb::Fail(mtb::memFullErr);
        if (!bytes.empty()) std::memcpy(*dataOut, bytes.data(), bytes.size());
    }
    if (size) *size = int32_t(bytes.size());
    if (sampleTime) *sampleTime = mtb::SaturateTime(info.decodeTime);
    if (durationPerSample) *durationPerSample = TimeValue(info.duration);
    if (sampleDescriptionIndex) *sampleDescriptionIndex = int32_t(info.descriptionIndex);
    if (numberOfSamples) *numberOfSamples = 1;
    if (sampleFlags) *sampleFlags = info.sync ? 0 : 1;
    if (sampleDescriptionH && info.descriptionIndex >= 1 && info.descriptionIndex <= md.samples.descriptions.size()) {
        const auto native = mtb::NativeDescription(md.samples.descriptions[info.descriptionIndex - 1], md.handlerType);
        if (!mtb::IsLiveHandle(sampleDescriptionH) || !mtb::ResizeHandle(sampleDescriptionH, native.size()))
            return mtb::Fail(mtb::nilHandleErr);
        std::memcpy(*sampleDescriptionH, native.data(), native.size());
    }
    mtb::SetError(mtb::noErr);
    return mtb::noErr;
}

}  // extern "C"
