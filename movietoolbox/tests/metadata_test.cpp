// Metadata containers: ids that survive removals, the walk order over the
// three storage formats, keys, properties, reference counting, and the
// items written back into the movie and read again from its atoms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/engine.h"
#include "metadata/metadata_atoms.h"
#include "movietoolbox/metadata.h"

using namespace mtb;

namespace {

constexpr OSType kName = 0xA96E616D;  // '©nam'

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class MetaData : public testing::Test {
protected:
    void SetUp() override {
        movie_ = NewMovie(0);
        ASSERT_EQ(QTCopyMovieMetaData(movie_, &ref_), noErr);
    }
    void TearDown() override {
        if (ref_) QTMetaDataRelease(ref_);
        DisposeMovie(movie_);
    }
    QTMetaDataItem Add(OSType storage, OSType keyFormat, const std::string& key, const std::string& value,
                       uint32_t type = kQTMetaDataTypeUTF8, OSStatus expect = noErr) {
        QTMetaDataItem item = 0;
        EXPECT_EQ(QTMetaDataAddItem(ref_, storage, keyFormat, key.data(), ByteCount(key.size()), value.data(),
                                    ByteCount(value.size()), type, &item),
                  expect)
            << key;
        return item;
    }
    std::string Value(QTMetaDataItem item) {
        ByteCount size = 0;
        EXPECT_EQ(QTMetaDataGetItemValue(ref_, item, nullptr, 0, &size), noErr);
        std::string v(size, '\0');
        EXPECT_EQ(QTMetaDataGetItemValue(ref_, item, v.data(), size, nullptr), noErr);
        return v;
    }
    std::vector<QTMetaDataItem> Walk() {
        std::vector<QTMetaDataItem> items;
        QTMetaDataItem at = 0;
        while (QTMetaDataGetNextItem(ref_, 0, at, 0, nullptr, 0, &at) == noErr) items.push_back(at);
        return items;
    }
    ::Movie movie_ = 0;
    QTMetaDataRef ref_ = 0;
};

TEST_F(MetaData, WalkOrderAndStableIds) {
    const std::string nameKey = "\xa9nam";
    const QTMetaDataItem itunes = Add(kQTMetaDataStorageFormatiTunes, 0, nameKey, "iTunes title");
    const QTMetaDataItem user = Add(kQTMetaDataStorageFormatUserData, 0, nameKey, "User title");
    const QTMetaDataItem keyed1 = Add(kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.title", "Keyed");
    const QTMetaDataItem keyed2 = Add(kQTMetaDataStorageFormatQuickTime, 0, "com.example.count", std::string("\0\0\0\7", 4),
                                      kQTMetaDataTypeSignedIntegerBE);
    EXPECT_EQ(Walk(), (std::vector<QTMetaDataItem>{keyed1, keyed2, user, itunes}));
    QTMetaDataItem next = 0;
    EXPECT_EQ(QTMetaDataGetNextItem(ref_, 0, itunes, 0, nullptr, 0, &next), kQTMetaDataNoMoreItemsErr);

    ASSERT_EQ(QTMetaDataRemoveItem(ref_, keyed1), noErr);
    EXPECT_EQ(Value(keyed2), std::string("\0\0\0\7", 4));  // other ids still work
    EXPECT_EQ(Value(user), "User title");
    EXPECT_EQ(QTMetaDataRemoveItem(ref_, keyed1), kQTMetaDataInvalidItemErr);
    EXPECT_EQ(QTMetaDataGetItemValue(ref_, keyed1, nullptr, 0, nullptr), kQTMetaDataInvalidItemErr);
    // A walk from a removed item starts again.
    ASSERT_EQ(QTMetaDataGetNextItem(ref_, 0, keyed1, 0, nullptr, 0, &next), noErr);
    EXPECT_EQ(next, keyed2);
    const QTMetaDataItem again = Add(kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.title", "Keyed");
    EXPECT_NE(again, keyed1);  // ids are never reused
    EXPECT_EQ(Walk(), (std::vector<QTMetaDataItem>{keyed2, again, user, itunes}));
}

TEST_F(MetaData, CountsAndRemovesByKey) {
    Add(kQTMetaDataStorageFormatUserData, 0, "\xa9nam", "a");
    Add(kQTMetaDataStorageFormatUserData, 0, "\xa9nam", "b");
    Add(kQTMetaDataStorageFormatUserData, 0, "\xa9" "cmt", "c");
    Add(kQTMetaDataStorageFormatiTunes, kQTMetaDataKeyFormatiTunesLongForm, "MY TAG", "d");
    const struct {
        OSType storage, keyFormat;
        const char* key;
        ItemCount count;
    } kCounts[] = {{0, 0, nullptr, 4},
                   {kQTMetaDataStorageFormatUserData, 0, nullptr, 3},
                   {kQTMetaDataStorageFormatUserData, kQTMetaDataKeyFormatUserData, "\xa9nam", 2},
                   {0, kQTMetaDataKeyFormatiTunesLongForm, "MY TAG", 1},
                   {kQTMetaDataStorageFormatQuickTime, 0, nullptr, 0}};
    for (const auto& c : kCounts) {
        ItemCount n = 99;
        EXPECT_EQ(QTMetaDataGetItemCountWithKey(ref_, c.storage, c.keyFormat, c.key,
                                                c.key ? ByteCount(std::strlen(c.key)) : 0, &n),
                  noErr);
        EXPECT_EQ(n, c.count) << (c.key ? c.key : "any");
    }
    ItemCount n = 0;
    EXPECT_EQ(QTMetaDataGetItemCountWithKey(ref_, FourCC("abcd"), 0, nullptr, 0, &n),
              kQTMetaDataInvalidStorageFormatErr);
    ASSERT_EQ(QTMetaDataRemoveItemsWithKey(ref_, kQTMetaDataStorageFormatUserData, 0, "\xa9nam", 4), noErr);
    EXPECT_EQ(QTMetaDataGetItemCountWithKey(ref_, 0, 0, nullptr, 0, &n), noErr);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(QTMetaDataRemoveItemsWithKey(ref_, kQTMetaDataStorageFormatUserData, 0, "\xa9nam", 4),
              kQTMetaDataInvalidItemErr);

    // Keys each format refuses.
    Add(FourCC("abcd"), 0, "k", "v", 1, kQTMetaDataInvalidStorageFormatErr);
    Add(kQTMetaDataStorageFormatUserData, 0, "long key", "v", 1, kQTMetaDataInvalidKeyFormatErr);
    Add(kQTMetaDataStorageFormatiTunes, kQTMetaDataKeyFormatiTunesShortForm, "toolong", "v", 1,
        kQTMetaDataInvalidKeyFormatErr);
}

TEST_F(MetaData, ItemAndContainerProperties) {
    const QTMetaDataItem item = Add(kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.artist", "Someone");
    uint32_t u = 0;
    ByteCount size = 0;
    QTPropertyValueType type = 0;
    uint32_t flags = 0;
    const struct {
        QTPropertyID id;
        QTPropertyValueType type;
        uint32_t value;
    } kScalars[] = {{kQTMetaDataItemPropertyID_DataType, kQTPropertyValueType_UInt32, kQTMetaDataTypeUTF8},
                    {kQTMetaDataItemPropertyID_StorageFormat, kQTPropertyValueType_OSType,
                     kQTMetaDataStorageFormatQuickTime},
                    {kQTMetaDataItemPropertyID_KeyFormat, kQTPropertyValueType_OSType, kQTMetaDataKeyFormatQuickTime},
                    {kQTMetaDataItemPropertyID_Locale, kQTPropertyValueType_UInt32, 0}};
    for (const auto& p : kScalars) {
        ASSERT_EQ(QTMetaDataGetItemPropertyInfo(ref_, item, kPropertyClass_MetaDataItem, p.id, &type, &size, &flags),
                  noErr);
        EXPECT_EQ(type, p.type);
        EXPECT_EQ(size, 4u);
        ASSERT_EQ(QTMetaDataGetItemProperty(ref_, item, kPropertyClass_MetaDataItem, p.id, 4, &u, nullptr), noErr);
        EXPECT_EQ(u, p.value);
        EXPECT_EQ(QTMetaDataGetItemProperty(ref_, item, kPropertyClass_MetaDataItem, p.id, 2, &u, nullptr),
                  kQTPropertyBadValueSizeErr);
    }
    char key[64] = {};
    ASSERT_EQ(QTMetaDataGetItemProperty(ref_, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Key,
                                        sizeof key, key, &size),
              noErr);
    EXPECT_EQ(std::string(key, size), "com.apple.quicktime.artist");

    const uint32_t locale = 0x656e5553;  // 'enUS'
    ASSERT_EQ(QTMetaDataSetItemProperty(ref_, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Locale, 4,
                                        &locale),
              noErr);
    ASSERT_EQ(QTMetaDataGetItemProperty(ref_, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Locale, 4,
                                        &u, nullptr),
              noErr);
    EXPECT_EQ(u, locale);
    EXPECT_EQ(QTMetaDataSetItemProperty(ref_, item, kPropertyClass_MetaDataItem, kQTMetaDataItemPropertyID_Key, 1,
                                        "k"),
              kQTPropertyNotSupportedErr);
    EXPECT_EQ(QTMetaDataGetItemPropertyInfo(ref_, item, FourCC("xxxx"), kQTMetaDataItemPropertyID_Value, &type,
                                            &size, &flags),
              kQTPropertyNotSupportedErr);
    ASSERT_EQ(QTMetaDataSetItem(ref_, item, "", 0, kQTMetaDataTypeUTF8), noErr);
    EXPECT_EQ(Value(item), "");

    // The container's storage formats, through either class.
    Add(kQTMetaDataStorageFormatiTunes, 0, "\xa9" "day", "2024");
    for (QTPropertyClass c : {kPropertyClass_MetaData, kPropertyClass_MetaDataItem}) {
        ASSERT_EQ(QTMetaDataGetPropertyInfo(ref_, c, kQTMetaDataPropertyID_StorageFormats, &type, &size, &flags),
                  noErr);
        ASSERT_EQ(size, 8u);
        OSType formats[2] = {};
        ASSERT_EQ(QTMetaDataGetProperty(ref_, c, kQTMetaDataPropertyID_StorageFormats, size, formats, nullptr), noErr);
        EXPECT_EQ(formats[0], kQTMetaDataStorageFormatQuickTime);
        EXPECT_EQ(formats[1], kQTMetaDataStorageFormatiTunes);
    }
}

TEST_F(MetaData, ReferencesKeepTheContainer) {
    const QTMetaDataItem item = Add(kQTMetaDataStorageFormatUserData, 0, "\xa9nam", "kept");
    QTMetaDataRef second = 0;
    ASSERT_EQ(QTCopyMovieMetaData(movie_, &second), noErr);
    EXPECT_EQ(second, ref_);  // the same container while referenced
    EXPECT_EQ(QTMetaDataRetain(ref_), ref_);
    QTMetaDataRelease(ref_);
    QTMetaDataRelease(ref_);
    EXPECT_EQ(Value(item), "kept");  // one reference left
    DisposeMovie(movie_);
    EXPECT_EQ(Value(item), "kept");  // the container outlives its movie
    EXPECT_EQ(Add(kQTMetaDataStorageFormatUserData, 0, "\xa9" "cmt", "x") != 0, true);
    QTMetaDataRelease(ref_);
    EXPECT_EQ(QTMetaDataGetItemValue(ref_, item, nullptr, 0, nullptr), kQTMetaDataInvalidMetaDataErr);
    EXPECT_EQ(QTMetaDataRetain(ref_), 0u);
    ref_ = 0;
    movie_ = NewMovie(0);
    EXPECT_EQ(QTCopyMovieMetaData(0, &second), invalidMovie);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(QTCopyTrackMetaData(0, &second), invalidTrack);
}

TEST_F(MetaData, ItemsReachTheMovieAtomsAndComeBack) {
    Add(kQTMetaDataStorageFormatQuickTime, 0, "com.apple.quicktime.title", "Keyed title");
    Add(kQTMetaDataStorageFormatUserData, 0, "\xa9nam", "User title");
    Add(kQTMetaDataStorageFormatiTunes, 0, "\xa9nam", "List title");
    Add(kQTMetaDataStorageFormatiTunes, kQTMetaDataKeyFormatiTunesLongForm, "MOOD", "calm");
    EXPECT_TRUE(HasMovieChanged(movie_));
    const mtb::Movie& model = *LookupMovie(movie_)->model;

    MetaDataStore back;
    LoadMetaData(model.extra, model.userData, &back);
    ASSERT_EQ(back.items().size(), 4u);
    const char* values[] = {"Keyed title", "User title", "List title", "calm"};
    const OSType storages[] = {kStorageQuickTime, kStorageUserData, kStorageiTunes, kStorageiTunes};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(back.items()[i].value), values[i]);
        EXPECT_EQ(back.items()[i].storage, storages[i]);
    }
    EXPECT_EQ(back.items()[3].keyFormat, kKeyFormatiTunesLong);
    EXPECT_EQ(Text(back.items()[3].key), "MOOD");

    // Removing every item leaves no metadata atoms behind.
    for (QTMetaDataItem item : Walk()) ASSERT_EQ(QTMetaDataRemoveItem(ref_, item), noErr);
    EXPECT_TRUE(model.extra.empty());
    EXPECT_TRUE(model.userData.empty());
}

TEST(MetaDataAtoms, OtherTextLayoutsAreLeftAlone) {
    // A '©' item holding bare text is not international text: it is neither
    // an item nor touched when the items are written back.
    mtb::UserData userData;
    userData.Add(0xA9696E66, {'b', 'a', 'r', 'e'});  // '©inf'
    userData.Add(kName, {0, 2, 0, 0, 'o', 'k'});
    MetaDataStore store;
    LoadMetaData({}, userData, &store);
    ASSERT_EQ(store.items().size(), 1u);
    store.Remove(store.items()[0].id);
    std::vector<OpaqueAtom> extra;
    SaveMetaData(store, &extra, &userData);
    ASSERT_EQ(userData.items().size(), 1u);
    EXPECT_EQ(userData.items()[0].data, (std::vector<uint8_t>{'b', 'a', 'r', 'e'}));
}

TEST(MetaDataAtoms, DamagedAtomsGiveWhatCanBeRead) {
    // A 'meta' whose key table claims more keys than it holds, and a list
    // entry pointing past the keys.
    const std::vector<uint8_t> payload{
        0, 0, 0, 33, 'h', 'd', 'l', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 'm', 'd', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 25, 'k', 'e', 'y', 's', 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 9, 'm', 'd', 't', 'a', 'k',
        0, 0, 0, 50, 'i', 'l', 's', 't',
        0, 0, 0, 25, 0, 0, 0, 1, 0, 0, 0, 17, 'd', 'a', 't', 'a', 0, 0, 0, 1, 0, 0, 0, 0, 'v',
        0, 0, 0, 17, 0, 0, 0, 7, 0, 0, 0, 9, 'd', 'a', 't', 'a', 0};
    MetaDataStore store;
    LoadMetaData({OpaqueAtom{FourCC("meta"), payload}}, mtb::UserData{}, &store);
    ASSERT_EQ(store.items().size(), 1u);
    EXPECT_EQ(Text(store.items()[0].key), "k");
    EXPECT_EQ(Text(store.items()[0].value), "v");
}

}  // namespace
