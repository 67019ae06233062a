// The time code media handler: time codes at a media time and now, frame
// numbers both ways, the string form, display flags and text options, and
// the description's source reference. Definitions and records are those of
// the engine's time code arithmetic. A handler that is not a time code
// media's gives invalidHandler. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/time_code_math.h"
#include "movietoolbox/media.h"

extern "C" {

typedef mtb::TimeCodeDef TimeCodeDef;
typedef mtb::TimeCodeRecord TimeCodeRecord;

enum : int32_t {
    tcdShowTimeCode = 1,  // time code flags
};

#pragma pack(push, 2)
// The 'tmcd' description in a handle: 38 bytes, of which srcRef begins the
// source reference (user data items as in the file; a zero word: none).
struct TimeCodeDescription {
    int32_t descSize;
    OSType dataFormat;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
    int32_t flags;
    int32_t tcFlags;         // the definition, field by field
    TimeScale fTimeScale;
    TimeValue frameDuration;
    uint8_t numFrames;
    uint8_t padding;
    int32_t srcRef[1];
};
#pragma pack(pop)

struct TCTextOptions {
    int16_t txFont;
    int16_t txFace;
    int16_t txSize;
    int16_t pad;
    RGBColor foreColor;
    RGBColor backColor;
};

// frameNum, definition, record and source reference (a new user data the
// caller disposes) may each be nil.
ComponentResult TCGetTimeCodeAtTime(MediaHandler mh, TimeValue mediaTime, int32_t* frameNum, TimeCodeDef* tcdef,
                                    TimeCodeRecord* tcdata, UserData* srefH);
// The time code at the movie's current time.
ComponentResult TCGetCurrentTimeCode(MediaHandler mh, int32_t* frameNum, TimeCodeDef* tcdef, TimeCodeRecord* tcrec,
                                     UserData* srefH);
ComponentResult TCFrameNumberToTimeCode(MediaHandler mh, int32_t frameNumber, const TimeCodeDef* tcdef,
                                        TimeCodeRecord* tcrec);
ComponentResult TCTimeCodeToFrameNumber(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                        int32_t* frameNumber);
// A length byte, then the text (at most 255 bytes: tcStr holds 256).
ComponentResult TCTimeCodeToString(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                   uint8_t* tcStr);
ComponentResult TCGetTimeCodeFlags(MediaHandler mh, int32_t* flags);
ComponentResult TCSetTimeCodeFlags(MediaHandler mh, int32_t flags, int32_t flagsMask);
ComponentResult TCGetDisplayOptions(MediaHandler mh, TCTextOptions* textOptions);
ComponentResult TCSetDisplayOptions(MediaHandler mh, const TCTextOptions* textOptions);
// The source reference of a time code description handle: a new user data
// (the caller disposes it) or, when setting, copied into the description.
ComponentResult TCGetSourceRef(MediaHandler mh, Handle tcdH, UserData* srefH);
ComponentResult TCSetSourceRef(MediaHandler mh, Handle tcdH, UserData srefH);

// Free-standing user data (source references).
OSErr NewUserData(UserData* theUserData);
OSErr DisposeUserData(UserData theUserData);
// The bytes of an item into `data`, which is resized to them.
OSErr GetUserData(UserData theUserData, Handle data, OSType udType, int32_t index);

}  // extern "C"
