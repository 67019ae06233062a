// Media of a track: lookups both ways, time scale, duration and samples,
// sample descriptions in handles, data references, media edits and the
// media handler with its sound and graphics state. Sample descriptions in
// handles are the structures below in native byte order (what a caller
// dereferences); the bytes after a kind's fixed fields are kept as in the
// file. A nil, stale or wrong-kind media gives invalidMedia, a handler
// invalidHandler. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/memory.h"
#include "movietoolbox/tracks.h"

extern "C" {

typedef uint32_t MediaHandler;  // a component instance
typedef int32_t ComponentResult;

#pragma pack(push, 2)
// The header every description starts with (16 bytes; less is refused).
struct SampleDescriptionHeader {
    int32_t descSize;
    OSType dataFormat;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
};
struct ImageDescription {  // 86 bytes
    int32_t idSize;
    OSType cType;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
    int16_t version;
    int16_t revisionLevel;
    OSType vendor;
    uint32_t temporalQuality;
    uint32_t spatialQuality;
    int16_t width;
    int16_t height;
    Fixed hRes;
    Fixed vRes;
    int32_t dataSize;
    int16_t frameCount;
    uint8_t name[32];  // length byte, then the text
    int16_t depth;
    int16_t clutID;
};
struct SoundDescription {  // 36 bytes (version 0 fields)
    int32_t descSize;
    OSType dataFormat;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
    int16_t version;
    int16_t revlevel;
    OSType vendor;
    int16_t numChannels;
    int16_t sampleSize;
    int16_t compressionID;
    int16_t packetSize;
    uint32_t sampleRate;  // unsigned 16.16
};
struct ScrpSTElement {
    int32_t scrpStartChar;
    int16_t scrpHeight;
    int16_t scrpAscent;
    int16_t scrpFont;
    uint8_t scrpFace;
    uint8_t scrpFaceFiller;
    int16_t scrpSize;
    RGBColor scrpColor;
};
struct TextDescription {  // 58 bytes, then the default font name (length byte, text)
    int32_t descSize;
    OSType dataFormat;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
    int32_t displayFlags;
    int32_t textJustification;
    RGBColor bgColor;
    Rect defaultTextBox;
    ScrpSTElement defaultStyle;
    uint8_t defaultFontName[1];
};
#pragma pack(pop)

// Media of tracks
Media GetTrackMedia(Track track);
Track GetMediaTrack(Media media);
Media NewTrackMedia(Track track, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType);
TimeScale GetMediaTimeScale(Media media);
TimeValue GetMediaDuration(Media media);
int32_t GetMediaSampleCount(Media media);
int16_t GetMediaLanguage(Media media);
MediaHandler GetMediaHandler(Media media);
// The media type, the handler's manufacturer and its name (a length byte,
// then the text; at most 256 bytes). Any of the three may be nil.
void GetMediaHandlerDescription(Media media, OSType* mediaType, uint8_t* creatorName, OSType* creatorManufacturer);

// Sample descriptions (index from 1). The handle is resized to the
// description; invalidSampleDescIndex for an index out of range.
int32_t GetMediaSampleDescriptionCount(Media media);
void GetMediaSampleDescription(Media media, int32_t index, Handle descH);

// Data references (index from 1). GetMediaDataRef hands out a new handle
// with the reference's bytes, which the caller disposes.
OSErr GetMediaDataRefCount(Media media, int16_t* count);
OSErr GetMediaDataRef(Media media, int16_t index, Handle* dataRef, OSType* dataRefType, int32_t* dataRefAttributes);

// Adding samples: between BeginMediaEdits and EndMediaEdits, data kept in
// memory until the movie is flattened. The description handle is one of
// the structures above (its dataFormat decides the kind).
OSErr BeginMediaEdits(Media media);
OSErr EndMediaEdits(Media media);
OSErr AddMediaSample(Media media, Handle dataIn, int32_t inOffset, uint32_t size, TimeValue durationPerSample,
                     Handle sampleDescriptionH, int32_t numberOfSamples, int16_t sampleFlags, TimeValue* sampleTime);
// The sample covering media time `time`: its bytes into `dataOut` (resized),
// its size, start, duration and description (resized) where asked.
OSErr GetMediaSample(Media media, Handle dataOut, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescriptionH,
                     int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                     int16_t* sampleFlags);

// Sound media handler state (kept per media; nothing is played).
ComponentResult MediaGetSoundBalance(MediaHandler mh, int16_t* balance);
ComponentResult MediaSetSoundBalance(MediaHandler mh, int16_t balance);
ComponentResult MediaGetSoundBassAndTreble(MediaHandler mh, int16_t* bass, int16_t* treble);
ComponentResult MediaSetSoundBassAndTreble(MediaHandler mh, int16_t bass, int16_t treble);
ComponentResult MediaGetSoundOutputComponent(MediaHandler mh, uint32_t* outputComponent);
ComponentResult MediaSetSoundOutputComponent(MediaHandler mh, uint32_t outputComponent);
ComponentResult MediaGetEffectiveVolume(MediaHandler mh, int16_t* volume);
ComponentResult MediaGetEffectiveBalance(MediaHandler mh, int16_t* balance);
ComponentResult MediaGetSoundLevelMeteringEnabled(MediaHandler mh, Boolean* enabled);
ComponentResult MediaSetSoundLevelMeteringEnabled(MediaHandler mh, Boolean enabled);
struct LevelMeterInfo {
    int16_t numChannels;
    uint8_t leftMeter;
    uint8_t rightMeter;
};
ComponentResult MediaGetSoundLevelMeterInfo(MediaHandler mh, LevelMeterInfo* info);
struct MediaEQSpectrumBands {
    uint32_t count;
    Fixed* frequency;
};
ComponentResult MediaSetSoundEqualizerBands(MediaHandler mh, const MediaEQSpectrumBands* bands);
/// The bands set: `count` becomes their number; when `frequency` is not nil,
/// up to the incoming count of frequencies are copied there.
ComponentResult MediaGetSoundEqualizerBands(MediaHandler mh, MediaEQSpectrumBands* bands);
/// One level byte per band into `bandLevels` (as many as
/// MediaGetSoundEqualizerBands counts).
ComponentResult MediaGetSoundEqualizerBandLevels(MediaHandler mh, uint8_t* bandLevels);

}  // extern "C"
