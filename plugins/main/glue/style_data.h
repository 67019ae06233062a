// StyleDataZPX, one run of styled text: its instance record and the setters
// the decoders share.
#pragma once
#include <cstdint>

#include "rbsdk/values.h"

namespace zpxmain {

// Fields in the order of the record; each Boolean sits in a 32-bit slot.
struct StyleData {
    bool bold;
    int32_t textOffset;
    bool italic;
    int32_t textHeight;
    bool underline;
    int32_t fontId;
    bool outline;
    HostString fontName;  // held
    bool shadow;
    int32_t textSize;
    bool condense;
    uint32_t textColor;
    bool extend;
    int32_t red;
    bool colorAvailable;
    int32_t green;
    bool fontAvailable;
    int32_t blue;
    HostString text;  // held
    int32_t textLength;
    int32_t style;
};

// The record of a StyleDataZPX object (null for nil).
StyleData* StyleDataOf(HostObject o);

// Takes `name` (already held) as the font name, giving back the old one;
// FontID becomes 0 and a name makes FontAvailable true.
void AdoptFontName(StyleData& d, HostString name);
// Takes `text` (already held) as the text, giving back the old one.
void AdoptText(StyleData& d, HostString text);

}  // namespace zpxmain
