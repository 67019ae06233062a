// HTML character references over UTF-16 text.
#pragma once
#include <cstdint>
#include <string_view>

#include "buffer.h"
#include "utf16_view.h"

namespace strcore {

// "&name;" for units the entity table names, "&#39;" for the apostrophe,
// "&#N;" for other units of 128 and above; everything else unchanged. The
// result is ASCII, so it comes as bytes (its UTF-8 form is itself).
Bytes EncodeHtml(Utf16View text);

// Named references of at most 6 characters, "&#N;" and "&#xH;" (up to 4
// hex digits), the ";" optional at the end of the text; anything else stays
// text.
Units DecodeHtml(Utf16View text);

// True when the text of that encoding can go into HTML unchanged.
bool IsHtmlReady(std::string_view bytes, uint32_t encoding);

}  // namespace strcore
