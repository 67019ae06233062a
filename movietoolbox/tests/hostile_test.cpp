// Damaged and hostile files: targeted damage to each table gives the
// documented clamp or error, and a corpus of cut and corrupted movies opens
// with an error or a partial movie, never a crash or a hang; whatever opens
// can be walked, flattened and opened again.
#include <gtest/gtest.h>

#include <random>

#include "hostile_support.h"

using namespace mtb;
using namespace mtbtest;

namespace {

const char* kMovieArguments =
    "-f lavfi -i testsrc=size=32x24:rate=10:duration=1 -f lavfi -i sine=sample_rate=8000:duration=1 "
    "-c:v qtrle -g 4 -c:a pcm_s16be -f mov";

Bytes MakeFfmpegMovie(bool fastStart) {
    TempDir dir;
    const std::string path = dir.Path("m.mov");
    EXPECT_TRUE(MakeMovie(path, std::string(kMovieArguments) + (fastStart ? " -movflags +faststart" : "")));
    return ReadFileBytes(path);
}

TEST(Hostile, TargetedDamage) {
    const Bytes good = MakeFfmpegMovie(true);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(good, &movie), noErr);
    const uint32_t videoSamples = movie->tracks[0]->media->samples.sampleCount();

    {   // a size table claiming four billion entries keeps the ones present
        Bytes b = good;
        Patch32(b, FindAtom(b, "stsz").payloadOffset() + 8, 0xffffffff);
        ASSERT_EQ(Open(b, &movie), noErr);
        EXPECT_EQ(movie->tracks[0]->media->samples.sampleCount(), videoSamples);
        EXPECT_TRUE(movie->tracks[0]->media->tableClamped);
        Exercise(*movie);
    }
    {   // a time-to-sample table claiming huge runs is bounded by the sizes
        Bytes b = good;
        Patch32(b, FindAtom(b, "stts").payloadOffset() + 8, 0xffffffff);
        ASSERT_EQ(Open(b, &movie), noErr);
        EXPECT_EQ(movie->tracks[0]->media->samples.sampleCount(), videoSamples);
        Exercise(*movie);
    }
    {   // movie time scale 0 becomes 600
        Bytes b = good;
        Patch32(b, FindAtom(b, "mvhd").payloadOffset() + 12, 0);
        ASSERT_EQ(Open(b, &movie), noErr);
        EXPECT_EQ(movie->timeScale, 600);
        EXPECT_TRUE(movie->problems.timeScaleDefaulted);
    }
    {   // media time scale 0: the track stays, its media is unusable
        Bytes b = good;
        Patch32(b, FindAtom(b, "mdhd").payloadOffset() + 12, 0);
        ASSERT_EQ(Open(b, &movie), noErr);
        ASSERT_EQ(movie->tracks.size(), 2u);
        EXPECT_FALSE(movie->tracks[0]->media->valid);
        EXPECT_EQ(movie->tracks[0]->MovieToMediaTime(0, movie->timeScale), -1);
        Exercise(*movie);
    }
    {   // an edit's negative media time other than -1 becomes an empty edit
        Bytes b = good;
        Patch32(b, FindAtom(b, "elst").payloadOffset() + 12, uint32_t(-5));
        ASSERT_EQ(Open(b, &movie), noErr);
        EXPECT_EQ(movie->tracks[0]->edits.edits.at(0).mediaTime, -1);
        EXPECT_EQ(movie->tracks[0]->MovieToMediaTime(0, movie->timeScale), -1);
    }
    {   // the largest track id, then id 0: ids stay unique and not 0, and flatten cleanly
        Bytes b = good;
        Patch32(b, FindAtom(b, "tkhd", 0).payloadOffset() + 12, 0xffffffff);
        Patch32(b, FindAtom(b, "tkhd", 1).payloadOffset() + 12, 0);
        ASSERT_EQ(Open(b, &movie), noErr);
        ASSERT_EQ(movie->tracks.size(), 2u);
        EXPECT_EQ(movie->tracks[0]->id, 0xffffffffu);
        EXPECT_EQ(movie->tracks[1]->id, 1u);
        EXPECT_NE(movie->TakeTrackId(), 0u);
        Exercise(*movie);
    }
    {   // no movie header: not a movie
        Bytes b = good;
        Patch32(b, FindAtom(b, "mvhd").offset + 4, FourCC("xxxx"));
        EXPECT_EQ(Open(b, &movie), invalidMovie);
        EXPECT_FALSE(movie);
    }
    {   // no movie atom at all
        Bytes b = good;
        Patch32(b, FindAtom(b, "moov").offset + 4, FourCC("xxxx"));
        EXPECT_EQ(Open(b, &movie), noMovieFound);
    }
}

TEST(Hostile, WideOffsetsWinOverNarrowOnes) {
    // A track with both tables: 'co64' is used whichever comes first.
    Bytes b = MakeFfmpegMovie(true);
    const Atom stco = FindAtom(b, "stco");
    ASSERT_GT(stco.size, 16u);
    const uint32_t entries = uint32_t((stco.size - 16) / 4);
    Bytes co64;
    Put32(co64, 0);
    Put32(co64, entries);
    for (uint32_t i = 0; i < entries; ++i) Put64(co64, 7);  // every chunk at offset 7
    const Bytes wide = MakeAtom("co64", co64);
    // Put it in place of a 'free' atom of the same size appended to the stbl.
    const Atom stbl = FindAtom(b, "stbl");
    b.insert(b.begin() + long(stbl.end()), wide.begin(), wide.end());
    for (const char* parent : {"moov", "trak", "mdia", "minf", "stbl"}) {
        const Atom a = FindAtom(b, parent);
        uint32_t size = uint32_t(a.size);
        if (a.offset <= stbl.offset) Patch32(b, a.offset, size + uint32_t(wide.size()));
    }
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(b, &movie), noErr);
    SampleInfo s;
    ASSERT_TRUE(movie->tracks[0]->media->samples.Info(1, &s));
    EXPECT_EQ(s.offset, 7u);
}

TEST(Hostile, CompressedMovieAtomIsBounded) {
    const Bytes good = MakeFfmpegMovie(true);
    const Atom moovAtom = FindAtom(good, "moov");
    const Bytes moov(good.begin() + long(moovAtom.offset), good.begin() + long(moovAtom.end()));
    auto compressed = [&](const char* compressor, uint32_t declared) {
        Bytes cmov = DeflateMovieResource(moov);
        Patch32(cmov, 8, FourCC({compressor[0], compressor[1], compressor[2], compressor[3], 0}));
        Patch32(cmov, 20, declared);
        Bytes file(good.begin(), good.begin() + long(moovAtom.offset));
        const Bytes wrapped = MakeAtom("moov", MakeAtom("cmov", cmov));
        file.insert(file.end(), wrapped.begin(), wrapped.end());
        file.insert(file.end(), good.begin() + long(moovAtom.end()), good.end());
        return file;
    };
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(compressed("zlib", uint32_t(moov.size())), &movie), noErr);
    EXPECT_TRUE(movie->problems.compressedResource);
    EXPECT_EQ(movie->tracks.size(), 2u);
    EXPECT_EQ(Open(compressed("zlib", (64u << 20) + 1), &movie), memFullErr);
    EXPECT_EQ(Open(compressed("adec", uint32_t(moov.size())), &movie), cantFindHandler);
    // Declared shorter than the stream: only that much is inflated.
    ASSERT_EQ(Open(compressed("zlib", uint32_t(moov.size() / 2)), &movie), noErr);
    Exercise(*movie);
}

TEST(Hostile, CutFilesOpenPartialOrFail) {
    for (const bool fastStart : {true, false}) {
        const Bytes good = MakeFfmpegMovie(fastStart);
        const Atom moov = FindAtom(good, "moov");
        for (size_t cut = 0; cut < good.size(); cut += (cut >= moov.offset && cut <= moov.end()) ? 7 : 211) {
            SCOPED_TRACE(cut);
            const Bytes b(good.begin(), good.begin() + long(cut));
            std::unique_ptr<Movie> movie;
            if (Open(b, &movie) != noErr) continue;
            if (cut < good.size()) {
                EXPECT_TRUE(movie->problems.partial || !fastStart || cut >= moov.end());
            }
            Exercise(*movie);
        }
    }
}

TEST(Hostile, CorruptedFilesNeverCrash) {
    const Bytes good = MakeFfmpegMovie(true);
    const Atom moov = FindAtom(good, "moov");
    std::mt19937 rng(1234);
    const uint32_t extremes[] = {0, 1, 7, 8, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffff0};
    int opened = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = good;
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const uint64_t at = moov.offset + rng() % (moov.size - 4);
            if (rng() % 2) Patch32(b, at & ~uint64_t(3), extremes[rng() % std::size(extremes)]);
            else b[at] = uint8_t(rng());
        }
        std::unique_ptr<Movie> movie;
        if (Open(b, &movie) != noErr) continue;
        ++opened;
        Exercise(*movie);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
    EXPECT_GT(opened, 100) << "most single corruptions leave a usable movie";
}

}  // namespace
