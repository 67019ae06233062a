// The methods of QTTrackZPX that other files of the plug-in define, for
// its record: sample descriptions and time codes.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"

namespace qtmovie {

int32_t MediaSampleDescriptionCount(HostObject self);
HostObject MediaSampleDescription(HostObject self, int32_t index);
HostObject MediaVideoSampleDescription(HostObject self, int32_t index);
HostObject MediaSoundSampleDescription(HostObject self, int32_t index);
HostObject MediaTextSampleDescription(HostObject self, int32_t index);
HostObject MediaThreeDeeSampleDescription(HostObject self, int32_t index);
HostObject MediaFlashSampleDescription(HostObject self, int32_t index);
HostObject MediaSpriteSampleDescription(HostObject self, int32_t index);
HostObject MediaMusicSampleDescription(HostObject self, int32_t index);

HostObject TimeCodeAtTime(HostObject self, int32_t mediaTime);
HostObject CurrentTimeCode(HostObject self);
void FrameNumberToTimeCode(HostObject self, HostObject timeCode);
void TimeCodeToFrameNumber(HostObject self, HostObject timeCode);
HostString TimeCodeToString(HostObject self, HostObject timeCode);

// The movie extension's time code methods.
int32_t AddTimeCodeToMovie(HostMovie self, HostObject parameters);
void DeleteTimeCodeTracks(HostMovie self);
bool HasTimeCodeTrack(HostMovie self);
HostString CurrentTimeCodeString(HostMovie self);
bool TimeCodeDisplayed(HostMovie self);
void SetTimeCodeDisplayed(HostMovie self, bool value);

}  // namespace qtmovie
