// Copies the kernel makes (copy_file_range) give the same bytes as reading
// and writing ourselves: a file sink copying from a file source within one
// file system and from another one (/dev/shm, where the kernel refuses), and
// flattens of a movie whose samples already lie in the new file's order (so
// whole runs go to the kernel) within a file system, across two and into
// memory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "file/mov_file.h"
#include "movie_oracle.h"

using namespace mtb;
using namespace mtbtest;

namespace {

std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder on another file system than the temporary folder: /dev/shm.
class OtherFileSystemDir {
public:
    explicit OtherFileSystemDir(const std::string& beside) {
        std::string pattern = "/dev/shm/mtb-copy-XXXXXX";
        struct stat here {}, there {};
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        other_ = ::stat(beside.c_str(), &here) == 0 && ::stat(path_.c_str(), &there) == 0 &&
                 here.st_dev != there.st_dev;
    }
    ~OtherFileSystemDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    bool usable() const { return other_; }
    std::string Path(const std::string& leaf) const { return path_ + "/" + leaf; }

private:
    std::string path_;
    bool other_ = false;
};

std::string RandomBytes(size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen());
    return s;
}

TEST(KernelCopy, FileSinkCopiesFromFilesWithinAndAcrossFileSystems) {
    TempDir dir;
    OtherFileSystemDir shm(dir.Path(""));
    if (!shm.usable()) GTEST_SKIP() << "no /dev/shm on another file system than the temporary folder";
    const std::string bytes = RandomBytes((3u << 20) + 123);
    for (const std::string& from : {dir.Path("source"), shm.Path("source")}) {
        SCOPED_TRACE(from);
        PutFile(from, bytes);
        OSErr err;
        auto source = OpenFileSource(from, &err);
        ASSERT_TRUE(source);
        const std::string out = dir.Path("out");
        auto sink = CreateFileSink(out, &err);
        ASSERT_TRUE(sink);
        ASSERT_EQ(sink->Write("head", 4), noErr);
        ASSERT_EQ(sink->CopyFrom(*source, 777, (2u << 20) + 5), noErr);  // behind buffered bytes
        ASSERT_EQ(sink->Write("mid", 3), noErr);
        ASSERT_EQ(sink->CopyFrom(*source, 0, 10), noErr);
        ASSERT_EQ(sink->CopyFrom(*source, bytes.size() - 1, 1), noErr);
        ASSERT_EQ(sink->CopyFrom(*source, 5, 0), noErr);
        const uint64_t end = 4 + (2u << 20) + 5 + 3 + 10 + 1;
        EXPECT_EQ(sink->Position(), end);
        const char patch[] = "HE";
        ASSERT_EQ(sink->WriteAt(0, patch, 2), noErr);  // patched after the copies, as sizes are
        ASSERT_EQ(sink->Commit(), noErr);
        const std::string expected = "HEad" + bytes.substr(777, (2u << 20) + 5) + "mid" + bytes.substr(0, 10) +
                                     bytes.substr(bytes.size() - 1);
        EXPECT_TRUE(GetFile(out) == expected);

        // Past the source's end: nothing copied, and the save is not made.
        const std::string never = dir.Path("never");
        auto failing = CreateFileSink(never, &err);
        ASSERT_TRUE(failing);
        EXPECT_EQ(failing->CopyFrom(*source, bytes.size() - 4, 5), ioErr);
        failing.reset();
        EXPECT_FALSE(std::filesystem::exists(never));

        MemorySink memory;
        ASSERT_EQ(memory.CopyFrom(*source, 777, 1000), noErr);
        EXPECT_TRUE(std::string(memory.bytes().begin(), memory.bytes().end()) == bytes.substr(777, 1000));

        // Cut by someone else after it was opened: the copy fails, whoever makes it.
        ASSERT_EQ(::truncate(from.c_str(), 1000), 0);
        auto cut = CreateFileSink(never, &err);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->CopyFrom(*source, 500, 1u << 20), ioErr);
        cut.reset();
        EXPECT_FALSE(std::filesystem::exists(never));
    }
}

// 320x240 Photo JPEG at 25 fps: a chunk of half a second holds a few
// hundred KiB, so a flattened copy's runs are long enough for the kernel.
constexpr const char* kMovie =
    "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi -i sine=sample_rate=22050:duration=3 "
    "-c:v mjpeg -q:v 2 -c:a pcm_s16be -f mov";

TEST(KernelCopy, FlattensAgreeWithinAcrossFileSystemsAndInMemory) {
    TempDir dir;
    OtherFileSystemDir shm(dir.Path(""));
    if (!shm.usable()) GTEST_SKIP() << "no /dev/shm on another file system than the temporary folder";
    const std::string original = dir.Path("original.mov");
    ASSERT_TRUE(MakeMovie(original, kMovie));
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(ReadMovieFile(original, &movie), noErr);
    for (const bool fastStart : {true, false}) {
        SCOPED_TRACE(fastStart ? "fast start" : "movie atom last");
        FlattenOptions options;
        options.fastStart = fastStart;
        // Once from ffmpeg's order (short runs), then again from our own.
        const std::string flat = dir.Path("flat.mov");
        ASSERT_EQ(FlattenMovieToFile(*movie, flat, options), noErr);
        std::filesystem::copy_file(flat, shm.Path("flat.mov"), std::filesystem::copy_options::overwrite_existing);

        std::vector<std::string> results;
        for (const std::string& from : {flat, shm.Path("flat.mov")}) {
            std::unique_ptr<Movie> again;
            ASSERT_EQ(ReadMovieFile(from, &again), noErr);
            const std::string out = dir.Path("again.mov");
            ASSERT_EQ(FlattenMovieToFile(*again, out, options), noErr);
            results.push_back(GetFile(out));
            MemorySink memory;
            ASSERT_EQ(FlattenMovie(*again, memory, options), noErr);
            results.emplace_back(memory.bytes().begin(), memory.bytes().end());
        }
        EXPECT_GT(results[0].size(), 512u << 10);
        EXPECT_TRUE(results[0] == GetFile(flat)) << "our own order flattens to the same file";
        for (size_t i = 1; i < results.size(); ++i) EXPECT_TRUE(results[i] == results[0]) << i;
        std::unique_ptr<Movie> back;
        ASSERT_EQ(ReadMovieFile(flat, &back), noErr);
        EXPECT_EQ(CompareSamples(*movie, *back), "");
    }
}

}  // namespace
