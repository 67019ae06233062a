// The QTMetaData calls: reference-counted containers in the handle table,
// one per movie or track while referenced, writing every change back into
// the movie model.
#include "movietoolbox/metadata.h"

#include <cstring>
#include <map>

#include "api/engine.h"
#include "metadata/metadata_atoms.h"
#include "metadata/metadata_store.h"

using namespace mtb;

namespace {

struct MetaDataObject {
    MetaDataStore store;
    ::Movie movie = 0;      // where changes go; the movie may be gone
    uint32_t trackId = 0;   // 0: the movie's own metadata
    int references = 1;
    QTMetaDataRef handle = 0;
};

using Owner = std::pair<::Movie, uint32_t>;

std::map<Owner, QTMetaDataRef>& LiveContainers() {
    static std::map<Owner, QTMetaDataRef> live;
    return live;
}

MetaDataObject* Lookup(QTMetaDataRef ref) {
    return handles::Find<MetaDataObject>(ref, handles::Kind::MetaData).get();
}

// The atoms and user data a container reads and writes; false when its
// movie or track is gone.
bool PlaceOf(::Movie movie, uint32_t trackId, std::vector<OpaqueAtom>** extra, mtb::UserData** userData,
             MovieObject** owner) {
    auto m = handles::Find<MovieObject>(movie, handles::Kind::Movie);
    if (!m) return false;
    *owner = m.get();
    if (trackId == 0) {
        *extra = &m->model->extra;
        *userData = &m->model->userData;
        return true;
    }
    mtb::Track* t = m->model->FindTrack(trackId);
    if (!t) return false;
    *extra = &t->extra;
    *userData = &t->userData;
    return true;
}

void WriteBack(MetaDataObject& c) {
    std::vector<OpaqueAtom>* extra = nullptr;
    mtb::UserData* userData = nullptr;
    MovieObject* owner = nullptr;
    if (!PlaceOf(c.movie, c.trackId, &extra, &userData, &owner)) return;
    SaveMetaData(c.store, extra, userData);
    owner->MarkChanged();
}

OSStatus Copy(::Movie movie, uint32_t trackId, QTMetaDataRef* out) {
    if (!out) return paramErr;
    *out = 0;
    auto& live = LiveContainers();
    if (auto it = live.find({movie, trackId}); it != live.end())
        if (MetaDataObject* c = Lookup(it->second)) {
            ++c->references;
            *out = c->handle;
            return noErr;
        }
    std::vector<OpaqueAtom>* extra = nullptr;
    mtb::UserData* userData = nullptr;
    MovieObject* owner = nullptr;
    if (!PlaceOf(movie, trackId, &extra, &userData, &owner)) return trackId ? invalidTrack : invalidMovie;
    auto c = std::make_shared<MetaDataObject>();
    c->movie = movie;
    c->trackId = trackId;
    LoadMetaData(*extra, *userData, &c->store);
    c->handle = handles::Issue(handles::Kind::MetaData, c);
    if (!c->handle) return memFullErr;
    live[{movie, trackId}] = c->handle;
    *out = c->handle;
    return noErr;
}

std::vector<uint8_t> BytesOf(const void* data, ByteCount size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{};
}

// Filters of the count and walk calls: unknown storage formats are refused.
OSStatus CheckStorage(QTMetaDataStorageFormat storage) {
    return storage == 0 || StorageIndex(storage) >= 0 ? OSStatus(noErr) : kQTMetaDataInvalidStorageFormatErr;
}

OSStatus CheckKey(OSType storage, OSType keyFormat, const std::vector<uint8_t>& key) {
    const bool fourCharKey = key.size() == 4;
    switch (storage) {
        case kStorageQuickTime: return keyFormat == kKeyFormatUserData ? kQTMetaDataInvalidKeyFormatErr : OSStatus(noErr);
        case kStorageUserData:
            return keyFormat == kKeyFormatUserData && fourCharKey ? OSStatus(noErr) : kQTMetaDataInvalidKeyFormatErr;
        default:
            if (keyFormat == kKeyFormatiTunesShort) return fourCharKey ? OSStatus(noErr) : kQTMetaDataInvalidKeyFormatErr;
            return keyFormat == kKeyFormatiTunesLong && !key.empty() ? OSStatus(noErr) : kQTMetaDataInvalidKeyFormatErr;
    }
}

OSStatus CopyOut(const std::vector<uint8_t>& bytes, ByteCount size, void* value, ByteCount* actual) {
    if (actual) *actual = ByteCount(bytes.size());
    if (value && !bytes.empty()) std::memcpy(value, bytes.data(), std::min<size_t>(size, bytes.size()));
    return noErr;
}

std::vector<uint8_t> Native32(uint32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

struct ItemProperty {
    QTPropertyValueType type;
    std::vector<uint8_t> bytes;
    bool settable;
};

bool ItemPropertyOf(const MetaItem& item, QTPropertyID id, ItemProperty* out) {
    switch (id) {
        case kQTMetaDataItemPropertyID_Value: *out = {kQTPropertyValueType_Bytes, item.value, true}; return true;
        case kQTMetaDataItemPropertyID_DataType: *out = {kQTPropertyValueType_UInt32, Native32(item.dataType), true}; return true;
        case kQTMetaDataItemPropertyID_StorageFormat: *out = {kQTPropertyValueType_OSType, Native32(item.storage), false}; return true;
        case kQTMetaDataItemPropertyID_Key: *out = {kQTPropertyValueType_Bytes, item.key, false}; return true;
        case kQTMetaDataItemPropertyID_KeyFormat: *out = {kQTPropertyValueType_OSType, Native32(item.keyFormat), false}; return true;
        case kQTMetaDataItemPropertyID_Locale: *out = {kQTPropertyValueType_UInt32, Native32(item.locale), true}; return true;
        default: return false;
    }
}

bool ContainerPropertyOf(const MetaDataStore& store, QTPropertyID id, ItemProperty* out) {
    if (id != kQTMetaDataPropertyID_StorageFormats) return false;
    std::vector<uint8_t> formats;
    for (OSType f : {kStorageQuickTime, kStorageUserData, kStorageiTunes})
        if (store.Count(f, 0, nullptr) > 0) {
            const auto b = Native32(f);
            formats.insert(formats.end(), b.begin(), b.end());
        }
    *out = {kQTPropertyValueType_OSType, std::move(formats), false};
    return true;
}

bool IsContainerClass(QTPropertyClass c) { return c == kPropertyClass_MetaData || c == kPropertyClass_MetaDataItem; }

OSStatus Info(const ItemProperty& p, QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
    if (type) *type = p.type;
    if (size) *size = ByteCount(p.bytes.size());
    if (flags) *flags = p.settable ? 3 : 1;  // can get; can set
    return noErr;
}

OSStatus Get(const ItemProperty& p, ByteCount size, void* value, ByteCount* actual) {
    if (p.type != kQTPropertyValueType_Bytes && size < p.bytes.size()) return kQTPropertyBadValueSizeErr;
    return CopyOut(p.bytes, size, value, actual);
}

}  // namespace

extern "C" {

OSStatus QTCopyMovieMetaData(::Movie movie, QTMetaDataRef* metaData) { return Copy(movie, 0, metaData); }

OSStatus QTCopyTrackMetaData(::Track track, QTMetaDataRef* metaData) {
    auto t = handles::Find<TrackObject>(track, handles::Kind::Track);
    if (!t || !t->movie) {
        if (metaData) *metaData = 0;
        return invalidTrack;
    }
    return Copy(t->movie->handle, t->track->id, metaData);
}

QTMetaDataRef QTMetaDataRetain(QTMetaDataRef metaData) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return 0;
    ++c->references;
    return metaData;
}

void QTMetaDataRelease(QTMetaDataRef metaData) {
    MetaDataObject* c = Lookup(metaData);
    if (!c || --c->references > 0) return;
    LiveContainers().erase({c->movie, c->trackId});
    handles::Close<MetaDataObject>(metaData, handles::Kind::MetaData);
}

OSStatus QTMetaDataGetItemCountWithKey(QTMetaDataRef metaData, QTMetaDataStorageFormat storage,
                                       QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize,
                                       ItemCount* count) {
    if (count) *count = 0;
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    if (!count) return paramErr;
    if (OSStatus e = CheckStorage(storage)) return e;
    const std::vector<uint8_t> k = BytesOf(key, keySize);
    *count = ItemCount(c->store.Count(storage, keyFormat, key ? &k : nullptr));
    return noErr;
}

OSStatus QTMetaDataGetNextItem(QTMetaDataRef metaData, QTMetaDataStorageFormat storage, QTMetaDataItem current,
                               QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize,
                               QTMetaDataItem* next) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    if (!next) return paramErr;
    if (OSStatus e = CheckStorage(storage)) return e;
    const std::vector<uint8_t> k = BytesOf(key, keySize);
    *next = c->store.Next(current, storage, keyFormat, key ? &k : nullptr);
    return *next ? OSStatus(noErr) : kQTMetaDataNoMoreItemsErr;
}

OSStatus QTMetaDataAddItem(QTMetaDataRef metaData, QTMetaDataStorageFormat storage, QTMetaDataKeyFormat keyFormat,
                           const void* key, ByteCount keySize, const void* value, ByteCount valueSize,
                           uint32_t dataType, QTMetaDataItem* item) {
    if (item) *item = 0;
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    if (StorageIndex(storage) < 0) return kQTMetaDataInvalidStorageFormatErr;
    if ((!key && keySize) || (!value && valueSize)) return paramErr;
    MetaItem added;
    added.storage = storage;
    added.keyFormat = keyFormat ? keyFormat : DefaultKeyFormat(storage);
    added.key = BytesOf(key, keySize);
    if (OSStatus e = CheckKey(storage, added.keyFormat, added.key)) return e;
    added.value = BytesOf(value, valueSize);
    added.dataType = dataType;
    const uint64_t id = c->store.Add(std::move(added));
    WriteBack(*c);
    if (item) *item = id;
    return noErr;
}

OSStatus QTMetaDataRemoveItem(QTMetaDataRef metaData, QTMetaDataItem item) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    if (!c->store.Remove(item)) return kQTMetaDataInvalidItemErr;
    WriteBack(*c);
    return noErr;
}

OSStatus QTMetaDataRemoveItemsWithKey(QTMetaDataRef metaData, QTMetaDataStorageFormat storage,
                                      QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    if (OSStatus e = CheckStorage(storage)) return e;
    const std::vector<uint8_t> k = BytesOf(key, keySize);
    if (c->store.RemoveMatching(storage, keyFormat, key ? &k : nullptr) == 0) return kQTMetaDataInvalidItemErr;
    WriteBack(*c);
    return noErr;
}

OSStatus QTMetaDataSetItem(QTMetaDataRef metaData, QTMetaDataItem item, const void* value, ByteCount valueSize,
                           uint32_t dataType) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    MetaItem* i = c->store.Find(item);
    if (!i) return kQTMetaDataInvalidItemErr;
    if (!value && valueSize) return paramErr;
    i->value = BytesOf(value, valueSize);
    i->dataType = dataType;
    WriteBack(*c);
    return noErr;
}

OSStatus QTMetaDataGetItemValue(QTMetaDataRef metaData, QTMetaDataItem item, void* value, ByteCount valueSize,
                                ByteCount* actualSize) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    const MetaItem* i = c->store.Find(item);
    if (!i) return kQTMetaDataInvalidItemErr;
    return CopyOut(i->value, valueSize, value, actualSize);
}

OSStatus QTMetaDataGetPropertyInfo(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                                   QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    ItemProperty p;
    if (!IsContainerClass(propClass) || !ContainerPropertyOf(c->store, id, &p)) return kQTPropertyNotSupportedErr;
    return Info(p, type, size, flags);
}

OSStatus QTMetaDataGetProperty(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                               ByteCount size, void* value, ByteCount* actualSize) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    ItemProperty p;
    if (!IsContainerClass(propClass) || !ContainerPropertyOf(c->store, id, &p)) return kQTPropertyNotSupportedErr;
    return Get(p, size, value, actualSize);
}

OSStatus QTMetaDataSetProperty(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                               ByteCount size, const void* value) {
    // The container's one property is derived from its items.
    return Lookup(metaData) ? kQTPropertyNotSupportedErr : kQTMetaDataInvalidMetaDataErr;
}

OSStatus QTMetaDataGetItemPropertyInfo(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                       QTPropertyID id, QTPropertyValueType* type, ByteCount* size,
                                       uint32_t* flags) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    const MetaItem* i = c->store.Find(item);
    if (!i) return kQTMetaDataInvalidItemErr;
    ItemProperty p;
    if (propClass != kPropertyClass_MetaDataItem || !ItemPropertyOf(*i, id, &p)) return kQTPropertyNotSupportedErr;
    return Info(p, type, size, flags);
}

OSStatus QTMetaDataGetItemProperty(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                   QTPropertyID id, ByteCount size, void* value, ByteCount* actualSize) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    const MetaItem* i = c->store.Find(item);
    if (!i) return kQTMetaDataInvalidItemErr;
    ItemProperty p;
    if (propClass != kPropertyClass_MetaDataItem || !ItemPropertyOf(*i, id, &p)) return kQTPropertyNotSupportedErr;
    return Get(p, size, value, actualSize);
}

OSStatus QTMetaDataSetItemProperty(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                   QTPropertyID id, ByteCount size, const void* value) {
    MetaDataObject* c = Lookup(metaData);
    if (!c) return kQTMetaDataInvalidMetaDataErr;
    MetaItem* i = c->store.Find(item);
    if (!i) return kQTMetaDataInvalidItemErr;
    ItemProperty p;
    if (propClass != kPropertyClass_MetaDataItem || !ItemPropertyOf(*i, id, &p) || !p.settable)
        return kQTPropertyNotSupportedErr;
    if (!value && size) return paramErr;
    if (id == kQTMetaDataItemPropertyID_Value) {
        i->value = BytesOf(value, size);
    } else {
        if (size != 4) return kQTPropertyBadValueSizeErr;
        uint32_t v = 0;
        std::memcpy(&v, value, 4);
        (id == kQTMetaDataItemPropertyID_DataType ? i->dataType : i->locale) = v;
    }
    WriteBack(*c);
    return noErr;
}

}  // extern "C"
