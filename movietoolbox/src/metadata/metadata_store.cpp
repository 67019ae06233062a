// The metadata store's items and ids.
#include "metadata/metadata_store.h"

#include <algorithm>

namespace mtb {

int StorageIndex(OSType storage) {
    switch (storage) {
        case kStorageQuickTime: return 0;
        case kStorageUserData: return 1;
        case kStorageiTunes: return 2;
        default: return -1;
    }
}

OSType DefaultKeyFormat(OSType storage) {
    switch (storage) {
        case kStorageQuickTime: return kKeyFormatQuickTime;
        case kStorageUserData: return kKeyFormatUserData;
        default: return kKeyFormatiTunesShort;
    }
}

uint64_t MetaDataStore::Add(MetaItem item) {
    const int format = StorageIndex(item.storage);
    if (format < 0) return 0;
    item.id = (uint64_t(format + 1) << 56) | ++serial_;
    auto after = std::find_if(items_.begin(), items_.end(),
                              [format](const MetaItem& i) { return StorageIndex(i.storage) > format; });
    return items_.insert(after, std::move(item))->id;
}

const MetaItem* MetaDataStore::Find(uint64_t id) const {
    auto it = std::find_if(items_.begin(), items_.end(), [id](const MetaItem& i) { return i.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

MetaItem* MetaDataStore::Find(uint64_t id) {
    return const_cast<MetaItem*>(static_cast<const MetaDataStore*>(this)->Find(id));
}

bool MetaDataStore::Remove(uint64_t id) {
    return std::erase_if(items_, [id](const MetaItem& i) { return i.id == id; }) > 0;
}

size_t MetaDataStore::RemoveMatching(OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) {
    return std::erase_if(items_, [&](const MetaItem& i) { return Matches(i, storage, keyFormat, key); });
}

bool MetaDataStore::Matches(const MetaItem& item, OSType storage, OSType keyFormat,
                            const std::vector<uint8_t>* key) const {
    if (storage != 0 && item.storage != storage) return false;
    if (keyFormat != 0 && item.keyFormat != keyFormat) return false;
    return !key || item.key == *key;
}

uint64_t MetaDataStore::Next(uint64_t after, OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) const {
    auto it = items_.begin();
    if (after != 0) {
        it = std::find_if(items_.begin(), items_.end(), [after](const MetaItem& i) { return i.id == after; });
        it = it == items_.end() ? items_.begin() : it + 1;
    }
    for (; it != items_.end(); ++it)
        if (Matches(*it, storage, keyFormat, key)) return it->id;
    return 0;
}

size_t MetaDataStore::Count(OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) const {
    return size_t(std::count_if(items_.begin(), items_.end(),
                                [&](const MetaItem& i) { return Matches(i, storage, keyFormat, key); }));
}

}  // namespace mtb
