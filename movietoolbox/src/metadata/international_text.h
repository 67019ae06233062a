// International text user data items ('©nam', '©cmt' ...): one item holds
// entries of (16-bit length, 16-bit language code, text), one per language.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mtb {

struct TextEntry {
    uint16_t language = 0;
    std::string text;
    bool operator==(const TextEntry&) const = default;
};

/// The entries of an item's bytes; a trailing entry cut short is dropped.
std::vector<TextEntry> ParseTextEntries(const std::vector<uint8_t>& item);
std::vector<uint8_t> BuildTextEntries(const std::vector<TextEntry>& entries);

/// The text of `language` in `entries`, if there is one.
std::optional<std::string> TextOf(const std::vector<TextEntry>& entries, uint16_t language);

}  // namespace mtb
