// Opening a movie from arbitrary bytes, then walking it (every sample read,
// times mapped), flattening it to memory and opening the result again,
// which must succeed with the same tracks and consistent tables.
#include <cstdint>
#include <vector>

#include "file/mov_file.h"
#include "fuzz_check.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Movie> movie;
    if (ReadMovie(MakeMemorySource(std::vector<uint8_t>(data, data + size)), &movie) != noErr) return 0;
    Require(movie != nullptr, "a movie when the open succeeds");

    std::vector<uint8_t> bytes;
    size_t validTracks = 0;
    for (const auto& t : movie->tracks) {
        const Media& m = *t->media;
        validTracks += m.valid;
        const uint32_t n = std::min<uint32_t>(m.samples.sampleCount(), 5000);
        SampleInfo info;
        for (uint32_t i = 1; i <= n; ++i) {
            Require(m.samples.Info(i, &info), "every counted sample has its entry");
            (void)m.ReadSample(i, &bytes);
        }
        const TimeValue64 d = t->Duration();
        const TimeValue64 step = 1 + d / 64;
        for (TimeValue64 time = 0; time < d; time = d - time > step ? time + step : d) {
            const TimeValue64 media = t->MovieToMediaTime(time, movie->timeScale);
            if (media >= 0) (void)m.samples.SampleAtTime(media);
        }
    }

    MemorySink sink;
    sink.SetLimit(32 << 20);
    if (FlattenMovie(*movie, sink) != noErr) return 0;
    std::unique_ptr<Movie> again;
    Require(ReadMovie(MakeMemorySource(std::move(sink.bytes())), &again) == noErr, "our flatten opens");
    Require(again->tracks.size() == validTracks, "every usable track is written");
    Require(again->problems.clampedTracks == 0, "our flatten is consistent");
    for (size_t i = 0; i < again->tracks.size(); ++i)
        Require(again->tracks[i]->Duration() >= 0, "durations are not negative");
    return 0;
}
