// Movie properties: one table of the classes and ids a movie answers, each
// with its value type, size and how it is read and checked when set.
#include "movietoolbox/movie_properties.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/engine.h"

using namespace mtb;

namespace {

struct Property {
    QTPropertyClass propClass;
    QTPropertyID id;
    QTPropertyValueType type;
    ByteCount size;
    void (*get)(const MovieObject&, void* out);
    OSErr (*set)(MovieObject&, const void* in);  // nullptr: read only
};

template <typename T, T MoviePropertyValues::*Field>
void GetField(const MovieObject& m, void* out) {
    std::memcpy(out, &(m.properties.*Field), sizeof(T));
}

template <typename T, T MoviePropertyValues::*Field, bool (*Valid)(T)>
OSErr SetField(MovieObject& m, const void* in) {
    T value;
    std::memcpy(&value, in, sizeof(T));
    if (!Valid(value)) return paramErr;
    m.properties.*Field = value;
    return noErr;
}

// Any non-zero byte is true; it reads back as 1.
template <uint8_t MoviePropertyValues::*Field>
OSErr SetFlag(MovieObject& m, const void* in) {
    m.properties.*Field = *static_cast<const uint8_t*>(in) != 0;
    return noErr;
}

bool AnyQuality(uint32_t) { return true; }
bool ValidGain(float g) { return g >= 0.0f && std::isfinite(g); }  // NaN fails the comparison
bool ValidBalance(float b) { return b >= -1.0f && b <= 1.0f; }
bool ValidPitch(float p) { return std::isfinite(p); }
bool ValidApertureMode(OSType mode) {
    return mode == kQTApertureMode_Classic || mode == kQTApertureMode_CleanAperture ||
           mode == kQTApertureMode_ProductionAperture || mode == kQTApertureMode_EncodedPixels;
}

// A track's aperture dimensions live in its 'tapt' atom.
void GetHasApertureDimensions(const MovieObject& m, void* out) {
    const auto& tracks = m.model->tracks;
    const bool has = std::any_of(tracks.begin(), tracks.end(), [](const auto& t) {
        return std::any_of(t->extra.begin(), t->extra.end(),
                           [](const OpaqueAtom& a) { return a.type == FourCC("tapt"); });
    });
    *static_cast<uint8_t*>(out) = has;
}

using V = MoviePropertyValues;
constexpr Property kProperties[] = {
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, typeIEEE32BitFloatingPoint, 4, GetField<float, &V::gain>,
     SetField<float, &V::gain, ValidGain>},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Mute, typeBoolean, 1, GetField<uint8_t, &V::mute>,
     SetFlag<&V::mute>},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Balance, typeIEEE32BitFloatingPoint, 4,
     GetField<float, &V::balance>, SetField<float, &V::balance, ValidBalance>},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, typeBoolean, 1,
     GetField<uint8_t, &V::preservePitch>, SetFlag<&V::preservePitch>},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Pitch, typeIEEE32BitFloatingPoint, 4, GetField<float, &V::pitch>,
     SetField<float, &V::pitch, ValidPitch>},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_RenderQuality, typeUInt32, 4,
     GetField<uint32_t, &V::renderQuality>, SetField<uint32_t, &V::renderQuality, AnyQuality>},
    {kQTPropertyClass_SCAudio, kQTSCAudioPropertyID_RenderQuality, typeUInt32, 4,
     GetField<uint32_t, &V::compressionQuality>, SetField<uint32_t, &V::compressionQuality, AnyQuality>},
    {kQTPropertyClass_Visual, kQTVisualPropertyID_ApertureMode, typeType, 4, GetField<OSType, &V::apertureMode>,
     SetField<OSType, &V::apertureMode, ValidApertureMode>},
    {kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions, typeBoolean, 1,
     GetHasApertureDimensions, nullptr},
};

const Property* Find(QTPropertyClass propClass, QTPropertyID id) {
    for (const Property& p : kProperties)
        if (p.propClass == propClass && p.id == id) return &p;
    return nullptr;
}

// Looks up the movie and the property; the result of the call when either fails.
OSErr Resolve(::Movie movie, QTPropertyClass propClass, QTPropertyID id, MovieObject** m, const Property** p) {
    *m = LookupMovie(movie);
    if (!*m) return invalidMovie;
    *p = Find(propClass, id);
    return *p ? OSErr(noErr) : OSErr(kQTPropertyNotSupportedErr);
}

OSErr Finish(OSErr err) {
    SetError(err);
    return err;
}

}  // namespace

extern "C" {

OSErr QTGetMoviePropertyInfo(::Movie movie, QTPropertyClass propClass, QTPropertyID propID,
                             QTPropertyValueType* outPropType, ByteCount* outPropValueSize,
                             uint32_t* outPropertyFlags) {
    MovieObject* m = nullptr;
    const Property* p = nullptr;
    if (const OSErr err = Resolve(movie, propClass, propID, &m, &p)) return Finish(err);
    if (outPropType) *outPropType = p->type;
    if (outPropValueSize) *outPropValueSize = p->size;
    if (outPropertyFlags)
        *outPropertyFlags = kComponentPropertyFlagCanGetNow | (p->set ? uint32_t(kComponentPropertyFlagCanSetNow) : 0u);
    return Finish(noErr);
}

OSErr QTGetMovieProperty(::Movie movie, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         QTPropertyValuePtr outValueAddress, ByteCount* outPropValueSizeUsed) {
    MovieObject* m = nullptr;
    const Property* p = nullptr;
    if (const OSErr err = Resolve(movie, propClass, propID, &m, &p)) return Finish(err);
    if (!outValueAddress) return Finish(paramErr);
    if (inValueSize < p->size) return Finish(kQTPropertyBadValueSizeErr);
    p->get(*m, outValueAddress);
    if (outPropValueSizeUsed) *outPropValueSizeUsed = p->size;
    return Finish(noErr);
}

OSErr QTSetMovieProperty(::Movie movie, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         ConstQTPropertyValuePtr inValueAddress) {
    MovieObject* m = nullptr;
    const Property* p = nullptr;
    if (const OSErr err = Resolve(movie, propClass, propID, &m, &p)) return Finish(err);
    if (!p->set) return Finish(kQTPropertyReadOnlyErr);
    if (!inValueAddress) return Finish(paramErr);
    if (inValueSize != p->size) return Finish(kQTPropertyBadValueSizeErr);
    return Finish(p->set(*m, inValueAddress));
}

}  // extern "C"
