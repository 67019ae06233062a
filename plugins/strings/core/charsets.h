// ISO 8859-1 and Windows-1252 bytes to and from UTF-16 text.
#pragma once
#include <string_view>

#include "buffer.h"
#include "utf16_view.h"

namespace strcore {

enum class Charset { Latin1, Windows1252 };

// The unit each byte stands for; the five bytes Windows-1252 leaves
// undefined stand for U+0000.
char16_t CharsetUnit(Charset set, unsigned char byte);

// The smallest byte standing for each unit; units without one are left out.
Bytes EncodeCharset(Charset set, Utf16View text);
Units DecodeCharset(Charset set, std::string_view bytes);

}  // namespace strcore
