// The text media handler's calls: appending a styled text sample to text
// media through its media handler. Text drawing comes with the graphics
// stage. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

typedef uint32_t MediaHandler;   // a media's handler, from the process-wide table
typedef int32_t ComponentResult;

// Text display flags (TextDescription.displayFlags and the sample calls).
enum : int32_t {
    dfDontDisplay = 1,
    dfDontAutoScale = 2,
    dfClipToTextBox = 4,
    dfUseMovieBGColor = 8,
    dfShrinkTextBoxToFit = 16,
    dfScrollIn = 32,
    dfScrollOut = 64,
    dfHorizScroll = 128,
    dfReverseScroll = 256,
    dfContinuousScroll = 512,
    dfFlowHoriz = 1024,
    dfContinuousKaraoke = 2048,
    dfDropShadow = 4096,
    dfAntiAlias = 8192,
    dfKeyedText = 16384,
    dfInverseHilite = 32768,
    dfTextColorHilite = 65536,
};

// Justifications.
enum : int16_t {
    teCenter = 1,
    teFlushDefault = 0,
    teFlushRight = -1,
    teFlushLeft = -2,
};

/// Appends one sample of `size` bytes of `text` after the media's last
/// sample, lasting `duration` media time units. Nil colours take the
/// defaults (black text, white background, no highlight colour); a
/// highlight needs hiliteStart < hiliteEnd. `sampleTime`, when given,
/// receives the sample's media time. Results: noErr, invalidHandler for
/// an unknown handler, invalidMedia when its media is not text media,
/// invalidDuration, paramErr for text missing with a size.
ComponentResult TextMediaAddTextSample(MediaHandler mh, const char* text, uint32_t size, int16_t fontNumber,
                                       int16_t fontSize, uint8_t textFace, const RGBColor* textColor,
                                       const RGBColor* backColor, int16_t textJustification, const Rect* textBox,
                                       int32_t displayFlags, TimeValue scrollDelay, int16_t hiliteStart,
                                       int16_t hiliteEnd, const RGBColor* rgbHiliteColor, TimeValue duration,
                                       TimeValue* sampleTime);

}  // extern "C"
