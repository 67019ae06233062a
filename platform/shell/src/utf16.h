// UTF-8 ↔ UTF-16LE for the link format's strings; bad sequences become U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace platform::shell::detail {

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace platform::shell::detail
