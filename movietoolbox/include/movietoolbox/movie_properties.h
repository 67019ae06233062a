// Movie properties by class and id: the movie-wide audio settings (gain,
// mute, balance, pitch, pitch kept across rate changes, render quality) and
// the aperture mode. Values travel in the caller's native layout: Boolean 1
// byte, Float32 4 bytes, quality and OSType 4 bytes. None of them is kept in
// the file; they last as long as the movie. Main thread only.
#pragma once
#include "movietoolbox/movies.h"

extern "C" {

typedef OSType QTPropertyClass;
typedef OSType QTPropertyID;
typedef OSType QTPropertyValueType;
typedef uint32_t ByteCount;  // 32-bit, as the toolbox's unsigned long on Windows
typedef void* QTPropertyValuePtr;
typedef const void* ConstQTPropertyValuePtr;

enum : uint32_t {
    // classes
    kQTPropertyClass_Audio = 0x61756469,    // 'audi'
    kQTPropertyClass_Visual = 0x76697375,   // 'visu'
    kQTPropertyClass_SCAudio = 0x73636461,  // 'scda': audio compression settings
    // 'audi'
    kQTAudioPropertyID_Gain = 0x6761696E,                      // 'gain' Float32 >= 0, 1.0 unchanged
    kQTAudioPropertyID_Mute = 0x6D757465,                      // 'mute' Boolean
    kQTAudioPropertyID_Balance = 0x62616C61,                   // 'bala' Float32 -1 (left) .. 1 (right)
    kQTAudioPropertyID_RateChangesPreservePitch = 0x61756370,  // 'aucp' Boolean
    kQTAudioPropertyID_Pitch = 0x70697463,                     // 'pitc' Float32 cents
    kQTAudioPropertyID_RenderQuality = 0x7175616C,             // 'qual' UInt32
    // 'scda'
    kQTSCAudioPropertyID_RenderQuality = 0x716C7479,  // 'qlty' UInt32
    // 'visu'
    kQTVisualPropertyID_ApertureMode = 0x61706D64,               // 'apmd' OSType
    kQTVisualPropertyID_HasApertureModeDimensions = 0x68616D64,  // 'hamd' Boolean, read only
    // aperture modes
    kQTApertureMode_Classic = 0x636C6173,             // 'clas'
    kQTApertureMode_CleanAperture = 0x636C6561,       // 'clea'
    kQTApertureMode_ProductionAperture = 0x70726F64,  // 'prod'
    kQTApertureMode_EncodedPixels = 0x656E636F,       // 'enco'
    // render qualities
    kQTAudioRenderQuality_Max = 0x7F,
    kQTAudioRenderQuality_High = 0x60,
    kQTAudioRenderQuality_Medium = 0x40,
    kQTAudioRenderQuality_Low = 0x20,
    kQTAudioRenderQuality_Min = 0,
    // value types that QTGetMoviePropertyInfo reports
    typeBoolean = 0x626F6F6C,                 // 'bool'
    typeIEEE32BitFloatingPoint = 0x73696E67,  // 'sing'
    typeUInt32 = 0x6D61676E,                  // 'magn'
    typeType = 0x74797065,                    // 'type': an OSType
    // property flags
    kComponentPropertyFlagCanSetLater = 1,
    kComponentPropertyFlagCanSetNow = 2,
    kComponentPropertyFlagCanGetLater = 4,
    kComponentPropertyFlagCanGetNow = 8,
};

enum : OSErr {
    kQTPropertyBadValueSizeErr = -2184,
    kQTPropertyReadOnlyErr = -2191,
    kQTPropertyNotSupportedErr = -2195,
};

/// The value's type, size and what can be done with it (any output may be
/// nil). kQTPropertyNotSupportedErr for a class or id the movie does not have.
OSErr QTGetMoviePropertyInfo(Movie movie, QTPropertyClass propClass, QTPropertyID propID,
                             QTPropertyValueType* outPropType, ByteCount* outPropValueSize,
                             uint32_t* outPropertyFlags);
/// Copies the value into the buffer: kQTPropertyBadValueSizeErr when it is
/// smaller than the value (a larger one is fine; `outPropValueSizeUsed`, if
/// given, says how much was written); paramErr for a nil buffer.
OSErr QTGetMovieProperty(Movie movie, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         QTPropertyValuePtr outValueAddress, ByteCount* outPropValueSizeUsed);
/// The size must be the value's exactly (kQTPropertyBadValueSizeErr);
/// paramErr for a nil value or one out of range (a gain below 0 or not a
/// number, a balance outside -1..1, an unknown aperture mode);
/// kQTPropertyReadOnlyErr for a property that is only read.
OSErr QTSetMovieProperty(Movie movie, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         ConstQTPropertyValuePtr inValueAddress);

}  // extern "C"
