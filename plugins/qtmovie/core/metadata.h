// Metadata over the engine with no host types: properties and item values
// read the way the engine hands them out (their size first, then the
// bytes), item counts by key, the walk over a container's items, and the
// bytes a block of known or unknown size yields for a range. Properties go
// through class 'mdit', which the engine accepts for containers and items.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "movietoolbox/metadata.h"

namespace qtmovie {

/// A container's property; the engine's result.
OSStatus ReadContainerProperty(QTMetaDataRef container, QTPropertyID id, std::vector<uint8_t>* bytes);
/// An item's property; the engine's result.
OSStatus ReadItemProperty(QTMetaDataRef container, QTMetaDataItem item, QTPropertyID id, std::vector<uint8_t>* bytes);
/// An item's value; the engine's result.
OSStatus ReadItemValue(QTMetaDataRef container, QTMetaDataItem item, std::vector<uint8_t>* bytes);
OSStatus SetContainerProperty(QTMetaDataRef container, QTPropertyID id, const void* bytes, ByteCount size);
OSStatus SetItemProperty(QTMetaDataRef container, QTMetaDataItem item, QTPropertyID id, const void* bytes,
                         ByteCount size);

/// Items of a storage format and key format (0: any) with `key` (empty: any key).
OSStatus CountItemsWithKey(QTMetaDataRef container, QTMetaDataStorageFormat storage, QTMetaDataKeyFormat keyFormat,
                           std::string_view key, int32_t* count);

/// A walk over a container's items: First starts it again, Next moves on
/// (the engine's result; on failure the cursor is where the engine left
/// it), and an item removed at the cursor starts the walk again.
class ItemCursor {
public:
    OSStatus Next(QTMetaDataRef container, QTMetaDataItem* item);
    void Rewind() { at_ = 0; }
    void Removed(QTMetaDataItem item) {
        if (item == at_) at_ = 0;
    }

private:
    QTMetaDataItem at_ = 0;  // 0 before the first item
};

/// How many bytes from `offset` a block gives for `size` asked: false when
/// the range leaves a block of known size (`blockSize` >= 0); a block of
/// unknown size over memory whose `reachable` length is known gives the
/// bytes up to that end, fewer than asked (false when it starts past it).
bool BlockSpan(int32_t offset, int32_t size, int32_t blockSize, int32_t reachable, int32_t* span);

}  // namespace qtmovie
