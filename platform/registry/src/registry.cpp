#include "platform/registry/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "key_tree.h"
#include "live_network.h"
#include "tcpip_keys.h"
#include "view.h"

namespace platform::registry {
namespace {

using Tree = std::shared_ptr<const KeyNode>;

struct OpenedKey {
    Tree tree;  // keeps the view alive while the key is open
    const KeyNode* node;
};

struct State {
    std::mutex lock;
    Tree current;
    std::map<Key, OpenedKey> opened;
    Key next = 1;
};

State& state() {
    static State s;
    return s;
}

Tree BuildTree() { return std::make_shared<const KeyNode>(BuildLocalMachine(ReadLiveNetwork())); }

// Caller holds the lock. Null node for a key that is not open.
OpenedKey Resolve(State& s, Key key) {
    if (key == kLocalMachine) {
        if (!s.current) s.current = BuildTree();
        return {s.current, s.current.get()};
    }
    const auto it = s.opened.find(key);
    return it == s.opened.end() ? OpenedKey{nullptr, nullptr} : it->second;
}

Key NewHandle(State& s) {
    // Skip 0 and the predefined keys, which live at 0x80000000 and above.
    do {
        s.next = s.next >= 0x7FFFFFFFu ? 1 : s.next + 1;
    } while (s.opened.count(s.next));
    return s.next;
}

}  // namespace

Status OpenKey(Key parent, std::string_view path, Key* opened) {
    if (!opened) return Status::InvalidParameter;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const OpenedKey from = Resolve(s, parent);
    if (!from.node) return Status::InvalidHandle;
    const KeyNode* node = FindPath(*from.node, path);
    if (!node) return Status::FileNotFound;
    const Key key = NewHandle(s);
    s.opened[key] = OpenedKey{from.tree, node};
    *opened = key;
    return Status::Success;
}

Status CloseKey(Key key) {
    if (key == kLocalMachine) return Status::Success;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.opened.erase(key) ? Status::Success : Status::InvalidHandle;
}

Status QueryKeyInfo(Key key, uint32_t* subkeyCount, uint32_t* valueCount) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const OpenedKey k = Resolve(s, key);
    if (!k.node) return Status::InvalidHandle;
    if (subkeyCount) *subkeyCount = static_cast<uint32_t>(k.node->subkeys.size());
    if (valueCount) *valueCount = static_cast<uint32_t>(k.node->values.size());
    return Status::Success;
}

Status EnumSubkey(Key key, uint32_t index, std::string* name) {
    if (!name) return Status::InvalidParameter;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const OpenedKey k = Resolve(s, key);
    if (!k.node) return Status::InvalidHandle;
    if (index >= k.node->subkeys.size()) return Status::NoMoreItems;
    *name = k.node->subkeys[index].name;
    return Status::Success;
}

Status QueryValue(Key key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size) {
    if (data && !size) return Status::InvalidParameter;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const OpenedKey k = Resolve(s, key);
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
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const OpenedKey k = Resolve(s, key);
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
