// The seven style bits of a text face byte, as both style records and text
// sample descriptions carry them.
#pragma once
#include <cstdint>

namespace bridge {

// Sets a record's bold … extend Booleans from `face`: bit 0 bold, then
// italic, underline, outline, shadow, condense and extend.
template <typename Record>
void SetFaceFlags(Record& r, uint32_t face) {
    r.bold = face & 0x01;
    r.italic = face & 0x02;
    r.underline = face & 0x04;
    r.outline = face & 0x08;
    r.shadow = face & 0x10;
    r.condense = face & 0x20;
    r.extend = face & 0x40;
}

}  // namespace bridge
