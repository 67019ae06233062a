// Alias records, file URLs, data handlers, movies opened from 'alis' and
// 'url ' references, and media whose samples live in another file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "file/alias_record.h"
#include "file/data_refs.h"
#include "file/mov_file.h"
#include "movie_oracle.h"
#include "movietoolbox/data_references.h"

using namespace mtb;
using namespace mtbtest;
namespace fs = std::filesystem;

namespace {

const char kSmallMovie[] =
    "-f lavfi -i testsrc=size=32x24:rate=10:duration=1 -f lavfi -i sine=sample_rate=8000:duration=1 "
    "-c:v mjpeg -c:a pcm_s16be -f mov";

FSSpec Location(const std::string& path) {
    FSSpec location{};
    EXPECT_EQ(NativePathNameToFSSpec(path.c_str(), &location, 0), noErr) << path;
    return location;
}

std::string PathOf(const FSSpec& location) {
    char path[4096] = {};
    EXPECT_EQ(FSSpecToNativePathName(&location, path, sizeof path, 0), noErr);
    return path;
}

Handle HandleOf(const std::string& bytes) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    return h;
}

TEST(AliasRecords, ResolveByPathAndRelativeToTheirHolder) {
    TempDir dir;
    fs::create_directories(dir.Path("a/media"));
    WriteFileBytes(dir.Path("a/media/clip.mov"), {1, 2, 3});
    const FSSpec target = Location(dir.Path("a/media/clip.mov"));
    const FSSpec holder = Location(dir.Path("a/ref.mov"));

    AliasHandle absolute = nullptr, relative = nullptr;
    ASSERT_EQ(QTNewAlias(&target, &absolute, true), noErr);
    ASSERT_EQ(NewAlias(&holder, &target, &relative), noErr);
    FSSpec found{};
    Boolean changed = true;
    ASSERT_EQ(ResolveAlias(nullptr, absolute, &found, &changed), noErr);
    EXPECT_EQ(PathOf(found), dir.Path("a/media/clip.mov"));
    EXPECT_FALSE(changed);

    // Both files move together: only the relative record still finds the target.
    fs::rename(dir.Path("a"), dir.Path("b"));
    const FSSpec movedHolder = Location(dir.Path("b/ref.mov"));
    EXPECT_EQ(ResolveAlias(&movedHolder, absolute, &found, &changed), fnfErr);
    ASSERT_EQ(ResolveAlias(&movedHolder, relative, &found, &changed), noErr);
    EXPECT_EQ(PathOf(found), dir.Path("b/media/clip.mov"));
    EXPECT_TRUE(changed);

    DisposeHandle(absolute);
    DisposeHandle(relative);
}

TEST(AliasRecords, RelativeLevelsCountFoldersBetweenHolderAndTarget) {
    struct Case {
        const char *target, *holder;
        int16_t from, to;
    } cases[] = {
        {"/m/a.mov", "/m/r.mov", 1, 1},
        {"/m/sub/a.mov", "/m/r.mov", 1, 2},
        {"/a.mov", "/m/n/r.mov", 3, 1},
        {"/x/y/a.mov", "/m/r.mov", 2, 3},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record;
        ASSERT_EQ(BuildAliasRecord(c.target, c.holder, &record), noErr);
        AliasInfo info;
        ASSERT_TRUE(ParseAliasRecord(record.data(), record.size(), &info));
        EXPECT_EQ(info.path, c.target);
        EXPECT_EQ(info.levelsFrom, c.from) << c.target;
        EXPECT_EQ(info.levelsTo, c.to) << c.target;
    }
    std::vector<uint8_t> record;
    EXPECT_EQ(BuildAliasRecord("relative/a.mov", "", &record), paramErr);
}

TEST(AliasRecords, DamagedRecordsAreRefusedNotFollowed) {
    std::vector<uint8_t> record;
    ASSERT_EQ(BuildAliasRecord("/tmp/some file.mov", "", &record), noErr);
    AliasInfo info;
    for (size_t cut = 0; cut < record.size(); ++cut) ParseAliasRecord(record.data(), cut, &info);  // never reads past
    EXPECT_FALSE(ParseAliasRecord(record.data(), 149, &info));
    std::vector<uint8_t> lying = record;
    lying[4] = 0xFF, lying[5] = 0xFF;  // a record size past the data
    EXPECT_TRUE(ParseAliasRecord(lying.data(), lying.size(), &info));
    EXPECT_EQ(info.path, "/tmp/some file.mov");
    std::vector<uint8_t> tagPastEnd = record;
    tagPastEnd[150 + 2] = 0x7F;  // the first tag claims more bytes than follow
    EXPECT_FALSE(ParseAliasRecord(tagPastEnd.data(), tagPastEnd.size(), &info));

    Handle junk = HandleOf(std::string(200, 'x'));
    FSSpec found{};
    EXPECT_EQ(ResolveAlias(nullptr, junk, &found, nullptr), paramErr);
    DisposeHandle(junk);
    char* block = nullptr;
    EXPECT_EQ(ResolveAlias(nullptr, &block, &found, nullptr), nilHandleErr);
}

TEST(FileUrls, OnlyFileUrlsOnThisMachineBecomePaths) {
    struct Case {
        const char *url, *holder;
        OSErr err;
        const char* path;
    } cases[] = {
        {"file:///tmp/a.mov", "", noErr, "/tmp/a.mov"},
        {"FILE://localhost/tmp/a%20b.mov", "", noErr, "/tmp/a b.mov"},
        {"file:/tmp/x/../a.mov?x=1#t", "", noErr, "/tmp/a.mov"},
        {"sub/a.mov", "/m/ref.mov", noErr, "/m/sub/a.mov"},
        {"a.mov", "", couldNotResolveDataRef, ""},
        {"http://127.0.0.1/a.mov", "", couldNotResolveDataRef, ""},
        {"rtsp://localhost/a.mov", "", couldNotResolveDataRef, ""},
        {"file://elsewhere/a.mov", "", couldNotResolveDataRef, ""},
        {"", "", couldNotResolveDataRef, ""},
        {"file:relative.mov", "", invalidDataRef, ""},
        {"file:///a%00b.mov", "", invalidDataRef, ""},
        {"file:///a%zz.mov", "", invalidDataRef, ""},
        {"file:///a%2", "", invalidDataRef, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(UrlToPath(c.url, c.holder, &path), c.err) << c.url;
        if (!c.err) {
            EXPECT_EQ(path, c.path) << c.url;
        }
    }
}

class MovieFromReference : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.Path("clip name.mov");
        ASSERT_TRUE(MakeMovie(path_, kSmallMovie));
    }
    // Opens through a data reference of `type` holding `bytes`; the track count, or -1 with the error.
    int Open(const std::string& bytes, OSType type, OSErr* err) {
        Handle ref = HandleOf(bytes);
        ::Movie movie = 0;
        *err = NewMovieFromDataRef(&movie, newMovieActive, nullptr, ref, type);
        DisposeHandle(ref);
        if (*err) return -1;
        EXPECT_EQ(GetMoviesError(), noErr);
        const int tracks = GetMovieTrackCount(movie);
        DisposeMovie(movie);
        return tracks;
    }
    TempDir dir_;
    std::string path_;
};

TEST_F(MovieFromReference, AliasAndFileUrlOpenTheFileWhereItIs) {
    const FSSpec location = Location(path_);
    AliasHandle alias = nullptr;
    ASSERT_EQ(QTNewAlias(&location, &alias, true), noErr);
    const std::string record(*alias, size_t(GetHandleSize(alias)));
    DisposeHandle(alias);
    OSErr err;
    EXPECT_EQ(Open(record, AliasDataHandlerSubType, &err), 2);
    std::string url = "file://" + dir_.Path("clip%20name.mov");
    EXPECT_EQ(Open(url + '\0', URLDataHandlerSubType, &err), 2);
    EXPECT_EQ(Open(url + '\0' + "trailing extension bytes", URLDataHandlerSubType, &err), 2);

    EXPECT_EQ(Open("https://127.0.0.1/clip.mov", URLDataHandlerSubType, &err), -1);
    EXPECT_EQ(err, couldNotResolveDataRef);
    EXPECT_EQ(GetMoviesError(), couldNotResolveDataRef);
    EXPECT_EQ(Open(std::string(1, '\0'), URLDataHandlerSubType, &err), -1);
    EXPECT_EQ(err, couldNotResolveDataRef);
    EXPECT_EQ(Open("file:///a%zz.mov", URLDataHandlerSubType, &err), -1);
    EXPECT_EQ(err, invalidDataRef);
    EXPECT_EQ(Open(std::string(10, 'x'), AliasDataHandlerSubType, &err), -1);
    EXPECT_EQ(err, invalidDataRef);
    fs::remove(path_);
    EXPECT_EQ(Open(record, AliasDataHandlerSubType, &err), -1);
    EXPECT_EQ(err, couldNotResolveDataRef);
}

TEST_F(MovieFromReference, DataHandlersAppendExtensionsToTheirReference) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path_);
    PointerDataRefRecord record{const_cast<uint8_t*>(bytes.data()), Size(bytes.size())};
    Handle ref = HandleOf(std::string(reinterpret_cast<const char*>(&record), sizeof record));
    ComponentInstance dh = 0;
    ASSERT_EQ(OpenADataHandler(ref, PointerDataHandlerSubType, nullptr, 0, 0, 1, &dh), noErr);
    DisposeHandle(ref);  // the handler keeps its own copy
    Handle mime = HandleOf("\x0fvideo/quicktime"), name = HandleOf("\x08" "clip.mov"), other = HandleOf("\x07x.mov");
    EXPECT_EQ(DataHSetDataRefExtension(dh, mime, kDataRefExtensionMIMEType), noErr);
    EXPECT_EQ(DataHSetDataRefExtension(dh, other, kDataRefExtensionFileName), noErr);
    EXPECT_EQ(DataHSetDataRefExtension(dh, name, kDataRefExtensionFileName), noErr);  // replaces
    Handle full = nullptr;
    ASSERT_EQ(DataHGetDataRef(dh, &full), noErr);
    const std::string expected = std::string(reinterpret_cast<const char*>(&record), sizeof record) +
                                 std::string("\0\0\0\x18mime\x0fvideo/quicktime", 24) +
                                 std::string("\0\0\0\x11" "fnam\x08" "clip.mov", 17);
    EXPECT_EQ(std::string(*full, size_t(GetHandleSize(full))), expected);
    ::Movie movie = 0;
    EXPECT_EQ(NewMovieFromDataRef(&movie, 0x501, nullptr, full, PointerDataHandlerSubType), noErr);
    EXPECT_EQ(GetMovieTrackCount(movie), 2);
    DisposeMovie(movie);
    for (Handle h : {mime, name, other, full}) DisposeHandle(h);

    EXPECT_EQ(CloseComponent(dh), noErr);
    EXPECT_EQ(CloseComponent(dh), invalidComponentID);
    EXPECT_EQ(DataHGetDataRef(dh, &full), invalidComponentID);
    Handle some = HandleOf("x");
    EXPECT_EQ(OpenADataHandler(some, FourCC("rtsp"), nullptr, 0, 0, 1, &dh), cantFindHandler);
    EXPECT_EQ(dh, 0u);
    DisposeHandle(some);
    EXPECT_EQ(OpenADataHandler(some, PointerDataHandlerSubType, nullptr, 0, 0, 1, &dh), nilHandleErr);
}

// A movie atom alone whose media point at `original` through references of `type`.
void WriteReferringMovie(const std::string& original, const std::string& holder, OSType type) {
    std::unique_ptr<mtb::Movie> movie;
    ASSERT_EQ(ReadMovieFile(original, &movie), noErr);
    std::vector<uint8_t> data;
    if (type == FourCC("alis")) {
        ASSERT_EQ(BuildAliasRecord(original, holder, &data), noErr);
    } else {
        const std::string url = "file://" + original;
        data.assign(url.begin(), url.end() + 1);
    }
    for (auto& t : movie->tracks) t->media->dataRefs = {DataReference{type, 0, data, nullptr}};
    MemorySink sink;
    AtomWriter w(sink);
    WriteMovieAtom(*movie, w);
    WriteFileBytes(holder, sink.bytes());
}

TEST_F(MovieFromReference, MediaInAnotherFileReadsFromThereAndFailsCleanlyWhenGone) {
    std::unique_ptr<mtb::Movie> original;
    ASSERT_EQ(ReadMovieFile(path_, &original), noErr);
    for (OSType type : {FourCC("alis"), FourCC("url ")}) {
        const std::string holder = dir_.Path("refers.mov");
        WriteReferringMovie(path_, holder, type);
        std::unique_ptr<mtb::Movie> referring;
        ASSERT_EQ(ReadMovieFile(holder, &referring), noErr);
        EXPECT_EQ(CompareSamples(*original, *referring), "");
    }
    const std::string moved = dir_.Path("moved.mov");
    fs::rename(path_, moved);
    std::unique_ptr<mtb::Movie> orphan;
    ASSERT_EQ(ReadMovieFile(dir_.Path("refers.mov"), &orphan), noErr);  // the movie still opens
    std::vector<uint8_t> bytes;
    EXPECT_EQ(orphan->tracks[0]->media->ReadSample(1, &bytes), couldNotResolveDataRef);
    fs::rename(moved, path_);
}

}  // namespace
