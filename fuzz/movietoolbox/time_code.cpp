// The time code readers from arbitrary bytes: the last four bytes are a
// 'tmcd' sample, the rest a 'tmcd' sample description entry. A parsed
// entry rebuilds to the same bytes, its source name stays inside them, and
// whatever record a frame number gives converts back to a frame with the
// same record; the same sample read through a time code media agrees.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "model/sample_description.h"
#include "model/time_code_track.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t entrySize = size - 4;
    const SampleDescription d = ParseSampleDescription(kTimeCodeType, kTimeCodeType, data, entrySize);
    const std::vector<uint8_t> rebuilt = BuildSampleDescriptionBody(d);
    // The six reserved bytes are written as zeros; everything after them is kept.
    if (entrySize >= 8)
        Require(rebuilt.size() == entrySize && std::equal(rebuilt.begin() + 6, rebuilt.end(), data + 6),
                "description rebuilds byte for byte");
    if (d.kind != DescriptionKind::TimeCode) return 0;
    Require(SourceNameOf(d.timeCode.sourceReference).size() <= d.timeCode.sourceReference.size(),
            "source name inside its reference");

    int32_t frame = 0;
    Require(ParseTimeCodeSample(data + entrySize, 4, &frame), "a four-byte sample parses");
    const TimeCodeDef& def = d.timeCode.def;
    TimeCodeRecord record;
    if (FrameNumberToTimeCode(def, frame, &record) == noErr) {
        (void)TimeCodeToString(def, record);
        int32_t back = 0;
        const OSErr e = TimeCodeToFrameNumber(def, record, &back);
        // A counter floored below the most negative frame has no frame of its own.
        const bool counterOverflow = (def.flags & tcCounter) && int64_t(record.c) * def.numFrames < INT32_MIN;
        Require(e == noErr || counterOverflow, "a made record converts back");
        if (e != noErr) return 0;
        TimeCodeRecord again;
        Require(FrameNumberToTimeCode(def, back, &again) == noErr && again == record, "the round trip is stable");
    }

    Media media;
    media.handlerType = kTimeCodeType;
    media.timeScale = def.fTimeScale > 0 ? def.fTimeScale : 600;
    media.samples.descriptions.push_back(d);
    media.samples.Append(1000, 4, true, 0);
    media.samples.SetChunks({1}, {1}, {0});
    media.samples.Finish();
    media.dataRefs = {DataReference{kTimeCodeType, DataReference::kSelfReference, {},
                                    MakeMemorySource(std::vector<uint8_t>(data + entrySize, data + size))}};
    media.samples.descriptions[0].dataRefIndex = 1;
    for (TimeValue64 t : {TimeValue64(0), TimeValue64(999)}) {
        TimeCodeAt at;
        const OSErr e = TimeCodeAtMediaTime(media, t, &at);
        if (t == 0 && e == noErr) Require(at.frameNumber == frame && at.record == record, "the media gives the sample's time code");
    }
    return 0;
}
