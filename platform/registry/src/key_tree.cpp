#include "key_tree.h"

#include <algorithm>
#include <cctype>

namespace platform::registry {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

const KeyNode* KeyNode::subkey(std::string_view subName) const {
    for (const auto& k : subkeys)
        if (SameName(k.name, subName)) return &k;
    return nullptr;
}

const NamedValue* KeyNode::value(std::string_view valueName) const {
    for (const auto& v : values)
        if (SameName(v.name, valueName)) return &v;
    return nullptr;
}

KeyNode& KeyNode::child(std::string_view subName) {
    for (auto& k : subkeys)
        if (SameName(k.name, subName)) return k;
    subkeys.push_back(KeyNode{std::string(subName), {}, {}});
    return subkeys.back();
}

void KeyNode::setValue(std::string_view valueName, uint32_t type, std::vector<uint8_t> bytes) {
    for (auto& v : values)
        if (SameName(v.name, valueName)) {
            v.type = type;
            v.bytes = std::move(bytes);
            return;
        }
    values.push_back(NamedValue{std::string(valueName), type, std::move(bytes)});
}

const KeyNode* FindPath(const KeyNode& from, std::string_view path) {
    const KeyNode* node = &from;
    if (path.empty()) return node;
    for (;;) {
        const size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (part.empty()) return nullptr;
        node = node->subkey(part);
        if (!node || cut == std::string_view::npos) return node;
        path.remove_prefix(cut + 1);
    }
}

std::vector<uint8_t> EncodeString(std::string_view text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// An empty list has no bytes at all, so every reader sees it as empty.
std::vector<uint8_t> EncodeMultiString(const std::vector<std::string>& list) {
    std::vector<uint8_t> bytes;
    if (list.empty()) return bytes;
    for (const auto& s : list) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> EncodeDword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

}  // namespace platform::registry
