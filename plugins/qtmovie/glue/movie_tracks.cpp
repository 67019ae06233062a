// The movie extension: counting and fetching tracks, and the text track,
// time code and metadata methods, on the engine movie of the receiving
// host movie.
#include <iterator>

#include "bridge/class_record.h"
#include "bridge/registration.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"
#include "movietoolbox/movie_properties.h"
#include "movietoolbox/tracks.h"

namespace qtmovie {
namespace {

using bridge::Fn;

int32_t TrackCount(HostMovie self) {
    const uint32_t m = MovieOf(self);
    return m ? GetMovieTrackCount(m) : -1;
}
HostObject TrackAtIndex(HostMovie self, int32_t index) {
    const uint32_t m = MovieOf(self);
    return m ? NewTrackObject(self, GetMovieIndTrack(m, index)) : nullptr;
}
HostObject TrackWithID(HostMovie self, int32_t id) {
    const uint32_t m = MovieOf(self);
    return m ? NewTrackObject(self, GetMovieTrack(m, id)) : nullptr;
}

bool RateChangesPreservePitch(HostMovie self) {
    const uint32_t m = MovieOf(self);
    uint8_t keeps = 0;
    if (!m || QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch,
                                 sizeof keeps, &keeps, nullptr) != 0)
        return false;
    return keeps != 0;
}
void SetRateChangesPreservePitch(HostMovie self, bool keeps) {
    const uint32_t m = MovieOf(self);
    const uint8_t value = keeps ? 1 : 0;
    if (m) QTSetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, sizeof value, &value);
}
double Pitch(HostMovie self) {
    const uint32_t m = MovieOf(self);
    float pitch = 0;
    if (!m || QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Pitch, sizeof pitch, &pitch, nullptr) != 0)
        return 0.0;
    return pitch;
}
void SetPitch(HostMovie self, double pitch) {
    const uint32_t m = MovieOf(self);
    const float value = float(pitch);
    if (m) QTSetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Pitch, sizeof value, &value);
}

MethodDefinition gMethods[] = {
    {Fn(&TrackCount), nullptr, "TrackCountZPX as integer", 0},
    {Fn(&TrackAtIndex), nullptr, "GetTrackIndexZPX(index as integer) as QTTrackZPX", 0},
    {Fn(&TrackWithID), nullptr, "GetTrackIDZPX(id as integer) as QTTrackZPX", 0},
    {Fn(&RateChangesPreservePitch), Fn(&SetRateChangesPreservePitch), "RateChangesPreservePitchZPX as Boolean", 0},
    {Fn(&Pitch), Fn(&SetPitch), "PitchZPX as double", 0},
    {Fn(&GenerateMovieAperture), nullptr, "GenerateMovieApertureModeDimensionsZPX as integer", 0},
    {Fn(&RemoveMovieAperture), nullptr, "RemoveMovieApertureModeDimensionsZPX as integer", 0},
    {Fn(&SetMovieApertureMode), nullptr, "SetMovieApertureModeZPX(theApertureMode as string) as integer", 0},
    {Fn(&AddTextTrack), nullptr, "AddTextTrackZPX(chapters() as QTChapterDataZPX, type as string, isChapterTrack as boolean) as QTChapterTrackZPX", 0},
    {Fn(&RemoveTextTrack), nullptr, "RemoveTextTrackZPX(index as integer) as integer", 0},
    {Fn(&MovieChapterTrackObject), nullptr, "ChapterTrackZPX as QTChapterTrackZPX", 0},
    {Fn(&HasMovieChapterTrack), nullptr, "HasQTChapterTrackZPX as Boolean", 0},
    {Fn(&AddTimeCodeToMovie), nullptr, "AddTimeCodeToMovieZPX(parameters as QTTimeCodeCreationParametersZPX) as integer", 0},
    {Fn(&DeleteTimeCodeTracks), nullptr, "DeleteTimeCodeTracksZPX", 0},
    {Fn(&HasTimeCodeTrack), nullptr, "HasTimeCodeTrackZPX as boolean", 0},
    {Fn(&CurrentTimeCodeString), nullptr, "CurrentTimeCodeStringZPX as string", 0},
    {Fn(&TimeCodeDisplayed), Fn(&SetTimeCodeDisplayed), "TimeCodeDisplayedZPX as boolean", 0},
    {Fn(&MovieMetaData), nullptr, "MetaDataZPX as QTMetaDataZPX", 0},
};

ClassExtensionDefinition gExtension = bridge::MakeClassDefinition({
    .name = "movie",
    .methods = gMethods,
});

}  // namespace

void RegisterMovieExtension() { bridge::RegisterClassExtensionRecord(&gExtension); }

}  // namespace qtmovie
