#include "rbhost/dictionary.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "builtin_classes.h"

namespace rbhost {
namespace dictionary {
namespace {

// A key as it is compared: its kind, then its number, folded text or object.
struct Key {
    int tag = 0;
    int64_t i = 0;
    double d = 0;
    std::string s;
    bool operator==(const Key& o) const { return tag == o.tag && i == o.i && d == o.d && s == o.s; }
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        return std::hash<std::string>()(k.s) ^ (std::hash<int64_t>()(k.i) * 31) ^ (std::hash<double>()(k.d) * 7) ^ static_cast<size_t>(k.tag);
    }
};

Key KeyOf(const Value& v) {
    Key k;
    k.tag = static_cast<int>(v.type());
    switch (v.type()) {
        case Type::Integer:
        case Type::Int64:
            k.tag = static_cast<int>(Type::Int64);
            k.i = v.asInt64();
            break;
        case Type::Single:
        case Type::Double: {
            double d = v.asDouble();
            // 2.0 and 2 name one entry, as the numbers are equal.
            if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -9.2e18 && d < 9.2e18) {
                k.tag = static_cast<int>(Type::Int64);
                k.i = static_cast<int64_t>(d);
            } else {
                k.tag = static_cast<int>(Type::Double);
                k.d = d;
            }
            break;
        }
        case Type::Boolean:
        case Type::Color: k.i = v.asInt64(); break;
        case Type::String: {
            k.s = std::string(v.bytes());
            for (char& c : k.s) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            break;
        }
        case Type::Object: k.i = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.object())); break;
        case Type::Nil: break;
    }
    return k;
}

struct DictionaryState : BuiltinState {
    std::vector<std::pair<Value, Value>> entries;
    std::unordered_map<Key, size_t, KeyHash> index;
};

DictionaryState& StateOf(const Value& d) {
    auto* st = d.type() == Type::Object ? BuiltinOf<DictionaryState>(d.object()) : nullptr;
    if (!st) Runtime::current().raise("NilObjectException", d.isNil() ? "the Dictionary is Nil" : "not a Dictionary");
    return *st;
}

std::string KeyText(const Value& key) {
    if (key.type() == Type::String) return "key \"" + std::string(key.bytes()) + "\"";
    if (key.type() == Type::Integer || key.type() == Type::Int64) return "key " + std::to_string(key.asInt64());
    return "the key";
}

}  // namespace

void Register(Runtime& rt) {
    if (rt.findClass("Dictionary")) return;
    ClassInfo* cls = NewBuiltinClass(rt.impl(), "Dictionary", "Object");
    cls->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<DictionaryState>(); };
    AddBuiltinMethod(cls, "Count() as Integer", [](const Value& self, std::vector<Value>&) { return Value::Integer(Count(self)); });
    AddBuiltinMethod(cls, "KeyCount() as Integer", [](const Value& self, std::vector<Value>&) { return Value::Integer(Count(self)); });
    AddBuiltinMethod(cls, "Clear()", [](const Value& self, std::vector<Value>&) {
        Clear(self);
        return Value();
    });
    AddBuiltinMethod(cls, "RemoveAll()", [](const Value& self, std::vector<Value>&) {
        Clear(self);
        return Value();
    });
}

bool Is(const Value& v) { return v.type() == Type::Object && BuiltinOf<DictionaryState>(v.object()) != nullptr; }

Value Get(const Value& d, const Value& key) {
    DictionaryState& st = StateOf(d);
    auto it = st.index.find(KeyOf(key));
    if (it == st.index.end()) Runtime::current().raise("KeyNotFoundException", "the Dictionary has no " + KeyText(key));
    return st.entries[it->second].second;
}

Value Lookup(const Value& d, const Value& key, const Value& fallback) {
    DictionaryState& st = StateOf(d);
    auto it = st.index.find(KeyOf(key));
    return it == st.index.end() ? fallback : st.entries[it->second].second;
}

void Set(const Value& d, const Value& key, Value v) {
    DictionaryState& st = StateOf(d);
    Key k = KeyOf(key);
    auto it = st.index.find(k);
    if (it != st.index.end()) {
        st.entries[it->second].second = std::move(v);
        return;
    }
    st.index.emplace(std::move(k), st.entries.size());
    st.entries.emplace_back(key, std::move(v));
}

bool Has(const Value& d, const Value& key) {
    DictionaryState& st = StateOf(d);
    return st.index.count(KeyOf(key)) != 0;
}

void Remove(const Value& d, const Value& key) {
    DictionaryState& st = StateOf(d);
    auto it = st.index.find(KeyOf(key));
    if (it == st.index.end()) Runtime::current().raise("KeyNotFoundException", "the Dictionary has no " + KeyText(key));
    size_t at = it->second;
    st.index.erase(it);
    st.entries.erase(st.entries.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : st.index) {
        if (i > at) --i;
    }
}

int32_t Count(const Value& d) { return static_cast<int32_t>(StateOf(d).entries.size()); }

void Clear(const Value& d) {
    DictionaryState& st = StateOf(d);
    // Values may hold the last reference to objects whose destructors look at this one.
    auto old = std::move(st.entries);
    st.entries.clear();
    st.index.clear();
}

Value KeyAt(const Value& d, int64_t index) {
    DictionaryState& st = StateOf(d);
    if (index < 0 || index >= static_cast<int64_t>(st.entries.size()))
        Runtime::current().raise("OutOfBoundsException", "index " + std::to_string(index) + " is outside 0 to " + std::to_string(static_cast<int64_t>(st.entries.size()) - 1));
    return st.entries[static_cast<size_t>(index)].first;
}

Value ValueAt(const Value& d, int64_t index) {
    DictionaryState& st = StateOf(d);
    if (index < 0 || index >= static_cast<int64_t>(st.entries.size()))
        Runtime::current().raise("OutOfBoundsException", "index " + std::to_string(index) + " is outside 0 to " + std::to_string(static_cast<int64_t>(st.entries.size()) - 1));
    return st.entries[static_cast<size_t>(index)].second;
}

std::vector<Value> Keys(const Value& d) {
    std::vector<Value> r;
    for (auto& e : StateOf(d).entries) r.push_back(e.first);
    return r;
}

std::vector<Value> Values(const Value& d) {
    std::vector<Value> r;
    for (auto& e : StateOf(d).entries) r.push_back(e.second);
    return r;
}

}  // namespace dictionary
}  // namespace rbhost
