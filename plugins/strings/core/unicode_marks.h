// Unicode byte-order marks.
#pragma once
#include <cstdint>
#include <string_view>

namespace strcore {

// Kinds of mark: 0 none, 1 UTF-8, 3 UTF-16 BE, 4 UTF-16 LE, 6 UTF-32 BE,
// 7 UTF-32 LE.
enum MarkKind : int32_t {
    kNoMark = 0,
    kMarkUtf8 = 1,
    kMarkUtf16BE = 3,
    kMarkUtf16LE = 4,
    kMarkUtf32BE = 6,
    kMarkUtf32LE = 7,
};

// The kind of the mark the bytes start with; the four-byte marks are tried
// first, so FF FE 00 00 is UTF-32 LE.
int32_t DetectMark(std::string_view bytes);

// The bytes of a mark; kind 2 reads as 4 and 5 as 7; "" for other kinds.
std::string_view MarkBytes(int32_t kind);

}  // namespace strcore
