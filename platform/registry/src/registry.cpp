#include "platform/registry/registry.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "key_tree.h"
#include "live_network.h"
#include "platform/handles/handles.h"
#include "tcpip_keys.h"
#include "view.h"

namespace platform::registry {
namespace {

using Tree = std::shared_ptr<const KeyNode>;

// What an opened key's handle owns; never changed once issued.
struct OpenedKey {
    Tree tree;  // keeps the view alive while the key is open
    const KeyNode* node = nullptr;
};

struct State {
    std::mutex lock;  // guards current
    Tree current;
};

State& state() {
    static State s;
    return s;
}

Tree BuildTree() { return std::make_shared<const KeyNode>(BuildLocalMachine(ReadLiveNetwork())); }

// Null node for a key that is not open.
OpenedKey Resolve(Key key) {
    if (key == kLocalMachine) {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.current) s.current = BuildTree();
        return {s.current, s.current.get()};
    }
    const auto opened = handles::Find<OpenedKey>(key, handles::Kind::RegistryKey);
    return opened ? *opened : OpenedKey{};
}

}  // namespace

Status OpenKey(Key parent, std::string_view path, Key* opened) {
    if (!opened) return Status::InvalidParameter;
    const OpenedKey from = Resolve(parent);
    if (!from.node) return Status::InvalidHandle;
    const KeyNode* node = FindPath(*from.node, path);
    if (!node) return Status::FileNotFound;
    const Key key = handles::Issue(handles::Kind::RegistryKey, std::make_shared<OpenedKey>(OpenedKey{from.tree, node}));
    if (key == handles::kNoHandle) return Status::NotEnoughMemory;
    *opened = key;
    return Status::Success;
}

Status CloseKey(Key key) {
    if (key == kLocalMachine) return Status::Success;
    return handles::Close<OpenedKey>(key, handles::Kind::RegistryKey) ? Status::Success : Status::InvalidHandle;
}

Status QueryKeyInfo(Key key, uint32_t* subkeyCount, uint32_t* valueCount) {
    const OpenedKey k = Resolve(key);
    if (!k.node) return Status::InvalidHandle;
    if (subkeyCount) *subkeyCount = static_cast<uint32_t>(k.node->subkeys.size());
    if (valueCount) *valueCount = static_cast<uint32_t>(k.node->values.size());
    return Status::Success;
}

Status EnumSubkey(Key key, uint32_t index, std::string* name) {
    if (!name) return Status::InvalidParameter;
    const OpenedKey k = Resolve(key);
    if (!k.node) return Status::InvalidHandle;
    if (index >= k.node->subkeys.size()) return Status::NoMoreItems;
    *name = k.node->subkeys[index].name;
    return Status::Success;
}

Status QueryValue(Key key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size) {
    if (data && !size) return Status::InvalidParameter;
    const OpenedKey k = Resolve(key);
    if (!k.node) return Status::InvalidHandle;
    const NamedValue* v = k.node->value(name);
    if (!v) return Status::FileNotFound;
    if (type) *type = v->type;
    if (!size) return Status::Success;
    const auto needed = static_cast<uint32_t>(v->bytes.size());
    if (!data) {
        *size = needed;
        return Status::Success;
    }
    if (*size < needed) {
        *size = needed;
        return Status::MoreData;
    }
    if (needed) std::memcpy(data, v->bytes.data(), needed);
    *size = needed;
    return Status::Success;
}

std::optional<Value> ReadValue(Key key, std::string_view name) {
    const OpenedKey k = Resolve(key);
    if (!k.node) return std::nullopt;
    const NamedValue* v = k.node->value(name);
    if (!v) return std::nullopt;
    return Value{v->type, v->bytes};
}

void ReplaceView(KeyNode localMachine) {
    Tree fresh = std::make_shared<const KeyNode>(std::move(localMachine));
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.current = std::move(fresh);
}

void Rescan() { ReplaceView(BuildLocalMachine(ReadLiveNetwork())); }  // reads the system unlocked

}  // namespace platform::registry
