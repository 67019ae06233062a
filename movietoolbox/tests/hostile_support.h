// Helpers for tests of damaged files: finding and patching atoms in a
// file's bytes, and using whatever opened the way a program would.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>

#include "atom_bytes.h"
#include "file/mov_file.h"
#include "movie_oracle.h"

namespace mtbtest {

// The offset of the `nth` atom of `type` (from 0) in file order.
inline mtb::Atom FindAtom(const Bytes& file, const char* type, int nth = 0) {
    auto source = mtb::MakeMemorySource(file);
    mtb::Atom found;
    mtb::WalkAtoms(*source, [&](const mtb::Atom& a, int) {
        if (a.type == mtb::FourCC({type[0], type[1], type[2], type[3], 0}) && nth-- == 0) found = a;
    });
    return found;
}

inline void Patch32(Bytes& b, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

inline mtb::OSErr Open(const Bytes& bytes, std::unique_ptr<mtb::Movie>* movie) {
    return mtb::ReadMovie(mtb::MakeMemorySource(bytes), movie);
}

// Reads every sample, maps times, flattens to memory and reopens the result.
inline void Exercise(const mtb::Movie& movie) {
    std::vector<uint8_t> bytes;
    for (const auto& t : movie.tracks) {
        const mtb::Media& m = *t->media;
        const uint32_t n = std::min<uint32_t>(m.samples.sampleCount(), 20000);
        for (uint32_t i = 1; i <= n; ++i) (void)m.ReadSample(i, &bytes);
        for (mtb::TimeValue64 time = 0; time < t->Duration() && time < 100000; time += 1 + t->Duration() / 50)
            (void)m.samples.SampleAtTime(t->MovieToMediaTime(time, movie.timeScale));
    }
    mtb::MemorySink sink;
    sink.SetLimit(64 << 20);
    if (mtb::FlattenMovie(movie, sink) != mtb::noErr) return;
    std::unique_ptr<mtb::Movie> again;
    ASSERT_EQ(Open(sink.bytes(), &again), mtb::noErr) << "our own flatten must open";
    ASSERT_EQ(again->tracks.size(), movie.tracks.size() - std::count_if(movie.tracks.begin(), movie.tracks.end(), [](const auto& t) {
                                         return !t->media->valid;
                                     }));
    EXPECT_EQ(again->problems.clampedTracks, 0u) << "our own flatten is consistent";
}

}  // namespace mtbtest
