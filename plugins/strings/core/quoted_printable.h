// Quoted-printable content transfer encoding.
#pragma once
#include <cstdint>
#include <string_view>

#include "buffer.h"

namespace strcore {

constexpr int32_t kDefaultQpLineLength = 72;

// Lines are broken with "=" CR LF before a character that would bring the
// line to lineLength - 1 characters; line breaks of the text become CR LF.
Bytes EncodeQuotedPrintable(std::string_view bytes, int32_t lineLength);

// Every line break becomes LF; soft breaks and "=" + blank up to the end of
// the line vanish; "=XY" with two hex digits becomes the byte, else nothing.
Bytes DecodeQuotedPrintable(std::string_view bytes);

}  // namespace strcore
