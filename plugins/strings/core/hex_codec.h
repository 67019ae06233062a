// Plain hexadecimal text of bytes, and a formatted hexadecimal dump.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "buffer.h"

namespace strcore {

// Two uppercase digits per byte, high half first.
Bytes EncodeHex(std::string_view bytes);
void EncodeHexInto(const unsigned char* in, size_t n, char* out);

// One byte per pair of characters; a non-digit counts as 0 and an odd last
// character is ignored.
Bytes DecodeHex(std::string_view text);
void DecodeHexInto(const unsigned char* in, size_t pairs, char* out);

struct HexDumpLayout {
    int32_t hexlen = 0;          // characters per group
    int32_t linelen = 0;         // groups per line
    std::string_view linestart;  // before each line
    std::string_view lineend;    // after each line
    std::string_view spacer;     // between groups
    std::string_view filler;     // completes the last line; "" means "0"
};

// The dump of the bytes as lines of groups, cut at its first zero byte.
// nullopt for groups or lines of no characters, or a dump that would not
// fit a host string (2^31 - 1 bytes).
std::optional<Bytes> HexDump(std::string_view bytes, const HexDumpLayout& layout);

}  // namespace strcore
