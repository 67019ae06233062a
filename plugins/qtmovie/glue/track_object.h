// QTTrackZPX's instance data and what every track method shares: making a
// track object for an engine track, and reaching its track, media and
// media handler.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"

namespace qtmovie {

struct TrackData {
    HostMovie movie;    // held while the object lives
    int32_t lastError;  // -1: the last method found no track or handler
    uint32_t track;     // the engine track; 0 for none
};

extern ClassDefinition gTrackClass;

TrackData* TrackOf(HostObject self);
/// A new QTTrackZPX (or subclass `className`) on `track` of `movie`; nil
/// for a nil track.
HostObject NewTrackObject(HostMovie movie, uint32_t track, const char* className = "QTTrackZPX");
/// The engine movie of a host movie, 0 without one.
uint32_t MovieOf(HostMovie movie);
/// The track's media and its handler; 0 when there is none.
uint32_t MediaOf(const TrackData& d);
uint32_t HandlerOf(const TrackData& d);
/// The media's type, 0 without media.
uint32_t MediaTypeOf(const TrackData& d);

void RegisterTrackClass();
void RegisterChapterTrackClass();
void RegisterSampleDescriptionClasses();
void RegisterTimeCodeParametersClass();
void RegisterTimeCodeClass();
void RegisterMetaDataClasses();
void RegisterMovieExtension();

}  // namespace qtmovie
