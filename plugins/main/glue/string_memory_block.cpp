// StringMemoryBlockZPX: a memory block that shows a host string's bytes and
// holds a reference to the string while it lives.
//
// The host keeps a memory block's data address in a word of the block's own
// record. Its place is found by wrapping a known address in a probe block and
// searching the probe's record for it; the new block's word at that place is
// then pointed at the string's text.
#include <cstddef>
#include <cstring>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

constexpr size_t kSearchedWords = 20;

struct StorageData {
    HostString storage;  // held
};

StorageData* Data(HostObject o) { return bridge::InstanceData<StorageData>(gStringMemoryBlockClass, o); }

void Destroy(HostObject o) {
    if (StorageData* d = Data(o)) {
        if (d->storage) bridge::REALUnlockString(d->storage);
        d->storage = nullptr;
    }
}

HostString GetStorageString(HostObject o, intptr_t) {
    StorageData* d = Data(o);
    if (!d || !d->storage) return nullptr;
    bridge::REALLockString(d->storage);
    return d->storage;
}

// The byte position of the data-address word in a host memory-block record,
// or -1: a pointer-sized word among the record's first 20 32-bit words.
ptrdiff_t FindDataWord(const void* knownAddress) {
    bridge::ObjectRef probe(bridge::PtrToMemoryBlock(const_cast<void*>(knownAddress)));
    if (!probe) return -1;
    const auto* record = reinterpret_cast<const char*>(probe.get());
    for (size_t at = 0; at + sizeof(void*) <= kSearchedWords * 4; at += 4) {
        const void* word;
        std::memcpy(&word, record + at, sizeof word);
        if (word == knownAddress) return static_cast<ptrdiff_t>(at);
    }
    return -1;
}

PropertyDefinition gProperties[] = {
    bridge::Property("StorageString as String", bridge::Fn(GetStorageString), nullptr),
};

}  // namespace

ClassDefinition gStringMemoryBlockClass = bridge::MakeClassDefinition({
    .name = "StringMemoryBlockZPX",
    .superName = "MemoryBlock",
    .dataSize = sizeof(StorageData),
    .destructor = Destroy,
    .properties = gProperties,
});

HostObject NewStringMemoryBlock(HostString data) {
    if (!data || !data->buffer) return nullptr;
    bridge::ObjectRef block(bridge::PluginNewInstance("StringMemoryBlockZPX"));
    StorageData* d = Data(block.get());
    if (!d) return nullptr;
    bridge::REALLockString(data);
    d->storage = data;
    const ptrdiff_t at = FindDataWord(data);
    if (at < 0) return nullptr;
    uint8_t* text = data->buffer + 1;
    std::memcpy(reinterpret_cast<char*>(block.get()) + at, &text, sizeof text);
    return block.release();
}

}  // namespace zpxmain
