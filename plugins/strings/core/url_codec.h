// URL percent-coding of bytes.
#pragma once
#include <string_view>

#include "buffer.h"

namespace strcore {

// Bit 0 of the URL options: form encoding (space as "+", "+" as "%2B").
constexpr int kUrlFormEncoding = 1;

Bytes EncodeUrl(std::string_view bytes, int options);
// "%" takes the next two bytes as hex digits, non-digits and missing digits
// counting as 0; "+" is a space in form encoding.
Bytes DecodeUrl(std::string_view bytes, int options);

}  // namespace strcore
