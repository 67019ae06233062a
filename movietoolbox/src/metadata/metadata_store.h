// A metadata store: the items of one movie or track over the three storage
// formats ('mdta' keyed items, 'udta' user data text, 'itms' iTunes-style
// items), each item with a 64-bit id that is never reused within its store
// (the storage format in the high byte, a serial below), so removing items
// never invalidates the ids of the others. Items iterate mdta, then udta,
// then itms, each in stored order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

constexpr OSType kStorageQuickTime = FourCC("mdta");
constexpr OSType kStorageUserData = FourCC("udta");
constexpr OSType kStorageiTunes = FourCC("itms");

constexpr OSType kKeyFormatQuickTime = FourCC("mdta");
constexpr OSType kKeyFormatUserData = FourCC("udta");
constexpr OSType kKeyFormatiTunesShort = FourCC("itsk");
constexpr OSType kKeyFormatiTunesLong = FourCC("itlk");

// Well-known value types.
enum : uint32_t {
    kMetaTypeBinary = 0,
    kMetaTypeUTF8 = 1,
    kMetaTypeUTF16BE = 2,
    kMetaTypeMacEncodedText = 3,
    kMetaTypeJPEG = 13,
    kMetaTypePNG = 14,
    kMetaTypeSignedIntegerBE = 21,
    kMetaTypeUnsignedIntegerBE = 22,
    kMetaTypeFloat32BE = 23,
    kMetaTypeFloat64BE = 24,
};

struct MetaItem {
    uint64_t id = 0;
    OSType storage = 0;
    OSType keyFormat = 0;
    std::vector<uint8_t> key;
    uint32_t dataType = kMetaTypeBinary;
    uint32_t locale = 0;   // the data atom's locale, or the user data text's language
    std::vector<uint8_t> value;
};

/// 0..2 for the three storage formats, -1 for any other code.
int StorageIndex(OSType storage);
/// The key format items of `storage` use when none is given.
OSType DefaultKeyFormat(OSType storage);

class MetaDataStore {
public:
    const std::vector<MetaItem>& items() const { return items_; }

    /// Adds an item after the others of its format and gives its id; 0 for
    /// a storage format the store does not know.
    uint64_t Add(MetaItem item);
    const MetaItem* Find(uint64_t id) const;
    MetaItem* Find(uint64_t id);
    bool Remove(uint64_t id);
    /// Removes every match; returns how many went.
    size_t RemoveMatching(OSType storage, OSType keyFormat, const std::vector<uint8_t>* key);

    /// The first match after item `after` (0: from the start) in iteration
    /// order; 0 when none follows. An `after` that is gone restarts the walk.
    uint64_t Next(uint64_t after, OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) const;
    size_t Count(OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) const;

private:
    bool Matches(const MetaItem& item, OSType storage, OSType keyFormat, const std::vector<uint8_t>* key) const;

    std::vector<MetaItem> items_;  // grouped by storage format, in iteration order
    uint64_t serial_ = 0;
};

}  // namespace mtb
