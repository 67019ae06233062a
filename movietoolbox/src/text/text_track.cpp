// Text media: descriptions, appended samples and samples in movie time.
#include "text/text_track.h"

#include <algorithm>

#include "core/fixed_math.h"
#include "fonts/font_table.h"
#include "file/atom_types.h"
#include "io/atom_writer.h"

namespace mtb {
namespace {

// 'gmhd' with the base information and the text media information (an
// identity matrix), as text tracks carry it.
OpaqueAtom TextMediaHeader() {
    MemoryAtomWriter w;
    WriteFields(w, BaseMediaInfoAtom{.opColor = {0x8000, 0x8000, 0x8000}});
    w.Begin(kTextType);
    w.Matrix(MatrixRecord{});
    w.End();
    return OpaqueAtom{FourCC("gmhd"), w.Take()};
}

// The data reference new samples go to: the first one held in memory,
// added when there is none. Returns its 1-based index.
uint16_t MemoryDataRef(Media& media) {
    for (size_t i = 0; i < media.dataRefs.size(); ++i)
        if (media.dataRefs[i].source && MemoryBytes(*media.dataRefs[i].source)) return uint16_t(i + 1);
    media.dataRefs.push_back(
        DataReference{FourCC("alis"), DataReference::kSelfReference, {}, MakeMemorySource({})});
    return uint16_t(media.dataRefs.size());
}

uint32_t DescriptionFor(Media& media, uint16_t dataRef, const TextDescription& text) {
    const std::vector<uint8_t> body = BuildTextDescription(text);
    auto& list = media.samples.descriptions;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].format == kTextType && list[i].dataRefIndex == dataRef && list[i].extensions == body)
            return uint32_t(i + 1);
    SampleDescription d;
    d.format = kTextType;
    d.dataRefIndex = dataRef;
    d.extensions = body;
    list.push_back(std::move(d));
    return uint32_t(list.size());
}

// Movie time at which the track shows media time `t`; -1 when no edit
// shows it.
TimeValue64 MovieTimeOf(const Track& track, TimeValue64 t, TimeScale movieScale) {
    const TimeScale mediaScale = track.media->timeScale;
    TimeValue64 start = 0;
    for (const Edit& e : track.edits.edits) {
        if (e.mediaTime >= 0 && e.rate == kFixed1) {
            const TimeValue64 span = ConvertTimeScale(e.duration, movieScale, mediaScale);
            if (t >= e.mediaTime && t < e.mediaTime + span)
                return start + ConvertTimeScale(t - e.mediaTime, mediaScale, movieScale);
        }
        start += e.duration;
    }
    return track.edits.edits.empty() ? ConvertTimeScale(t, mediaScale, movieScale) : -1;
}

}  // namespace

bool IsTextMediaType(OSType type) {
    return type == kTextType || type == FourCC("sbtl") || type == kTimedTextType || type == FourCC("subt");
}

std::shared_ptr<Media> NewTextMedia(TimeScale timeScale) {
    auto media = std::make_shared<Media>();
    media->handlerType = kTextType;
    const std::string name = "Text Media Handler";
    media->handlerName.push_back(uint8_t(name.size()));
    media->handlerName.insert(media->handlerName.end(), name.begin(), name.end());
    media->timeScale = timeScale > 0 ? timeScale : 600;
    media->creationTime = media->modificationTime = MacEpochNow();
    media->mediaHeader = TextMediaHeader();
    media->samples.Finish();
    return media;
}

OSErr AddTextSample(Media& media, const TextSampleRequest& q, TimeValue64* sampleTime) {
    if (!IsTextMediaType(media.handlerType) || !media.valid) return invalidMedia;
    if (q.duration <= 0 || q.duration > UINT32_MAX) return invalidDuration;

    const FontMetrics metrics = MetricsOf(q.font, q.face, q.size).value_or(FontMetrics{});
    TextStyle style;
    style.height = int16_t(metrics.ascent + metrics.descent + metrics.leading);
    style.ascent = metrics.ascent;
    style.font = uint16_t(q.font);
    style.face = q.face;
    style.size = uint16_t(q.size > 0 ? q.size : 12);
    style.color = q.textColor.value_or(Color16{});

    TextDescription d;
    d.displayFlags = q.displayFlags;
    d.justification = q.justification;
    d.background = q.backColor.value_or(Color16{0xffff, 0xffff, 0xffff});
    d.box = q.box;
    d.defaultStyle = style;
    d.fontName = FontNameOf(q.font);

    TextSample s;
    s.text = q.text.substr(0, 0xffff);
    s.styles.push_back(style);
    s.fonts.push_back({uint16_t(q.font), d.fontName});
    if (q.highlightStart >= 0 && q.highlightStart < q.highlightEnd)
        s.highlight = std::pair{uint32_t(q.highlightStart), uint32_t(q.highlightEnd)};
    s.highlightColor = q.highlightColor;
    if (q.scrollDelay != 0) s.scrollDelay = q.scrollDelay;

    const uint16_t dataRef = MemoryDataRef(media);
    const uint32_t description = DescriptionFor(media, dataRef, d);
    DataReference& ref = media.dataRefs[dataRef - 1];
    std::vector<uint8_t> data = *MemoryBytes(*ref.source);
    const uint64_t offset = data.size();
    const std::vector<uint8_t> bytes = BuildTextSample(s);
    data.insert(data.end(), bytes.begin(), bytes.end());
    ref.source = MakeMemorySource(std::move(data));

    SampleTable& t = media.samples;
    const TimeValue64 at = t.duration();
    t.Append(uint32_t(q.duration), uint32_t(bytes.size()), true, 0);
    const uint32_t chunk = uint32_t(t.chunkOffsets.size()) + 1;
    t.chunkOffsets.push_back(offset);
    if (t.chunkRuns.empty() || t.chunkRuns.back().samplesPerChunk != 1 || t.chunkRuns.back().descriptionIndex != description)
        t.chunkRuns.push_back({chunk, 1, description});
    t.Finish();
    media.duration = t.duration();
    media.modificationTime = MacEpochNow();
    if (sampleTime) *sampleTime = at;
    return noErr;
}

std::vector<TimedTextSample> TextSamplesOf(const Track& track, TimeScale movieScale) {
    std::vector<TimedTextSample> out;
    if (!track.media || !track.media->valid || !IsTextMediaType(track.media->handlerType)) return out;
    const Media& media = *track.media;
    std::vector<uint8_t> bytes;
    for (uint32_t n = 1; n <= media.samples.sampleCount(); ++n) {
        SampleInfo info;
        if (!media.samples.Info(n, &info)) break;
        const TimeValue64 start = MovieTimeOf(track, info.decodeTime, movieScale);
        if (start < 0 || media.ReadSample(n, &bytes) != noErr) continue;
        const OSType format = info.descriptionIndex >= 1 && info.descriptionIndex <= media.samples.descriptions.size()
                                  ? media.samples.descriptions[info.descriptionIndex - 1].format
                                  : kTextType;
        TimedTextSample t;
        t.start = start;
        t.duration = ConvertTimeScale(info.duration, media.timeScale, movieScale);
        t.number = n;
        ParseTextSample(format, bytes.data(), bytes.size(), &t.sample);
        out.push_back(std::move(t));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return out;
}

}  // namespace mtb
