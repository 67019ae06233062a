// Movies made by ffmpeg open with what ffprobe reports (streams, time
// bases, sample counts, durations, every packet's time, size, position and
// key flag), and the movies we flatten from them read back in ffprobe with
// the values of our own tables.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "file/mov_file.h"
#include "movie_oracle.h"

using namespace mtb;
using namespace mtbtest;

namespace {

struct Source {
    const char* name;
    const char* arguments;
};

// Small movies of the kinds users bring: raw, Animation and Photo JPEG
// video, big- and little-endian sound, with and without fast start.
const Source kSources[] = {
    {"raw", "-f lavfi -i testsrc=size=32x24:rate=10:duration=1 -c:v rawvideo -pix_fmt rgb24 -f mov"},
    {"animation_sound_faststart",
     "-f lavfi -i testsrc=size=64x48:rate=15:duration=2 -f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 "
     "-c:v qtrle -g 5 -c:a pcm_s16be -movflags +faststart -f mov"},
    {"jpeg_stereo",
     "-f lavfi -i testsrc=size=48x32:rate=25:duration=1.2 -f lavfi -i sine=sample_rate=11025:duration=1.2 "
     "-c:v mjpeg -q:v 5 -c:a pcm_s16le -ac 2 -f mov"},
};

std::vector<OSType> TopLevelTypes(const std::string& path) {
    OSErr err;
    auto source = OpenFileSource(path, &err);
    std::vector<OSType> types;
    if (source)
        WalkAtoms(*source, [&](const Atom& a, int depth) {
            if (depth == 0) types.push_back(a.type);
        });
    return types;
}

size_t CountAtoms(const std::string& path, OSType type) {
    OSErr err;
    auto source = OpenFileSource(path, &err);
    size_t n = 0;
    WalkAtoms(*source, [&](const Atom& a, int) { n += a.type == type; });
    return n;
}

class OracleTest : public testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        original_ = dir_.Path(std::string(GetParam().name) + ".mov");
        ASSERT_TRUE(MakeMovie(original_, GetParam().arguments));
        ASSERT_EQ(ReadMovieFile(original_, &movie_), noErr);
    }
    TempDir dir_;
    std::string original_;
    std::unique_ptr<Movie> movie_;
};

TEST_P(OracleTest, OpensWithWhatFfprobeReports) {
    EXPECT_EQ(CompareWithProbe(*movie_, RunProbe(original_)), "");
    EXPECT_FALSE(movie_->problems.partial);
    EXPECT_EQ(movie_->problems.clampedTracks, 0u);
}

TEST_P(OracleTest, FlattenedReadsBackInFfprobe) {
    for (const bool fastStart : {true, false}) {
        SCOPED_TRACE(fastStart ? "fast start" : "movie atom last");
        const std::string ours = dir_.Path(fastStart ? "fast.mov" : "last.mov");
        FlattenOptions options;
        options.fastStart = fastStart;
        ASSERT_EQ(FlattenMovieToFile(*movie_, ours, options), noErr);
        std::unique_ptr<Movie> again;
        ASSERT_EQ(ReadMovieFile(ours, &again), noErr);
        EXPECT_EQ(CompareSamples(*movie_, *again), "");
        EXPECT_EQ(CompareWithProbe(*again, RunProbe(ours)), "");
        const auto top = TopLevelTypes(ours);
        const std::vector<OSType> expected =
            fastStart ? std::vector<OSType>{FourCC("ftyp"), FourCC("moov"), FourCC("wide"), FourCC("mdat")}
                      : std::vector<OSType>{FourCC("ftyp"), FourCC("wide"), FourCC("mdat"), FourCC("moov")};
        EXPECT_EQ(top, expected);
        EXPECT_EQ(CountAtoms(ours, FourCC("co64")), 0u) << "32-bit offsets suffice";
    }
}

TEST_P(OracleTest, CompressedMovieAtomReadsBack) {
    const std::string ours = dir_.Path("compressed.mov");
    FlattenOptions options;
    options.compressMovieAtom = true;
    ASSERT_EQ(FlattenMovieToFile(*movie_, ours, options), noErr);
    EXPECT_EQ(CountAtoms(ours, FourCC("cmov")), 1u);
    std::unique_ptr<Movie> again;
    ASSERT_EQ(ReadMovieFile(ours, &again), noErr);
    EXPECT_TRUE(again->problems.compressedResource);
    EXPECT_EQ(CompareSamples(*movie_, *again), "");
    EXPECT_EQ(CompareWithProbe(*again, RunProbe(ours)), "");
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, OracleTest, testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Past 4 GiB of media data: chunk offsets need 'co64' and the media data
// atom a 64-bit size. A hole at the start of the media data stands in for
// the gigabytes, so the file is large but takes little disk.
TEST(LargeOffsets, FlattenPastFourGigabytesReadsBackInFfprobe) {
    TempDir dir;
    const std::string original = dir.Path("small.mov");
    ASSERT_TRUE(MakeMovie(original, kSources[1].arguments));
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(original, &movie), noErr);
    for (const bool fastStart : {true, false}) {
        SCOPED_TRACE(fastStart ? "fast start" : "movie atom last");
        const std::string ours = dir.Path("large.mov");
        FlattenOptions options;
        options.fastStart = fastStart;
        options.leadingHoleForTesting = (4ull << 30) + 4096;
        ASSERT_EQ(FlattenMovieToFile(*movie, ours, options), noErr);
        struct stat st {};
        ASSERT_EQ(::stat(ours.c_str(), &st), 0);
        EXPECT_GT(uint64_t(st.st_size), 4ull << 30);
        EXPECT_LT(uint64_t(st.st_blocks) * 512, 64ull << 20) << "the hole stays a hole";

        EXPECT_EQ(CountAtoms(ours, FourCC("co64")), 2u);
        EXPECT_EQ(CountAtoms(ours, FourCC("stco")), 0u);
        OSErr err;
        auto source = OpenFileSource(ours, &err);
        bool largeMdat = false;
        WalkAtoms(*source, [&](const Atom& a, int depth) {
            if (depth == 0 && a.type == FourCC("mdat")) largeMdat = a.headerSize == 16 && a.size > (4ull << 30);
        });
        EXPECT_TRUE(largeMdat);

        std::unique_ptr<Movie> again;
        ASSERT_EQ(ReadMovieFile(ours, &again), noErr);
        EXPECT_EQ(CompareSamples(*movie, *again), "");
        EXPECT_EQ(CompareWithProbe(*again, RunProbe(ours)), "");
    }
}

}  // namespace
