// QTChapterDataZPX's instance data: one text sample and its style, as the
// text track methods read it.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"

namespace qtmovie {

struct ChapterData {
    HostString text;
    bool bold;
    int32_t duration;  // movie time units
    bool italic;
    int32_t fontNumber;
    bool underline;
    int32_t fontSize;
    bool outline;
    uint32_t textColor;
    bool shadow;
    uint32_t backColor;
    bool condense;
    int32_t justification;
    bool extend;
    int32_t displayFlags;
    bool useBackColor;
    int32_t scrollDelay;
    bool useTextColor;
    int32_t highlightStart;
    bool useHighlightColor;
    uint32_t highlightColor;
    int32_t highlightEnd;
};

/// The data of a QTChapterDataZPX object; null for nil.
ChapterData* ChapterDataOf(HostObject o);
/// The face byte of the entry's style flags.
uint8_t FaceOf(const ChapterData& c);

void RegisterChapterDataClass();

}  // namespace qtmovie
