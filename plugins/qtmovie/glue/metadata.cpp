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
#include "core/metadata.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"
#include "movietoolbox/metadata.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct ContainerData {
    int32_t lastError;
    uint32_t container;  // one reference, owned; 0 for none
    ItemCursor cursor;   // the walk of FirstItem and NextItem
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
    const int32_t blockSize = bridge::memoryBlockGetSize(block);
    const int32_t reachable = blockSize < 0 ? bridge::MemoryBlockReachableBytes(block) : -1;
    int32_t span = 0;
    if (!BlockSpan(offset, size, blockSize, reachable, &span)) return false;
    const auto* base = static_cast<const uint8_t*>(bridge::memoryBlockGetPtr(block));
    if (!base) return span == 0;
    *bytes = base + offset;
    *length = ByteCount(span);
    return true;
}

HostString RawString(const std::vector<uint8_t>& bytes) {
    return bridge::BuildHostString(bytes.data(), int32_t(bytes.size()), rbsdk::kEncodingRawBytes);
}
HostMemoryBlock Block(const std::vector<uint8_t>& bytes) {
    return bridge::NewMemoryBlockFromBytes(bytes.data(), int32_t(bytes.size()));
}

HostObject NewContainerObject(QTMetaDataRef container) {
    HostObject o = bridge::PluginNewInstance("QTMetaDataZPX");
    ContainerData* c = ContainerOf(o);
    if (!c) {
        QTMetaDataRelease(container);
        return o;
    }
    c->container = container;
    c->cursor.Rewind();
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

int32_t CountItems(HostObject self) {
    return WithContainer(self, 0, [](ContainerData& c) {
        int32_t count = 0;
        c.lastError = qtmovie::CountItemsWithKey(c.container, 0, 0, {}, &count);
        return count;
    });
}

int32_t CountItemsWithKey(HostObject self, HostString storage, HostString keyFormat, HostString key) {
    return WithContainer(self, 0, [&](ContainerData& c) {
        int32_t count = 0;
        c.lastError = qtmovie::CountItemsWithKey(c.container, storage ? Code(storage) : 0,
                                                 keyFormat ? Code(keyFormat) : 0, bridge::StringBytes(key), &count);
        return count;
    });
}

HostObject NextItem(HostObject self) {
    return WithContainer(self, HostObject(nullptr), [&](ContainerData& c) -> HostObject {
        QTMetaDataItem item = 0;
        c.lastError = c.cursor.Next(c.container, &item);
        return c.lastError ? nullptr : NewItemObject(self, c.container, item);
    });
}

HostObject FirstItem(HostObject self) {
    if (ContainerData* c = ContainerOf(self)) c->cursor.Rewind();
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
        c.cursor.Removed(i->item);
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
        return c.lastError = SetContainerProperty(c.container, Code(what), bytes.data(), ByteCount(bytes.size()));
    });
}

void SetPropertyMemory(HostObject self, HostString what, HostMemoryBlock data, int32_t offset, int32_t size) {
    WithContainer(self, 0, [&](ContainerData& c) {
        const void* bytes = nullptr;
        ByteCount length = 0;
        if (!BlockRange(data, offset, size, &bytes, &length)) return 0;
        return c.lastError = SetContainerProperty(c.container, Code(what), bytes, length);
    });
}

HostString GetPropertyString(HostObject self, HostString what) {
    return WithContainer(self, HostString(nullptr), [&](ContainerData& c) -> HostString {
        std::vector<uint8_t> bytes;
        c.lastError = ReadContainerProperty(c.container, Code(what), &bytes);
        return c.lastError ? nullptr : RawString(bytes);
    });
}

HostMemoryBlock GetPropertyMemory(HostObject self, HostString what) {
    return WithContainer(self, HostMemoryBlock(nullptr), [&](ContainerData& c) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        c.lastError = ReadContainerProperty(c.container, Code(what), &bytes);
        return c.lastError ? nullptr : Block(bytes);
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

HostString GetString(HostObject self) {
    return WithItem(self, HostString(nullptr), [](ItemData& i) -> HostString {
        std::vector<uint8_t> bytes;
        i.lastError = ReadItemValue(i.container, i.item, &bytes);
        return i.lastError ? nullptr : RawString(bytes);
    });
}

HostMemoryBlock GetMemory(HostObject self) {
    return WithItem(self, HostMemoryBlock(nullptr), [](ItemData& i) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        i.lastError = ReadItemValue(i.container, i.item, &bytes);
        return i.lastError ? nullptr : Block(bytes);
    });
}

void SetItemPropertyString(HostObject self, HostString what, HostString data) {
    WithItem(self, 0, [&](ItemData& i) {
        const std::string_view bytes = bridge::StringBytes(data);
        return i.lastError = SetItemProperty(i.container, i.item, Code(what), bytes.data(), ByteCount(bytes.size()));
    });
}

void SetItemPropertyMemory(HostObject self, HostString what, HostMemoryBlock data, int32_t offset, int32_t size) {
    WithItem(self, 0, [&](ItemData& i) {
        const void* bytes = nullptr;
        ByteCount length = 0;
        if (!BlockRange(data, offset, size, &bytes, &length)) return 0;
        return i.lastError = SetItemProperty(i.container, i.item, Code(what), bytes, length);
    });
}

HostString GetItemPropertyString(HostObject self, HostString what) {
    return WithItem(self, HostString(nullptr), [&](ItemData& i) -> HostString {
        std::vector<uint8_t> bytes;
        i.lastError = ReadItemProperty(i.container, i.item, Code(what), &bytes);
        return i.lastError ? nullptr : RawString(bytes);
    });
}

HostMemoryBlock GetItemPropertyMemory(HostObject self, HostString what) {
    return WithItem(self, HostMemoryBlock(nullptr), [&](ItemData& i) -> HostMemoryBlock {
        std::vector<uint8_t> bytes;
        i.lastError = ReadItemProperty(i.container, i.item, Code(what), &bytes);
        return i.lastError ? nullptr : Block(bytes);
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
