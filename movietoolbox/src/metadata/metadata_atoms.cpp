// Reading and writing the three metadata storage formats.
#include "metadata/metadata_atoms.h"

#include <algorithm>
#include <map>

#include "io/atom_writer.h"
#include "io/byte_reader.h"
#include "metadata/international_text.h"
#include "io/payload_atoms.h"

namespace mtb {
namespace {

constexpr OSType kMeta = FourCC("meta");
constexpr OSType kHandler = FourCC("hdlr");
constexpr OSType kItemList = FourCC("ilst");
constexpr OSType kData = FourCC("data");
constexpr OSType kHandlerQuickTime = FourCC("mdta");
constexpr OSType kHandleriTunes = FourCC("mdir");
constexpr OSType kLongFormKey = FourCC("----");

std::vector<uint8_t> Rest(ByteReader& r) {
    std::vector<uint8_t> v(r.cursor(), r.cursor() + r.remaining());
    r.Skip(r.remaining());
    return v;
}

// A 'meta' payload with or without the version and flags before its
// children (QuickTime's movie-level form has none, the ISO form has them).
ByteReader MetaChildren(const std::vector<uint8_t>& payload) {
    ByteReader r(payload.data(), payload.size());
    if (payload.size() >= 12 && ByteReader(payload.data() + 4, 4).U32() != kHandler &&
        ByteReader(payload.data(), 4).U32() == 0)
        r.Skip(4);
    return r;
}

OSType HandlerOf(const std::vector<uint8_t>& payload) {
    OSType handler = 0;
    ForEachPayloadAtom(MetaChildren(payload), [&](OSType type, ByteReader& body) {
        if (type != kHandler || handler) return;
        body.Skip(8);  // version, flags, predefined
        handler = body.U32();
    });
    return handler;
}

// 'data' atoms of one list entry, each an item.
void ReadValues(ByteReader& entry, MetaItem base, MetaDataStore* store) {
    ForEachPayloadAtom(entry, [&](OSType type, ByteReader& body) {
        if (type != kData) return;
        MetaItem item = base;
        item.dataType = body.U32() & 0xffffff;
        item.locale = body.U32();
        if (!body.ok()) return;
        item.value = Rest(body);
        store->Add(std::move(item));
    });
}

void LoadQuickTime(const std::vector<uint8_t>& payload, MetaDataStore* store) {
    std::vector<std::pair<OSType, std::vector<uint8_t>>> keys;  // namespace, key
    ByteReader items(nullptr, 0);
    ForEachPayloadAtom(MetaChildren(payload), [&](OSType type, ByteReader& body) {
        if (type == FourCC("keys")) {
            body.Skip(4);
            for (uint32_t n = body.U32(); n > 0 && body.remaining() >= 8; --n) {
                const uint32_t size = body.U32();
                const OSType ns = body.U32();
                if (size < 8 || !body.Has(size - 8)) break;
                keys.emplace_back(ns, std::vector<uint8_t>(body.cursor(), body.cursor() + (size - 8)));
                body.Skip(size - 8);
            }
        } else if (type == kItemList) {
            items = body;
        }
    });
    ForEachPayloadAtom(items, [&](OSType index, ByteReader& entry) {
        if (index < 1 || index > keys.size()) return;
        MetaItem base;
        base.storage = kStorageQuickTime;
        base.keyFormat = keys[index - 1].first;
        base.key = keys[index - 1].second;
        ReadValues(entry, std::move(base), store);
    });
}

std::vector<uint8_t> KeyOf(OSType code) {
    std::vector<uint8_t> key;
    AppendBigEndian(key, code);
    return key;
}

OSType CodeOf(const std::vector<uint8_t>& key) {
    if (key.size() != 4) return 0;
    return OSType(key[0]) << 24 | OSType(key[1]) << 16 | OSType(key[2]) << 8 | key[3];
}

void LoadiTunes(const std::vector<uint8_t>& payload, MetaDataStore* store) {
    ForEachPayloadAtom(MetaChildren(payload), [&](OSType type, ByteReader& body) {
        if (type != kItemList) return;
        ForEachPayloadAtom(body, [&](OSType code, ByteReader& entry) {
            MetaItem base;
            base.storage = kStorageiTunes;
            base.keyFormat = kKeyFormatiTunesShort;
            base.key = KeyOf(code);
            if (code == kLongFormKey) {
                base.keyFormat = kKeyFormatiTunesLong;
                ForEachPayloadAtom(entry, [&](OSType t, ByteReader& b) {
                    if (t != FourCC("name")) return;
                    b.Skip(4);
                    base.key = Rest(b);
                });
            }
            ReadValues(entry, std::move(base), store);
        });
    });
}

bool IsTextItemType(OSType type) { return (type >> 24) == 0xA9; }

// A '©' item is read as text entries only when they are all it holds, so
// an item of another layout is never rewritten (and so never damaged).
bool IsTextItem(const UserDataItem& u) {
    if (!IsTextItemType(u.type)) return false;
    const auto entries = ParseTextEntries(u.data);
    return !entries.empty() && BuildTextEntries(entries) == u.data;
}

// Writers.

void DataAtom(AtomWriter& w, const MetaItem& item) {
    w.Begin(kData);
    w.U32(item.dataType & 0xffffff);
    w.U32(item.locale);
    w.Bytes(item.value);
    w.End();
}

void HandlerAtom(AtomWriter& w, OSType handler, OSType manufacturer) {
    w.BeginFull(kHandler, 0, 0);
    w.U32(0);
    w.U32(handler);
    w.U32(manufacturer);
    w.Zeros(8);
    w.U8(0);  // empty name
    w.End();
}

std::vector<uint8_t> SaveQuickTime(const std::vector<const MetaItem*>& items) {
    std::vector<std::pair<OSType, std::vector<uint8_t>>> keys;
    std::vector<uint32_t> indexOf;
    for (const MetaItem* item : items) {
        std::pair<OSType, std::vector<uint8_t>> key{item->keyFormat, item->key};
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) it = keys.insert(keys.end(), std::move(key));
        indexOf.push_back(uint32_t(it - keys.begin()) + 1);
    }
    MemoryAtomWriter w;
    HandlerAtom(w, kHandlerQuickTime, 0);
    w.BeginFull(FourCC("keys"), 0, 0);
    w.U32(uint32_t(keys.size()));
    for (const auto& [ns, key] : keys) {
        w.U32(uint32_t(8 + key.size()));
        w.U32(ns);
        w.Bytes(key);
    }
    w.End();
    w.Begin(kItemList);
    for (size_t i = 0; i < items.size(); ++i) {
        w.Begin(indexOf[i]);
        DataAtom(w, *items[i]);
        w.End();
    }
    w.End();
    return w.Take();
}

std::vector<uint8_t> SaveiTunes(const std::vector<const MetaItem*>& items) {
    MemoryAtomWriter w;
    w.U32(0);  // version and flags
    HandlerAtom(w, kHandleriTunes, FourCC("appl"));
    w.Begin(kItemList);
    for (const MetaItem* item : items) {
        if (item->keyFormat == kKeyFormatiTunesLong) {
            w.Begin(kLongFormKey);
            w.BeginFull(FourCC("mean"), 0, 0);
            const std::string mean = "com.apple.iTunes";
            w.Bytes(mean.data(), mean.size());
            w.End();
            w.BeginFull(FourCC("name"), 0, 0);
            w.Bytes(item->key);
            w.End();
        } else {
            w.Begin(CodeOf(item->key));
        }
        DataAtom(w, *item);
        w.End();
    }
    w.End();
    return w.Take();
}

}  // namespace

void LoadMetaData(const std::vector<OpaqueAtom>& extra, const UserData& userData, MetaDataStore* store) {
    for (const auto& a : extra)
        if (a.type == kMeta && HandlerOf(a.payload) == kHandlerQuickTime) LoadQuickTime(a.payload, store);
    for (const auto& u : userData.items()) {
        if (IsTextItem(u)) {
            for (auto& e : ParseTextEntries(u.data)) {
                MetaItem item;
                item.storage = kStorageUserData;
                item.keyFormat = kKeyFormatUserData;
                item.key = KeyOf(u.type);
                item.dataType = kMetaTypeUTF8;
                item.locale = e.language;
                item.value.assign(e.text.begin(), e.text.end());
                store->Add(std::move(item));
            }
        } else if (u.type == kMeta && HandlerOf(u.data) == kHandleriTunes) {
            LoadiTunes(u.data, store);
        } else if (u.type == kMeta && HandlerOf(u.data) == kHandlerQuickTime) {
            LoadQuickTime(u.data, store);  // where ffmpeg puts its keyed items
        }
    }
}

void SaveMetaData(const MetaDataStore& store, std::vector<OpaqueAtom>* extra, UserData* userData) {
    std::vector<const MetaItem*> quickTime, iTunes;
    std::vector<OSType> textKeys;
    std::map<OSType, std::vector<TextEntry>> texts;
    for (const MetaItem& item : store.items()) {
        if (item.storage == kStorageQuickTime) quickTime.push_back(&item);
        else if (item.storage == kStorageiTunes && (item.keyFormat == kKeyFormatiTunesLong || item.key.size() == 4))
            iTunes.push_back(&item);
        else if (item.storage == kStorageUserData && IsTextItemType(CodeOf(item.key))) {
            const OSType code = CodeOf(item.key);
            if (!texts.count(code)) textKeys.push_back(code);
            texts[code].push_back({uint16_t(item.locale), std::string(item.value.begin(), item.value.end())});
        }
    }

    auto mdta = std::find_if(extra->begin(), extra->end(), [](const OpaqueAtom& a) {
        return a.type == kMeta && HandlerOf(a.payload) == kHandlerQuickTime;
    });
    if (quickTime.empty()) {
        if (mdta != extra->end()) extra->erase(mdta);
    } else {
        OpaqueAtom atom{kMeta, SaveQuickTime(quickTime)};
        if (mdta != extra->end()) *mdta = std::move(atom);
        else extra->push_back(std::move(atom));
    }

    // User data keeps its other items in their order; text items and the
    // iTunes list are written after them. Keyed items found there are now in
    // the movie-level 'meta' atom.
    UserData rebuilt;
    for (const auto& u : userData->items())
        if (!IsTextItem(u) && !(u.type == kMeta && (HandlerOf(u.data) == kHandleriTunes ||
                                                             HandlerOf(u.data) == kHandlerQuickTime)))
            rebuilt.Add(u.type, u.data);
    for (OSType code : textKeys) rebuilt.Add(code, BuildTextEntries(texts[code]));
    if (!iTunes.empty()) rebuilt.Add(kMeta, SaveiTunes(iTunes));
    *userData = std::move(rebuilt);
}

}  // namespace mtb
