// The methods of QTTrackZPX that other files of the plug-in define, for
// its record and the movie extension's: sample descriptions, text and
// chapter tracks, time codes and metadata.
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

void SetTextTrackAsChapterTrack(HostObject self, HostString type, bool isChapterTrack);
bool HasChapterTrack(HostObject self);
bool IsChapterTrack(HostObject self);
HostObject ChapterTrack(HostObject self);

HostObject TimeCodeAtTime(HostObject self, int32_t mediaTime);
HostObject CurrentTimeCode(HostObject self);
void FrameNumberToTimeCode(HostObject self, HostObject timeCode);
void TimeCodeToFrameNumber(HostObject self, HostObject timeCode);
HostString TimeCodeToString(HostObject self, HostObject timeCode);

HostObject TrackMetaData(HostObject self);

// The movie extension's text track methods.
HostObject AddTextTrack(HostMovie self, HostArray chapters, HostString type, bool isChapterTrack);
int32_t RemoveTextTrack(HostMovie self, int32_t index);
HostObject MovieChapterTrackObject(HostMovie self);
bool HasMovieChapterTrack(HostMovie self);

// The movie extension's time code methods.
int32_t AddTimeCodeToMovie(HostMovie self, HostObject parameters);
void DeleteTimeCodeTracks(HostMovie self);
bool HasTimeCodeTrack(HostMovie self);
HostString CurrentTimeCodeString(HostMovie self);
bool TimeCodeDisplayed(HostMovie self);
void SetTimeCodeDisplayed(HostMovie self, bool value);

HostObject MovieMetaData(HostMovie self);

// Clip masks, graphics modes and aperture dimensions (track_pictures.cpp).
HostPicture TrackClipMask(HostObject self);
void SetTrackClipMask(HostObject self, HostPicture pic);
void SetGraphicsMode(HostObject self, int32_t mode, uint32_t color);
void GetGraphicsMode(HostObject self, int32_t* mode, uint32_t* color);
int32_t GenerateTrackAperture(HostObject self);
int32_t RemoveTrackAperture(HostObject self);
int32_t TrackApertureFromDescription(HostObject self);
int32_t GenerateMovieAperture(HostMovie self);
int32_t RemoveMovieAperture(HostMovie self);
int32_t SetMovieApertureMode(HostMovie self, HostString name);

}  // namespace qtmovie
