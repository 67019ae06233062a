// Track properties by class and id: the audio channel layout of a sound
// track ('audi' 'tlay'). The value travels in the caller's native layout
// (an AudioChannelLayout: tag, bitmap, count, then count 20-byte channel
// descriptions) and is kept as the 'chan' extension of the track's sound
// descriptions, so that saved files hold it. Main thread only.
#pragma once
#include "movietoolbox/movie_properties.h"

extern "C" {

enum : uint32_t {
    kQTAudioPropertyID_ChannelLayout = 0x746C6179,  // 'tlay'
};

struct AudioChannelDescription {
    uint32_t mChannelLabel;
    uint32_t mChannelFlags;
    float mCoordinates[3];
};
struct AudioChannelLayout {
    uint32_t mChannelLayoutTag;
    uint32_t mChannelBitmap;
    uint32_t mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[1];  // as many as the count says
};

/// invalidTrack for a nil or stale track; kQTPropertyNotSupportedErr for
/// another class or id, or a track without sound descriptions;
/// kQTPropertyBadValueSizeErr unless the size is 12 + 20 × the count;
/// paramErr for a nil value.
OSErr QTSetTrackProperty(Track track, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         ConstQTPropertyValuePtr inValueAddress);
/// The layout set or read from the file; kQTPropertyBadValueSizeErr when the
/// buffer is smaller than it (`outPropValueSizeUsed`, if given, says its
/// size); kQTPropertyNotSupportedErr when the track has none.
OSErr QTGetTrackProperty(Track track, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         QTPropertyValuePtr outValueAddress, ByteCount* outPropValueSizeUsed);

}  // extern "C"
