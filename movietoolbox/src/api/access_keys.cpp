// Access keys: (key type, key bytes) pairs. This process's keys live in
// memory; keys registered with the system flag are kept in the preferences
// file (preference 'acky': one leaf per key holding the length-prefixed key
// type, then the key), so every process of the user sees them.
#include <algorithm>
#include <string>
#include <vector>

#include "api/engine.h"
#include "api/preference_store.h"
#include "io/qt_atom_tree.h"
#include "movietoolbox/gestalt.h"

using namespace mtb;

namespace {

struct AccessKey {
    std::string type;
    std::string key;
    bool operator==(const AccessKey&) const = default;
};

std::vector<AccessKey>& ProcessKeys() {
    static std::vector<AccessKey> keys;
    return keys;
}

std::vector<AccessKey> SystemKeys() {
    std::vector<AccessKey> keys;
    std::vector<uint8_t> bytes;
    QTAtomNode root;
    if (LoadPreference(kAccessKeyAtomType, &bytes) || !ParseQTAtomContainer(bytes.data(), bytes.size(), &root))
        return keys;
    for (const auto& c : root.children) {
        if (c.type != kAccessKeyAtomType || c.data.empty() || c.data[0] >= c.data.size()) continue;
        const size_t n = c.data[0];
        keys.push_back({std::string(c.data.begin() + 1, c.data.begin() + 1 + ptrdiff_t(n)),
                        std::string(c.data.begin() + 1 + ptrdiff_t(n), c.data.end())});
    }
    return keys;
}

OSErr StoreSystemKeys(const std::vector<AccessKey>& keys) {
    QTAtomNode root;
    root.type = FourCC("sean");
    root.id = 1;
    int32_t id = 0;
    for (const auto& k : keys) {
        QTAtomNode leaf;
        leaf.type = kAccessKeyAtomType;
        leaf.id = ++id;
        leaf.data.push_back(uint8_t(k.type.size()));
        leaf.data.insert(leaf.data.end(), k.type.begin(), k.type.end());
        leaf.data.insert(leaf.data.end(), k.key.begin(), k.key.end());
        root.children.push_back(std::move(leaf));
    }
    return StorePreference(kAccessKeyAtomType, SerializeQTAtomContainer(root));
}

OSErr KeyOf(const unsigned char* type, Handle key, AccessKey* out) {
    if (!type) return paramErr;
    if (!IsLiveHandle(key)) return nilHandleErr;
    out->type.assign(reinterpret_cast<const char*>(type + 1), type[0]);
    out->key.assign(*key, size_t(GetHandleSize(key)));
    return noErr;
}

// Adds or removes `key` in `keys`; paramErr when removing one not there.
OSErr Change(std::vector<AccessKey>& keys, const AccessKey& key, bool add) {
    auto it = std::find(keys.begin(), keys.end(), key);
    if (add) {
        if (it == keys.end()) keys.push_back(key);
        return noErr;
    }
    if (it == keys.end()) return paramErr;
    keys.erase(it);
    return noErr;
}

OSErr Register(const unsigned char* type, int32_t flags, Handle handle, bool add) {
    AccessKey key;
    if (OSErr err = KeyOf(type, handle, &key)) return err;
    if (!(flags & kAccessKeySystemFlag)) return Change(ProcessKeys(), key, add);
    std::vector<AccessKey> keys = SystemKeys();
    if (OSErr err = Change(keys, key, add)) return err;
    return StoreSystemKeys(keys);
}

}  // namespace

extern "C" {

OSErr QTRegisterAccessKey(const unsigned char* accessKeyType, int32_t flags, Handle accessKey) {
    const OSErr err = Register(accessKeyType, flags, accessKey, true);
    SetError(err);
    return err;
}

OSErr QTUnregisterAccessKey(const unsigned char* accessKeyType, int32_t flags, Handle accessKey) {
    const OSErr err = Register(accessKeyType, flags, accessKey, false);
    SetError(err);
    return err;
}

OSErr QTGetAccessKeys(const unsigned char* accessKeyType, int32_t, QTAtomContainer* keys) {
    if (keys) *keys = nullptr;
    OSErr err = !accessKeyType || !keys ? paramErr : noErr;
    if (!err) {
        const std::string type(reinterpret_cast<const char*>(accessKeyType + 1), accessKeyType[0]);
        QTAtomNode root;
        root.type = FourCC("sean");
        root.id = 1;
        std::vector<AccessKey> all = ProcessKeys();
        for (const auto& k : SystemKeys()) all.push_back(k);
        int32_t id = 0;
        for (const auto& k : all) {
            if (k.type != type) continue;
            QTAtomNode leaf;
            leaf.type = kAccessKeyAtomType;
            leaf.id = ++id;
            leaf.data.assign(k.key.begin(), k.key.end());
            root.children.push_back(std::move(leaf));
        }
        const std::vector<uint8_t> bytes = SerializeQTAtomContainer(root);
        err = PtrToHand(bytes.data(), keys, Size(bytes.size()));
    }
    SetError(err);
    return err;
}

}  // extern "C"
