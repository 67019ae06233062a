// Metadata against ffprobe and exiftool: what we write in each storage
// format shows in their format tags and [Keys]/[UserData]/[ItemList]
// groups with its type, and what ffmpeg and exiftool write is walked
// through the metadata calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "api/engine.h"
#include "compact_lines.h"
#include "file/mov_file.h"
#include "movietoolbox/metadata.h"
#include "oracle_support.h"

using namespace mtb;
using namespace mtbtest;

namespace {

Fields FormatTags(const std::string& path) {
    std::string out;
    if (!Capture("ffprobe -v error -show_entries format_tags -of compact=p=0 '" + path + "'", &out)) return {};
    const auto lines = CompactLines(out);
    return lines.empty() ? Fields{} : lines[0];
}

Fields ExifTool(const std::string& path) {
    std::string out;
    if (!Capture("exiftool -a -G1 -s '" + path + "'", &out)) return {};
    return ExifLines(out);
}

struct Walked {
    OSType storage;
    std::string key;
    std::string value;
    uint32_t type;
};

std::vector<Walked> WalkAll(QTMetaDataRef ref) {
    std::vector<Walked> out;
    QTMetaDataItem item = 0;
    while (QTMetaDataGetNextItem(ref, 0, item, 0, nullptr, 0, &item) == noErr) {
        Walked w{};
        ByteCount size = 0;
        QTMetaDataGetItemProperty(ref, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_StorageFormat, 4,
                                  &w.storage, nullptr);
        QTMetaDataGetItemProperty(ref, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_DataType, 4,
                                  &w.type, nullptr);
        QTMetaDataGetItemPropertyInfo(ref, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Key, nullptr,
                                      &size, nullptr);
        w.key.resize(size);
        QTMetaDataGetItemProperty(ref, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Key, size,
                                  w.key.data(), nullptr);
        QTMetaDataGetItemValue(ref, item, nullptr, 0, &size);
        w.value.resize(size);
        QTMetaDataGetItemValue(ref, item, w.value.data(), size, nullptr);
        out.push_back(std::move(w));
    }
    return out;
}

const Walked* FindItem(const std::vector<Walked>& items, OSType storage, const std::string& key) {
    for (const auto& w : items)
        if (w.storage == storage && w.key == key) return &w;
    return nullptr;
}

::Movie OpenMovie(const std::string& path) {
    std::unique_ptr<mtb::Movie> model;
    if (ReadMovieFile(path, &model) != noErr) return 0;
    return AdoptMovie(std::move(model), false);
}

void AddItem(QTMetaDataRef ref, OSType storage, OSType keyFormat, const std::string& key, const std::string& value,
             uint32_t type) {
    QTMetaDataItem item = 0;
    ASSERT_EQ(QTMetaDataAddItem(ref, storage, keyFormat, key.data(), ByteCount(key.size()), value.data(),
                                ByteCount(value.size()), type, &item),
              noErr)
        << key;
}

class MetaDataOracle : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeMovie(source_, "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mjpeg")); }
    TempDir dir_;
    const std::string source_ = dir_.Path("source.mov");
};

TEST_F(MetaDataOracle, ToolsShowWhatWeWrite) {
    const ::Movie movie = OpenMovie(source_);
    ASSERT_NE(movie, 0u);
    QTMetaDataRef ref = 0;
    ASSERT_EQ(QTCopyMovieMetaData(movie, &ref), noErr);
    // ffmpeg's own "encoder" text item is dropped so its tag does not mix in.
    QTMetaDataRemoveItemsWithKey(ref, kQTMetaDataStorageFormatUserData, 0, "\xa9swr", 4);
    AddItem(ref, kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.title", "Keyed title", kQTMetaDataTypeUTF8);
    AddItem(ref, kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.year", "2024", kQTMetaDataTypeUTF8);
    AddItem(ref, kQTMetaDataStorageFormatUserData, 0, "\xa9" "cmt", "User comment", kQTMetaDataTypeUTF8);
    AddItem(ref, kQTMetaDataStorageFormatiTunes, 0, "\xa9" "ART", "List artist", kQTMetaDataTypeUTF8);
    AddItem(ref, kQTMetaDataStorageFormatiTunes, 0, "tmpo", std::string("\0\x78", 2), kQTMetaDataTypeSignedIntegerBE);
    QTMetaDataRelease(ref);
    const std::string ours = dir_.Path("ours.mov");
    ASSERT_EQ(FlattenMovieToFile(*LookupMovie(movie)->model, ours), noErr);
    DisposeMovie(movie);

    Fields tags = FormatTags(ours);
    EXPECT_EQ(tags["tag:com.apple.quicktime.title"], "Keyed title");
    EXPECT_EQ(tags["tag:comment"], "User comment");
    EXPECT_EQ(tags["tag:artist"], "List artist");
    Fields exif = ExifTool(ours);
    EXPECT_EQ(exif["Keys:Title"], "Keyed title");
    EXPECT_EQ(exif["Keys:Year"], "2024");
    EXPECT_EQ(exif["UserData:Comment"], "User comment");
    EXPECT_EQ(exif["ItemList:Artist"], "List artist");
    EXPECT_EQ(exif["ItemList:BeatsPerMinute"], "120");  // read as the signed integer it is
    if (HasFailure())
        for (const auto& [k, v] : exif) ADD_FAILURE() << k << " = " << v;
}

TEST_F(MetaDataOracle, ReadsWhatFfmpegWrites) {
    const struct {
        const char* flags;
        OSType storage;
        const char* key;
    } kCases[] = {{"", kQTMetaDataStorageFormatUserData, "\xa9nam"},
                  {"-movflags use_metadata_tags", kQTMetaDataStorageFormatQuickTime, "title"}};
    for (const auto& c : kCases) {
        const std::string path = dir_.Path("ffmpeg.mov");
        ASSERT_TRUE(MakeMovie(path, "-i '" + source_ + "' -c copy " + c.flags +
                                        " -metadata title='Ffmpeg title' -metadata comment='Made here'"));
        const ::Movie movie = OpenMovie(path);
        ASSERT_NE(movie, 0u);
        QTMetaDataRef ref = 0;
        ASSERT_EQ(QTCopyMovieMetaData(movie, &ref), noErr);
        const auto items = WalkAll(ref);
        const Walked* title = FindItem(items, c.storage, c.key);
        ASSERT_NE(title, nullptr) << c.flags;
        EXPECT_EQ(title->value, "Ffmpeg title");
        EXPECT_EQ(FormatTags(path)["tag:title"], "Ffmpeg title");
        // Saved again with one more item, ffmpeg's items are still there once.
        AddItem(ref, kQTMetaDataStorageFormatQuickTime, 0, "com.example.note", "added", kQTMetaDataTypeUTF8);
        QTMetaDataRelease(ref);
        const std::string again = dir_.Path("again.mov");
        ASSERT_EQ(FlattenMovieToFile(*LookupMovie(movie)->model, again), noErr);
        DisposeMovie(movie);
        Fields tags = FormatTags(again);
        EXPECT_EQ(tags["tag:title"], "Ffmpeg title") << c.flags;
        EXPECT_EQ(tags["tag:comment"], "Made here") << c.flags;
        EXPECT_EQ(tags["tag:com.example.note"], "added") << c.flags;
        const ::Movie back = OpenMovie(again);
        ASSERT_EQ(QTCopyMovieMetaData(back, &ref), noErr);
        ItemCount count = 0;
        ASSERT_EQ(QTMetaDataGetItemCountWithKey(ref, c.storage, 0, c.key, ByteCount(std::strlen(c.key)), &count), noErr);
        EXPECT_EQ(count, 1u) << c.flags;
        QTMetaDataRelease(ref);
        DisposeMovie(back);
    }
}

TEST_F(MetaDataOracle, ReadsWhatExifToolWrites) {
    const std::string path = dir_.Path("exif.mov");
    ASSERT_TRUE(mtbtest::Run("cp '" + source_ + "' '" + path + "' && exiftool -q -overwrite_original '-Keys:Title=Keys title' "
                    "'-ItemList:Artist=List artist' '-UserData:Comment=User comment' '" + path + "'"));
    const ::Movie movie = OpenMovie(path);
    ASSERT_NE(movie, 0u);
    QTMetaDataRef ref = 0;
    ASSERT_EQ(QTCopyMovieMetaData(movie, &ref), noErr);
    const auto items = WalkAll(ref);
    const Walked* keyed = FindItem(items, kQTMetaDataStorageFormatQuickTime, "com.apple.quicktime.title");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->value, "Keys title");
    EXPECT_EQ(keyed->type, kQTMetaDataTypeUTF8);
    const Walked* artist = FindItem(items, kQTMetaDataStorageFormatiTunes, "\xa9" "ART");
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->value, "List artist");
    const Walked* comment = FindItem(items, kQTMetaDataStorageFormatUserData, "\xa9" "cmt");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->value, "User comment");
    QTMetaDataRelease(ref);
    DisposeMovie(movie);
}

}  // namespace
