// Direct UTF-8 <-> UTF-16LE conversion, the host's commonest pair. Same
// strictness as iconv: malformed input or a lone surrogate fails.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rbhost {

// Worst case sizes of the output, in bytes.
inline size_t Utf16BytesForUtf8(size_t n) { return n * 2; }
inline size_t Utf8BytesForUtf16(size_t n) { return n / 2 * 3; }

// Write into out (room for the worst case); return the bytes written, or -1.
ptrdiff_t Utf8ToUtf16LE(std::string_view in, uint8_t* out);
ptrdiff_t Utf16LEToUtf8(std::string_view in, uint8_t* out);

}  // namespace rbhost
