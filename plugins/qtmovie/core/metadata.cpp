// Metadata reads, counts, the item walk and block ranges.
#include "core/metadata.h"

#include <algorithm>

namespace qtmovie {
namespace {

constexpr QTPropertyClass kItemClass = kPropertyClass_MetaDataItem;  // 'mdit', for every property call

// A property's bytes through its information call and its read call.
template <typename Info, typename Read>
OSStatus ReadProperty(Info info, Read read, std::vector<uint8_t>* out) {
    QTPropertyValueType type = 0;
    ByteCount size = 0;
    uint32_t flags = 0;
    if (const OSStatus err = info(&type, &size, &flags)) return err;
    out->assign(size, 0);
    ByteCount actual = 0;
    return read(size, out->data(), &actual);
}

}  // namespace

OSStatus ReadContainerProperty(QTMetaDataRef c, QTPropertyID id, std::vector<uint8_t>* bytes) {
    return ReadProperty(
        [&](QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
            return QTMetaDataGetPropertyInfo(c, kItemClass, id, type, size, flags);
        },
        [&](ByteCount size, void* buffer, ByteCount* actual) {
            return QTMetaDataGetProperty(c, kItemClass, id, size, buffer, actual);
        },
        bytes);
}

OSStatus ReadItemProperty(QTMetaDataRef c, QTMetaDataItem item, QTPropertyID id, std::vector<uint8_t>* bytes) {
    return ReadProperty(
        [&](QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
            return QTMetaDataGetItemPropertyInfo(c, item, kItemClass, id, type, size, flags);
        },
        [&](ByteCount size, void* buffer, ByteCount* actual) {
            return QTMetaDataGetItemProperty(c, item, kItemClass, id, size, buffer, actual);
        },
        bytes);
}

OSStatus ReadItemValue(QTMetaDataRef c, QTMetaDataItem item, std::vector<uint8_t>* bytes) {
    ByteCount size = 0;
    if (const OSStatus err = QTMetaDataGetItemValue(c, item, nullptr, 0, &size)) return err;
    bytes->assign(size, 0);
    return QTMetaDataGetItemValue(c, item, bytes->data(), size, nullptr);
}

OSStatus SetContainerProperty(QTMetaDataRef c, QTPropertyID id, const void* bytes, ByteCount size) {
    return QTMetaDataSetProperty(c, kItemClass, id, size, bytes);
}

OSStatus SetItemProperty(QTMetaDataRef c, QTMetaDataItem item, QTPropertyID id, const void* bytes, ByteCount size) {
    return QTMetaDataSetItemProperty(c, item, kItemClass, id, size, bytes);
}

OSStatus CountItemsWithKey(QTMetaDataRef c, QTMetaDataStorageFormat storage, QTMetaDataKeyFormat keyFormat,
                           std::string_view key, int32_t* count) {
    ItemCount n = 0;
    const OSStatus err = QTMetaDataGetItemCountWithKey(c, storage, keyFormat, key.empty() ? nullptr : key.data(),
                                                       ByteCount(key.size()), &n);
    *count = err ? 0 : int32_t(n);
    return err;
}

OSStatus ItemCursor::Next(QTMetaDataRef c, QTMetaDataItem* item) {
    const OSStatus err = QTMetaDataGetNextItem(c, 0, at_, 0, nullptr, 0, &at_);
    *item = at_;
    return err;
}

bool BlockSpan(int32_t offset, int32_t size, int32_t blockSize, int32_t reachable, int32_t* span) {
    *span = 0;
    if (offset < 0 || size < 0) return false;
    if (blockSize >= 0 && int64_t(offset) + size > blockSize) return false;
    if (blockSize < 0 && reachable >= 0) {
        if (offset > reachable) return false;
        size = std::min(size, reachable - offset);
    }
    *span = size;
    return true;
}

}  // namespace qtmovie
