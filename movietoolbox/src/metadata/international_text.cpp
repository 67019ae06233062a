// International text user data items.
#include "metadata/international_text.h"

#include <algorithm>

#include "io/byte_reader.h"

namespace mtb {

std::vector<TextEntry> ParseTextEntries(const std::vector<uint8_t>& item) {
    std::vector<TextEntry> entries;
    ByteReader r(item.data(), item.size());
    while (r.remaining() >= 4) {
        const uint16_t length = r.U16();
        TextEntry e;
        e.language = r.U16();
        if (!r.Has(length)) break;
        e.text.assign(reinterpret_cast<const char*>(r.cursor()), length);
        r.Skip(length);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<uint8_t> BuildTextEntries(const std::vector<TextEntry>& entries) {
    std::vector<uint8_t> out;
    for (const auto& e : entries) {
        const size_t n = std::min<size_t>(e.text.size(), 0xffff);
        out.insert(out.end(), {uint8_t(n >> 8), uint8_t(n), uint8_t(e.language >> 8), uint8_t(e.language)});
        out.insert(out.end(), e.text.begin(), e.text.begin() + long(n));
    }
    return out;
}

std::optional<std::string> TextOf(const std::vector<TextEntry>& entries, uint16_t language) {
    for (const auto& e : entries)
        if (e.language == language) return e.text;
    return std::nullopt;
}

}  // namespace mtb
