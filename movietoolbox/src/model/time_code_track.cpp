// Time code tracks in the movie model.
#include "model/time_code_track.h"

#include <algorithm>
#include <optional>

#include "core/fixed_math.h"
#include "file/atom_types.h"
#include "io/atom_writer.h"
#include "io/byte_reader.h"
#include "io/payload_atoms.h"

namespace mtb {
namespace {

constexpr OSType kNameItem = FourCC("name");

bool IsTimeCodeTrack(const Track& t) { return t.media && t.media->handlerType == kTimeCodeType; }

std::vector<uint8_t> CountedName(const char* text) {
    std::vector<uint8_t> name{uint8_t(std::char_traits<char>::length(text))};
    name.insert(name.end(), text, text + name[0]);
    return name;
}

}  // namespace

OpaqueAtom TimeCodeMediaHeader(const TimeCodeTextStyle& style) {
    MemoryAtomWriter w;
    WriteFields(w, BaseMediaInfoAtom{.opColor = {0x8000, 0x8000, 0x8000}});
    w.Begin(kTimeCodeType);
    w.BeginFull(FourCC("tcmi"), 0, 0);
    w.U16(style.font);
    w.U16(style.face);
    w.U16(style.size);
    w.U16(0);
    for (uint16_t c : style.fore) w.U16(c);
    for (uint16_t c : style.back) w.U16(c);
    w.U8(0);     // font name (none)
    w.End();
    w.End();
    return OpaqueAtom{FourCC("gmhd"), w.Take()};
}

bool ParseTimeCodeSample(const uint8_t* data, size_t size, int32_t* frameNumber) {
    ByteReader r(data, size);
    *frameNumber = r.I32();
    return r.ok();
}

std::vector<uint8_t> BuildTimeCodeSample(int32_t frameNumber) {
    std::vector<uint8_t> sample;
    AppendBigEndian(sample, uint32_t(frameNumber));
    return sample;
}

std::string SourceNameOf(const std::vector<uint8_t>& sourceReference) {
    std::optional<std::string> name;  // the first name item
    ForEachPayloadAtom(ByteReader(sourceReference.data(), sourceReference.size()), [&](OSType type, ByteReader& item) {
        if (type != kNameItem || name) return;
        const uint16_t length = item.U16();
        item.U16();  // language
        const size_t n = std::min<size_t>(length, item.remaining());
        name.emplace(reinterpret_cast<const char*>(item.cursor()), n);
    });
    return name.value_or(std::string());
}

std::vector<uint8_t> SourceReferenceFor(const std::string& name, uint16_t language) {
    const std::string text = name.substr(0, 0xffff);
    MemoryAtomWriter w;
    w.Begin(kNameItem);
    w.U16(uint16_t(text.size()));
    w.U16(language);
    w.Bytes(text.data(), text.size());
    w.End();
    return w.Take();
}

Track* ReferencedTimeCodeTrack(const Movie& movie, const Track& track) {
    for (const auto& ref : track.references)
        if (ref.type == kTimeCodeType)
            for (uint32_t id : ref.trackIds)
                if (Track* t = movie.FindTrack(id); t && IsTimeCodeTrack(*t)) return t;
    return nullptr;
}

Track* FirstTimeCodeTrack(const Movie& movie) {
    for (const auto& t : movie.tracks)
        if (IsTimeCodeTrack(*t)) return t.get();
    return nullptr;
}

OSErr TimeCodeAtMediaTime(const Media& media, TimeValue64 mediaTime, TimeCodeAt* out) {
    if (media.handlerType != kTimeCodeType || !media.valid) return invalidMedia;
    if (mediaTime < 0 || mediaTime >= media.samples.duration()) return timeNotInMedia;
    SampleInfo info;
    if (!media.samples.Info(media.samples.SampleAtTime(mediaTime), &info)) return timeNotInMedia;
    if (info.descriptionIndex < 1 || info.descriptionIndex > media.samples.descriptions.size())
        return invalidSampleDescIndex;
    const SampleDescription& d = media.samples.descriptions[info.descriptionIndex - 1];
    if (d.kind != DescriptionKind::TimeCode) return invalidSampleDescription;
    std::vector<uint8_t> bytes;
    if (OSErr e = media.ReadSample(info.number, &bytes)) return e;
    int32_t start = 0;
    if (!ParseTimeCodeSample(bytes.data(), bytes.size(), &start)) return invalidSampleNum;
    const int64_t frame = int64_t(start) + FramesInTime(d.timeCode.def, mediaTime - info.decodeTime, media.timeScale);
    if (frame < INT32_MIN || frame > INT32_MAX) return paramErr;
    out->def = d.timeCode.def;
    out->frameNumber = int32_t(frame);
    out->sourceName = SourceNameOf(d.timeCode.sourceReference);
    return FrameNumberToTimeCode(out->def, out->frameNumber, &out->record);
}

OSErr AddTimeCodeTrack(Movie& movie, const TimeCodeTrackParameters& p, Track** added) {
    if (p.def.numFrames == 0 || p.def.fTimeScale <= 0 || p.def.frameDuration <= 0) return paramErr;
    if (p.duration <= 0) return invalidDuration;
    for (uint32_t id : p.referencedBy)
        if (!movie.FindTrack(id)) return trackIDNotFound;

    auto media = std::make_shared<Media>();
    media->handlerType = kTimeCodeType;
    media->handlerName = CountedName("Time Code Media Handler");
    media->timeScale = p.def.fTimeScale;
    media->creationTime = media->modificationTime = MacEpochNow();
    media->mediaHeader = TimeCodeMediaHeader();
    const TimeValue64 mediaDuration = ConvertTimeScale(p.duration, movie.timeScale, media->timeScale);
    SampleDescription d;
    d.format = kTimeCodeType;
    d.kind = DescriptionKind::TimeCode;
    d.timeCode.def = p.def;
    if (!p.sourceName.empty()) d.timeCode.sourceReference = SourceReferenceFor(p.sourceName);
    media->samples.descriptions.push_back(std::move(d));
    media->samples.Append(uint32_t(std::clamp<TimeValue64>(mediaDuration, 0, UINT32_MAX)), 4, true, 0);
    media->samples.SetChunks({1}, {1}, {0});
    media->samples.Finish();
    media->duration = media->samples.duration();
    media->dataRefs = {DataReference{FourCC("alis"), DataReference::kSelfReference, {},
                                     MakeMemorySource(BuildTimeCodeSample(p.startFrame))}};

    auto track = std::make_shared<Track>();
    track->id = movie.TakeTrackId();
    track->creationTime = track->modificationTime = media->creationTime;
    track->media = media;
    track->edits.edits.push_back({p.duration, 0, kFixed1});
    for (uint32_t id : p.referencedBy) {
        Track* from = movie.FindTrack(id);
        auto ref = std::find_if(from->references.begin(), from->references.end(),
                                [](const TrackReference& r) { return r.type == kTimeCodeType; });
        if (ref == from->references.end()) from->references.push_back({kTimeCodeType, {track->id}});
        else ref->trackIds.push_back(track->id);
    }
    movie.tracks.push_back(track);
    if (added) *added = track.get();
    return noErr;
}

}  // namespace mtb
