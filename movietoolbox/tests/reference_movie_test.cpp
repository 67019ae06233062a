// Reference movies: CreateMovieFile + AddMovieResource write a movie atom
// whose media point at the original file through alias records; ffmpeg
// follows them (-enable_drefs), also after both files moved together.
// Media held in memory, or in the file being replaced, are copied in.
#include <gtest/gtest.h>

#include <filesystem>

#include "file/mov_file.h"
#include "movie_oracle.h"
#include "movietoolbox/movie_files.h"

using namespace mtb;
using namespace mtbtest;
namespace fs = std::filesystem;

namespace {

const char kMovie[] =
    "-f lavfi -i testsrc=size=48x32:rate=15:duration=2 -f lavfi -i sine=sample_rate=8000:duration=2 "
    "-c:v mjpeg -q:v 6 -c:a pcm_s16le -f mov";

::Movie OpenThroughFile(const std::string& path) {
    FSSpec location{};
    int16_t ref = 0;
    ::Movie movie = 0;
    EXPECT_EQ(NativePathNameToFSSpec(path.c_str(), &location, 0), noErr);
    EXPECT_EQ(OpenMovieFile(&location, &ref, fsRdPerm), noErr);
    EXPECT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
    CloseMovieFile(ref);
    return movie;
}

// What SaveZPX does for a reference movie.
OSErr SaveAsReference(::Movie movie, const std::string& path) {
    FSSpec location{};
    int16_t ref = 0, resId = 0;
    if (OSErr e = NativePathNameToFSSpec(path.c_str(), &location, 0)) return e;
    if (OSErr e = CreateMovieFile(&location, FourCC("TVOD"), -1, int32_t(0xC0000000), &ref, nullptr)) return e;
    const OSErr err = AddMovieResource(movie, ref, &resId, nullptr);
    CloseMovieFile(ref);
    EXPECT_EQ(resId, 128);
    return err;
}

std::vector<OSType> TopLevel(const std::string& path) {
    OSErr err;
    auto source = OpenFileSource(path, &err);
    std::vector<OSType> types;
    if (source)
        WalkAtoms(*source, [&](const Atom& a, int depth) {
            if (depth == 0 && a.type != FourCC("free") && a.type != FourCC("wide")) types.push_back(a.type);
        });
    return types;
}

// ffmpeg's digest of every packet (stream, times, size, MD5 of the bytes).
std::string PacketDigest(const std::string& path) {
    std::string out;
    EXPECT_TRUE(Capture("ffmpeg -nostdin -v error -enable_drefs 1 -i '" + path + "' -map 0 -c copy -f framemd5 - | grep -v '^#'", &out));
    return out;
}

class ReferenceMovie : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.Path("one"));
        original_ = dir_.Path("one/original.mov");
        ASSERT_TRUE(MakeMovie(original_, kMovie));
        ASSERT_EQ(ReadMovieFile(original_, &expected_), noErr);
    }
    TempDir dir_;
    std::string original_;
    std::unique_ptr<mtb::Movie> expected_;
};

TEST_F(ReferenceMovie, PointsAtTheOriginalAndOtherToolsFollowIt) {
    const std::string reference = dir_.Path("one/reference.mov");
    WriteFileBytes(reference, {1, 2, 3});  // replaced
    ::Movie movie = OpenThroughFile(original_);
    ASSERT_EQ(SaveAsReference(movie, reference), noErr);
    DisposeMovie(movie);

    EXPECT_EQ(TopLevel(reference), (std::vector<OSType>{FourCC("ftyp"), FourCC("moov")}));  // no media data
    EXPECT_LT(fs::file_size(reference), fs::file_size(original_) / 4);
    std::unique_ptr<mtb::Movie> back;
    ASSERT_EQ(ReadMovieFile(reference, &back), noErr);
    for (const auto& t : back->tracks) {
        ASSERT_EQ(t->media->dataRefs.size(), 1u);
        EXPECT_EQ(t->media->dataRefs[0].type, FourCC("alis"));
        EXPECT_EQ(t->media->dataRefs[0].flags, 0u);
    }
    EXPECT_EQ(CompareSamples(*expected_, *back), "");

    // ffprobe sees the original's packets at the original's offsets.
    const Probe probe = RunProbe(reference, "-enable_drefs 1");
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(CompareWithProbe(*back, probe), "");
    EXPECT_EQ(probe.packets, RunProbe(original_).packets);
    const std::string digest = PacketDigest(original_);
    ASSERT_FALSE(digest.empty());
    EXPECT_EQ(PacketDigest(reference), digest);

    // Moved together, the pair still plays: the records are relative as well.
    fs::rename(dir_.Path("one"), dir_.Path("two"));
    const std::string moved = dir_.Path("two/reference.mov");
    EXPECT_EQ(PacketDigest(moved), digest);
    ASSERT_EQ(ReadMovieFile(moved, &back), noErr);
    EXPECT_EQ(CompareSamples(*expected_, *back), "");
}

TEST_F(ReferenceMovie, MediaInMemoryOrInTheReplacedFileAreCopiedIn) {
    // From memory: the bytes are the movie's own, so they go into the new file.
    const std::vector<uint8_t> bytes = ReadFileBytes(original_);
    PointerDataRefRecord record{const_cast<uint8_t*>(bytes.data()), Size(bytes.size())};
    Handle ref = nullptr;
    ASSERT_EQ(PtrToHand(&record, &ref, sizeof record), noErr);
    ::Movie fromMemory = 0;
    ASSERT_EQ(NewMovieFromDataRef(&fromMemory, 0, nullptr, ref, PointerDataHandlerSubType), noErr);
    DisposeHandle(ref);
    const std::string saved = dir_.Path("from_memory.mov");
    ASSERT_EQ(SaveAsReference(fromMemory, saved), noErr);
    DisposeMovie(fromMemory);
    const auto layout = TopLevel(saved);
    EXPECT_NE(std::find(layout.begin(), layout.end(), FourCC("mdat")), layout.end());
    std::unique_ptr<mtb::Movie> back;
    ASSERT_EQ(ReadMovieFile(saved, &back), noErr);
    EXPECT_EQ(CompareSamples(*expected_, *back), "");
    EXPECT_EQ(CompareWithProbe(*back, RunProbe(saved)), "");

    // Over its own file: the samples it read from there are copied before the rename.
    ::Movie movie = OpenThroughFile(original_);
    ASSERT_EQ(SaveAsReference(movie, original_), noErr);
    DisposeMovie(movie);
    ASSERT_EQ(ReadMovieFile(original_, &back), noErr);
    EXPECT_EQ(CompareSamples(*expected_, *back), "");
    EXPECT_EQ(CompareWithProbe(*back, RunProbe(original_)), "");
}

TEST_F(ReferenceMovie, AReferenceToAReferenceNamesTheFileWithTheSamples) {
    const std::string first = dir_.Path("one/first.mov"), second = dir_.Path("second.mov");
    ::Movie movie = OpenThroughFile(original_);
    ASSERT_EQ(SaveAsReference(movie, first), noErr);
    DisposeMovie(movie);
    movie = OpenThroughFile(first);
    ASSERT_EQ(SaveAsReference(movie, second), noErr);
    DisposeMovie(movie);
    fs::remove(first);  // not needed: the second names the original itself
    std::unique_ptr<mtb::Movie> back;
    ASSERT_EQ(ReadMovieFile(second, &back), noErr);
    EXPECT_EQ(CompareSamples(*expected_, *back), "");
    EXPECT_EQ(PacketDigest(second), PacketDigest(original_));
}

}  // namespace
