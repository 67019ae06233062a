// UTF-8 and byte-string helpers for the string built-ins.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rblang {

// Byte offsets where each UTF-8 character starts (malformed bytes count as one character each).
std::vector<size_t> CharStarts(std::string_view s);
size_t CharCount(std::string_view s);
std::string EncodeUtf8(uint32_t cp);
uint32_t FirstCodePoint(std::string_view s);  // 0 for ""
std::string FoldCase(std::string_view s);      // ASCII letters to lower case
std::string ChangeCase(std::string_view s, bool upper);  // ASCII and Latin-1 letters
// Case-insensitive (ASCII) search; npos when absent.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from);

}  // namespace rblang
