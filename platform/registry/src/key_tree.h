// The immutable tree behind the registry view and the value encodings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct NamedValue {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> bytes;
};

struct KeyNode {
    std::string name;
    std::vector<KeyNode> subkeys;  // in enumeration order
    std::vector<NamedValue> values;

    // Case-insensitive; null when absent.
    const KeyNode* subkey(std::string_view subName) const;
    const NamedValue* value(std::string_view valueName) const;

    // Finds or adds the subkey, for building.
    KeyNode& child(std::string_view subName);
    void setValue(std::string_view valueName, uint32_t type, std::vector<uint8_t> bytes);
};

// Follows a backslash-separated path; "" is `from` itself. Null when any part
// is missing or empty.
const KeyNode* FindPath(const KeyNode& from, std::string_view path);

// Encodings as an ANSI reader of the Windows registry receives them.
std::vector<uint8_t> EncodeString(std::string_view text);                    // REG_SZ
std::vector<uint8_t> EncodeMultiString(const std::vector<std::string>& list);  // REG_MULTI_SZ
std::vector<uint8_t> EncodeDword(uint32_t value);                            // REG_DWORD

}  // namespace platform::registry
