// The metadata core over the engine: item values and properties read with
// their sizes, counts by key, the item walk (restarted by removing the item
// at the cursor), and the range a block yields.
#include <gtest/gtest.h>

#include <string>

#include "core/metadata.h"
#include "movietoolbox/movies.h"

namespace {

using namespace qtmovie;

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(QTMovieMetaData, BlockSpans) {
    struct Case {
        int32_t offset, size, blockSize, reachable;
        bool ok;
        int32_t span;
    };
    for (const Case& c : {Case{0, 10, 10, -1, true, 10}, Case{4, 6, 10, -1, true, 6}, Case{4, 7, 10, -1, false, 0},
                          Case{-1, 1, 10, -1, false, 0}, Case{0, -1, 10, -1, false, 0},
                          Case{2147483600, 100, 10, -1, false, 0},      // no overflow past the block
                          Case{3, 100, -1, 8, true, 5},                 // cut at what the memory holds
                          Case{9, 1, -1, 8, false, 0}, Case{5, 100, -1, -1, true, 100}}) {
        int32_t span = -7;
        EXPECT_EQ(BlockSpan(c.offset, c.size, c.blockSize, c.reachable, &span), c.ok) << c.offset << "+" << c.size;
        EXPECT_EQ(span, c.span) << c.offset << "+" << c.size;
    }
}

TEST(QTMovieMetaData, ValuesPropertiesCountsAndTheWalk) {
    Movie movie = NewMovie(0);
    QTMetaDataRef meta = 0;
    ASSERT_EQ(QTCopyMovieMetaData(movie, &meta), 0);
    const std::string key = "com.example.title";
    QTMetaDataItem first = 0, second = 0;
    ASSERT_EQ(QTMetaDataAddItem(meta, kQTMetaDataStorageFormatQuickTime, kQTMetaDataKeyFormatQuickTime, key.data(),
                                ByteCount(key.size()), "Hello", 5, kQTMetaDataTypeUTF8, &first),
              0);
    ASSERT_EQ(QTMetaDataAddItem(meta, kQTMetaDataStorageFormatQuickTime, kQTMetaDataKeyFormatQuickTime, key.data(),
                                ByteCount(key.size()), "World!", 6, kQTMetaDataTypeUTF8, &second),
              0);

    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadItemValue(meta, second, &bytes), 0);
    EXPECT_EQ(Text(bytes), "World!");
    ASSERT_EQ(ReadItemProperty(meta, first, kQTMetaDataItemPropertyID_Key, &bytes), 0);
    EXPECT_EQ(Text(bytes), key);
    EXPECT_NE(ReadItemValue(meta, 0x7777, &bytes), 0) << "an item the container does not hold";

    int32_t count = -1;
    ASSERT_EQ(CountItemsWithKey(meta, 0, 0, {}, &count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(CountItemsWithKey(meta, kQTMetaDataStorageFormatQuickTime, kQTMetaDataKeyFormatQuickTime, key, &count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(CountItemsWithKey(meta, 0, 0, "other", &count), 0);
    EXPECT_EQ(count, 0);

    ItemCursor cursor;
    QTMetaDataItem item = 0;
    ASSERT_EQ(cursor.Next(meta, &item), 0);
    EXPECT_EQ(item, first);
    ASSERT_EQ(cursor.Next(meta, &item), 0);
    EXPECT_EQ(item, second);
    EXPECT_NE(cursor.Next(meta, &item), 0) << "past the last item";
    cursor.Rewind();
    ASSERT_EQ(cursor.Next(meta, &item), 0);
    ASSERT_EQ(QTMetaDataRemoveItem(meta, first), 0);
    cursor.Removed(first);
    ASSERT_EQ(cursor.Next(meta, &item), 0);
    EXPECT_EQ(item, second) << "the walk starts again after the item at the cursor goes";

    QTMetaDataRelease(meta);
    DisposeMovie(movie);
}

}  // namespace
