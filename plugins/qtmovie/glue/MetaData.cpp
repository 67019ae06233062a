// Metadata: QTMetaDataZPX (a container with an item cursor), QTMetaDataItemZPX
// (one item, keeping its container alive), and the track and movie methods
// that hand out containers. Every method sets last error to -1 first, then
// to the engine's 32-bit result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/TrackMethods.h"
#include "glue/TrackObject.h"
#include "movietoolbox/metadata.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

constexpr QTPropertyClass kItemClass = kPropertyClass_MetaDataItem;  // 'mdit', for every property call

struct ContainerData {
    int32_t lastError;
    uint32_t container;  // one reference, owned; 0 for none
    uint64_t cursor;     // 0 before the first item
};

struct ItemData {
    int32_t lastError;
    HostObject owner;    // the container object it came from, held
    uint64_t item;
    uint32_t container;  // retained
};

extern ClassDefinition gContainerClass;
extern ClassDefinition gItemClass;
ContainerData* ContainerOf(HostObject o) { return bridge::InstanceData<ContainerData>(gContainerClass, o); }
ItemData* ItemOf(HostObject o) { return bridge::InstanceData<ItemData>(gItemClass, o); }

// Four-character arguments; nil is four spaces.
OSType Code(HostString s) { return bridge::OSTypeFromHostString(s, true); }

// Bytes of a memory block from `offset` on; false when the range leaves a
// block of known size. A block of unknown size over memory the host knows
// (a string's text) gives the bytes up to its end, fewer than asked. A nil
// block gives no bytes.
bool BlockRange(HostMemoryBlock block, int32_t offset, int32_t size, const void** bytes, ByteCount* length) {
    *bytes = nullptr;
    *length = 0;
    if (!block) return true;
    if (offset < 0 || size < 0) return false;
    const int32_t blockSize = bridge::memoryBlockGetSize(block);
    if (blockSize >= 0 && int64_t(offset) + size > blockSize) return false;
    if (blockSize < 0) {
        const int32_t reachable = bridge::MemoryBlockReachableBytes(block);
        if (reachable >= 0 && offset > reachable) return false;
        if (reachable >= 0) size = std::min(size, reachable - offset);
    }
    const auto* base = static_cast<const uint8_t*>(bridge::memoryBlockGetPtr(block));
    if (!base) return size == 0;
    *bytes = base + offset;
    *length = ByteCount(size);
    return true;
}

HostString RawString(const std::vector<uint8_t>& bytes) {
    return bridge::BuildHostString(bytes.data(), int32_t(bytes.size()), rbsdk::kEncodingRawBytes);
}
HostMemoryBlock Block(const std::vector<uint8_t>& bytes) {
    return bridge::NewMemoryBlockFromBytes(bytes.data(), int32_t(bytes.size()));
}

// A property's bytes through its information call and its read call.
template <typename Info, typename Read>
bool ReadProperty(int32_t& lastError, Info info, Read read, std::vector<uint8_t>* out) {
    QTPropertyValueType type = 0;
    ByteCount size = 0;
    uint32_t flags = 0;
    lastError = info(&type, &size, &flags);
    if (lastError) return false;
    out->assign(size, 0);
    ByteCount actual = 0;
    lastError = read(size, out->data(), &actual);
    return lastError == 0;
}

HostObject NewContainerObject(QTMetaDataRef container) {
    HostObject o = bridge::PluginNewInstance("QTMetaDataZPX");
    ContainerData* c = ContainerOf(o);
    if (!c) {
        QTMetaDataRelease(container);
        return o;
    }
    c->container = container;
    c->cursor = 0;
    return o;
}

HostObject NewItemObject(HostObject owner, QTMetaDataRef container, QTMetaDataItem item) {
    HostObject o = bridge::PluginNewInstance("QTMetaDataItemZPX");
    ItemData* i = ItemOf(o);
    if (!i) return o;
    i->owner = owner;
    bridge::REALLockObject(owner);
    i->container = QTMetaDataRetain(container);
    i->item = item;
    return o;
}

// --- QTMetaDataZPX

void CloseContainer(HostObject self) {
    ContainerData* c = ContainerOf(self);
    if (!c || !c->container) return;
    QTMetaDataRelease(c->container);
    c->container = 0;
}

// Runs `call` on the container; without one: last error -1 and `none`.
template <typename R, typename F>
R WithContainer(HostObject self, R none, F call) {
    ContainerData* c = ContainerOf(self);
    if (!c) return none;
    c->lastError = -1;
    return c->container ? call(*c) : none;
}

int32_t CountWithKey(ContainerData& c, QTMetaDataStorageFormat storage, QTMetaDataKeyFormat keyFormat,
                     std::string_view key) {
    ItemCount count = 0;
    c.lastError = QTMetaDataGetItemCountWithKey(c.container, storage, keyFormat, key.empty() ? nullptr : key.data(),
                                                ByteCount(key.size()), &count);
    return c.lastError ? 0 : int32_t(count);
}

int32_t CountItems(HostObject self) {
    return WithContainer(self, 0, [](ContainerData& c) { return CountWithKey(c, 0, 0, {}); });
}

int32_t CountItemsWithKey(HostObject self, HostString storage, HostString keyFormat, HostString key) {
    return WithContainer(self, 0, [&](ContainerData& c) {
        return CountWithKey(c, storage ? Code(storage) : 0, keyFormat ? Code(keyFormat) : 0, bridge::StringBytes(key));
    });
}

HostObject NextItem(HostObject self) {
    return WithContainer(self, HostObject(nullptr), [&](ContainerData& c) -> HostObject {
        c.lastError = QTMetaDataGetNextItem(c.container, 0, c.cursor, 0, nullptr, 0, &c.cursor);
        return c.lastError ? nullptr : NewItemObject(self, c.container, c.cursor);
    });
}

HostObject FirstItem(HostObject self) {
    if (ContainerData* c = ContainerOf(self)) c->cursor = 0;
    return NextItem(self);
}

HostObject AddItem(HostObject self, HostString storage, HostString keyFormat, HostString key, HostString value,
                   int32_t dataType) {
    return WithContainer(self, HostObject(nullptr), [&](ContainerData& c) -> HostObject {
        const std::string_view k = bridge::StringBytes(key), v = bridge::StringBytes(value);
        QTMetaDataItem item = 0;
        c.lastError = QTMetaDataAddItem(c.container, Code(storage), Code(keyFormat), k.data(), ByteCount(k.size()),
                                        v.data(), ByteCount(v.size()), uint32_t(dataType), &item);
        return c.lastError ? nullptr : NewItemObject(self, c.container, item);
    });
}

void RemoveItem(HostObject self, HostObject itemObject) {
    WithContainer(self, 0, [&](ContainerData& c) {
        const ItemData* i = ItemOf(itemObject);
        if (!i) return 0;
        c.lastError = QTMetaDataRemoveItem(c.container, i->item);
        if (i->item == c.cursor) c.cursor = 0;
        return 0;
    });
}

void RemoveItemsWithKey(HostObject self, HostString storage, HostString keyFormat, HostString key) {
    WithContainer(self, 0, [&](ContainerData& c) {
        const std::string_view k = bridge::StringBytes(key);
        return c.lastError = QTMetaDataRemoveItemsWithKey(c.container, Code(storage), Code(keyFormat), k.data(),
                                                          ByteCount(k.size()));
    });
}

void SetPropertyString(HostObject self, HostString what, HostString data) {
    WithContainer(self, 0, [&](ContainerData& c) {
        const std::string_view bytes = bridge::StringBytes(data);
        return c.lastError = QTMetaDataSetProperty(c.container, kItemClass, Code(what), ByteCount(bytes.size()),
                                                   bytes.data());
    });
}

void SetPropertyMemory(HostObject self, HostString what, HostMemoryBlock data, int32_t offset, int32_t size) {
    WithContainer(self, 0, [&](ContainerData& c) {
        const void* bytes = nullptr;
        ByteCount length = 0;
        if (!BlockRange(data, offset, size, &bytes, &length)) return 0;
        return c.lastError = QTMetaDataSetProperty(c.container, kItemClass, Code(what), length, bytes);
    });
}

bool ReadContainerProperty(ContainerData& c, HostString what, std::vector<uint8_t>* out) {
    const QTPropertyID id = Code(what);
    return ReadProperty(
        c.lastError,
        [&](QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
            return QTMetaDataGetPropertyInfo(c.container, kItemClass, id, type, size, flags);
        },
        [&](ByteCount size, void* buffer, ByteCount* actual) {
            return QTMetaDataGetProperty(c.container, kItemClass, id, size, buffer, actual);
        },
        out);
}

HostString GetPropertyString(HostObject self, HostString what) {
    return WithContainer(self, HostString(nullptr), [&](ContainerData& c) -> HostString {
        std::vector<uint8_t> bytes;
        return ReadContainerProperty(c, what, &bytes) ? RawString(bytes) : nullptr;
    });
}

HostMemoryBlock GetPropertyMemory(HostObject self, HostString what) {
    return WithContainer(self, HostMemoryBlock(nullptr), [&](ContainerData& c) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        return ReadContainerProperty(c, what, &bytes) ? Block(bytes) : nullptr;
    });
}

#define FIELD(name) offsetof(ContainerData, name)
PropertyDefinition gContainerProperties[] = {
    Property("Lasterror as Integer", Std(), Std(), FIELD(lastError)),
    Property("Handle as Integer", Std(), Std(), FIELD(container)),
};
#undef FIELD

MethodDefinition gContainerMethods[] = {
    {Fn(&CountItems), nullptr, "CountItems as integer", 0},
    {Fn(&CountItemsWithKey), nullptr, "CountItemsWithKey(StorageFormat as string, KeyFormat as string, Key as string) as integer", 0},
    {Fn(&FirstItem), nullptr, "FirstItem as QTMetaDataItemZPX", 0},
    {Fn(&NextItem), nullptr, "NextItem as QTMetaDataItemZPX", 0},
    {Fn(&AddItem), nullptr, "AddItem(StorageFormat as string, KeyFormat as string, Key as string, Value as String, DataType as integer) as QTMetaDataItemZPX", 0},
    {Fn(&RemoveItem), nullptr, "RemoveItem(item as QTMetaDataItemZPX)", 0},
    {Fn(&RemoveItemsWithKey), nullptr, "RemoveItemsWithKey(StorageFormat as string, KeyFormat as string, Key as string)", 0},
    {Fn(&SetPropertyString), nullptr, "SetPropertyString(what as string, data as string)", 0},
    {Fn(&SetPropertyMemory), nullptr, "SetPropertyMemory(what as string, data as memoryblock, offset as integer, size as integer)", 0},
    {Fn(&GetPropertyString), nullptr, "GetPropertyString(what as string) as string", 0},
    {Fn(&GetPropertyMemory), nullptr, "GetPropertyMemory(what as string) as memoryblock", 0},
    {Fn(&CloseContainer), nullptr, "Close", 0},
};

ClassDefinition gContainerClass = bridge::MakeClassDefinition({
    .name = "QTMetaDataZPX",
    .dataSize = sizeof(ContainerData),
    .destructor = CloseContainer,
    .properties = gContainerProperties,
    .methods = gContainerMethods,
});

// --- QTMetaDataItemZPX

void CloseItem(HostObject self) {
    ItemData* i = ItemOf(self);
    if (!i) return;
    if (i->container) QTMetaDataRelease(i->container);
    i->container = 0;
    if (i->owner) bridge::REALUnlockObject(i->owner);
    i->owner = nullptr;
}

template <typename R, typename F>
R WithItem(HostObject self, R none, F call) {
    ItemData* i = ItemOf(self);
    if (!i) return none;
    i->lastError = -1;
    return i->container ? call(*i) : none;
}

void SetString(HostObject self, HostString data, int32_t dataType) {
    WithItem(self, 0, [&](ItemData& i) {
        const std::string_view bytes = bridge::StringBytes(data);
        return i.lastError = QTMetaDataSetItem(i.container, i.item, bytes.data(), ByteCount(bytes.size()),
                                               uint32_t(dataType));
    });
}

void SetMemory(HostObject self, HostMemoryBlock data, int32_t offset, int32_t size, int32_t dataType) {
    WithItem(self, 0, [&](ItemData& i) {
        const void* bytes = nullptr;
        ByteCount length = 0;
        if (!BlockRange(data, offset, size, &bytes, &length)) return 0;
        return i.lastError = QTMetaDataSetItem(i.container, i.item, bytes, length, uint32_t(dataType));
    });
}

bool ReadValue(ItemData& i, std::vector<uint8_t>* out) {
    ByteCount size = 0;
    i.lastError = QTMetaDataGetItemValue(i.container, i.item, nullptr, 0, &size);
    if (i.lastError) return false;
    out->assign(size, 0);
    i.lastError = QTMetaDataGetItemValue(i.container, i.item, out->data(), size, nullptr);
    return i.lastError == 0;
}

HostString GetString(HostObject self) {
    return WithItem(self, HostString(nullptr), [](ItemData& i) -> HostString {
        std::vector<uint8_t> bytes;
        return ReadValue(i, &bytes) ? RawString(bytes) : nullptr;
    });
}

HostMemoryBlock GetMemory(HostObject self) {
    return WithItem(self, HostMemoryBlock(nullptr), [](ItemData& i) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        return ReadValue(i, &bytes) ? Block(bytes) : nullptr;
    });
}

void SetItemPropertyString(HostObject self, HostString what, HostString data) {
    WithItem(self, 0, [&](ItemData& i) {
        const std::string_view bytes = bridge::StringBytes(data);
        return i.lastError = QTMetaDataSetItemProperty(i.container, i.item, kItemClass, Code(what),
                                                       ByteCount(bytes.size()), bytes.data());
    });
}

void SetItemPropertyMemory(HostObject self, HostString what, HostMemoryBlock data, int32_t offset, int32_t size) {
    WithItem(self, 0, [&](ItemData& i) {
        const void* bytes = nullptr;
        ByteCount length = 0;
        if (!BlockRange(data, offset, size, &bytes, &length)) return 0;
        return i.lastError = QTMetaDataSetItemProperty(i.container, i.item, kItemClass, Code(what), length, bytes);
    });
}

bool ReadItemProperty(ItemData& i, HostString what, std::vector<uint8_t>* out) {
    const QTPropertyID id = Code(what);
    return ReadProperty(
        i.lastError,
        [&](QTPropertyValueType* type, ByteCount* size, uint32_t* flags) {
            return QTMetaDataGetItemPropertyInfo(i.container, i.item, kItemClass, id, type, size, flags);
        },
        [&](ByteCount size, void* buffer, ByteCount* actual) {
            return QTMetaDataGetItemProperty(i.container, i.item, kItemClass, id, size, buffer, actual);
        },
        out);
}

HostString GetItemPropertyString(HostObject self, HostString what) {
    return WithItem(self, HostString(nullptr), [&](ItemData& i) -> HostString {
        std::vector<uint8_t> bytes;
        return ReadItemProperty(i, what, &bytes) ? RawString(bytes) : nullptr;
    });
}

HostMemoryBlock GetItemPropertyMemory(HostObject self, HostString what) {
    return WithItem(self, HostMemoryBlock(nullptr), [&](ItemData& i) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        return ReadItemProperty(i, what, &bytes) ? Block(bytes) : nullptr;
    });
}

PropertyDefinition gItemProperties[] = {
    Property("Lasterror as Integer", Std(), Std(), offsetof(ItemData, lastError)),
};

MethodDefinition gItemMethods[] = {
    {Fn(&CloseItem), nullptr, "Close", 0},
    {Fn(&SetString), nullptr, "SetString(data as string, datatype as integer)", 0},
    {Fn(&SetMemory), nullptr, "SetMemory(data as memoryblock, offset as integer, size as integer, datatype as integer)", 0},
    {Fn(&GetString), nullptr, "GetString as string", 0},
    {Fn(&GetMemory), nullptr, "GetMemory as memoryblock", 0},
    {Fn(&SetItemPropertyString), nullptr, "SetPropertyString(what as string, data as string)", 0},
    {Fn(&SetItemPropertyMemory), nullptr, "SetPropertyMemory(what as string, data as memoryblock, offset as integer, size as integer)", 0},
    {Fn(&GetItemPropertyString), nullptr, "GetPropertyString(what as string) as string", 0},
    {Fn(&GetItemPropertyMemory), nullptr, "GetPropertyMemory(what as string) as memoryblock", 0},
};

ClassDefinition gItemClass = bridge::MakeClassDefinition({
    .name = "QTMetaDataItemZPX",
    .dataSize = sizeof(ItemData),
    .destructor = CloseItem,
    .properties = gItemProperties,
    .methods = gItemMethods,
});

}  // namespace

HostObject TrackMetaData(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    d->lastError = -1;
    if (!d->track) return nullptr;
    QTMetaDataRef container = 0;
    d->lastError = QTCopyTrackMetaData(d->track, &container);
    return d->lastError == 0 ? NewContainerObject(container) : nullptr;
}

HostObject MovieMetaData(HostMovie self) {
    const uint32_t m = MovieOf(self);
    QTMetaDataRef container = 0;
    if (!m || QTCopyMovieMetaData(m, &container) != 0) return nullptr;
    return NewContainerObject(container);
}

void RegisterMetaDataClasses() {
    bridge::RegisterPluginClass(&gContainerClass);
    bridge::RegisterPluginClass(&gItemClass);
}

}  // namespace qtmovie
