// QTSampleDescriptionZPX and its seven subclasses: snapshots of a media's
// sample descriptions. The base class holds every subclass's fields; each
// property has its own accessor on its own field, so assigning one changes
// only that field of the object.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "bridge/text_face.h"
#include "core/sample_description_fields.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"
#include "movietoolbox/media.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;

struct DescriptionData {
    HostString codecType;
    bool italic;
    HostString decompressorType;
    bool outline;
    HostString codecVendor;
    bool bold;
    HostString defaultFontName;
    bool underline;
    HostString codecName;
    bool condense;
    HostString rendererType;
    bool extend;
    int32_t channelCount;
    bool shadow;
    int32_t sampleSize;
    double sampleRate;
    int32_t displayFlags, textJustification;
    uint32_t backgroundColor;
    int32_t left, top, textHeight, textAscent, textFontID, textSize;
    uint32_t textColor;
    int32_t textFace, temporalQuality, spatialQuality, width, height;
    double horizontalResolution, verticalResolution;
    int32_t size, frameCount, depth;
};

extern ClassDefinition gBaseClass;

DescriptionData* DataOf(HostObject o) { return bridge::InstanceData<DescriptionData>(gBaseClass, o); }

template <typename T>
T* FieldOf(HostObject o, intptr_t param) {
    DescriptionData* d = DataOf(o);
    return d ? reinterpret_cast<T*>(reinterpret_cast<char*>(d) + param) : nullptr;
}

template <typename T>
T Get(HostObject o, intptr_t param) {
    const T* f = FieldOf<T>(o, param);
    return f ? *f : T{};
}
template <typename T>
void Set(HostObject o, intptr_t param, T value) {
    if (T* f = FieldOf<T>(o, param)) *f = value;
}
// The caller owns what a getter returns, so the field's string gets a
// reference of its own.
HostString GetString(HostObject o, intptr_t param) {
    HostString s = Get<HostString>(o, param);
    if (s) bridge::REALLockString(s);
    return s;
}
void SetString(HostObject o, intptr_t param, HostString value) {
    HostString* f = FieldOf<HostString>(o, param);
    if (!f) return;
    if (value) bridge::REALLockString(value);
    if (*f) bridge::REALUnlockString(*f);
    *f = value;
}
// Stores a new string in a field, giving back what was there.
void Adopt(HostString& field, HostString value) {
    if (field) bridge::REALUnlockString(field);
    field = value;
}

constexpr size_t kStrings[] = {
    offsetof(DescriptionData, codecType),       offsetof(DescriptionData, decompressorType),
    offsetof(DescriptionData, codecVendor),     offsetof(DescriptionData, defaultFontName),
    offsetof(DescriptionData, codecName),       offsetof(DescriptionData, rendererType),
};

void Destroy(HostObject o) {
    DescriptionData* d = DataOf(o);
    if (!d) return;
    for (size_t at : kStrings) Adopt(*reinterpret_cast<HostString*>(reinterpret_cast<char*>(d) + at), nullptr);
}

#define FIELD(name) offsetof(DescriptionData, name)
#define STRING(decl, name) Property(decl, Fn(&GetString), Fn(&SetString), FIELD(name))
#define INT(decl, name) Property(decl, Fn(&Get<int32_t>), Fn(&Set<int32_t>), FIELD(name))
#define COLOR(decl, name) Property(decl, Fn(&Get<uint32_t>), Fn(&Set<uint32_t>), FIELD(name))
#define BOOL(decl, name) Property(decl, Fn(&Get<bool>), Fn(&Set<bool>), FIELD(name))
#define DOUBLE(decl, name) Property(decl, Fn(&Get<double>), Fn(&Set<double>), FIELD(name))

PropertyDefinition gBaseProperties[] = {
    Property("CodecType as String", bridge::Std(), bridge::Std(), FIELD(codecType)),
};
PropertyDefinition gVideoProperties[] = {
    STRING("CodecVendor as String", codecVendor), INT("TemporalQuality as Integer", temporalQuality),
    INT("SpatialQuality as Integer", spatialQuality), INT("Width as Integer", width),
    INT("Height as Integer", height), INT("Size as Integer", size), INT("FrameCount as Integer", frameCount),
    STRING("CodecName as String", codecName), INT("Depth as Integer", depth),
    DOUBLE("HorizontalResolution as Double", horizontalResolution),
    DOUBLE("VerticalResolution as Double", verticalResolution),
};
PropertyDefinition gSoundProperties[] = {
    STRING("CodecVendor as String", codecVendor), INT("ChannelCount as Integer", channelCount),
    INT("SampleSize as Integer", sampleSize), DOUBLE("SampleRate as Double", sampleRate),
};
PropertyDefinition gTextProperties[] = {
    STRING("DefaultFontName as String", defaultFontName), INT("DisplayFlags as Integer", displayFlags),
    INT("TextJustification as Integer", textJustification), COLOR("BackgroundColor as Color", backgroundColor),
    INT("Left as Integer", left), INT("Top as Integer", top), INT("Width as Integer", width),
    INT("Height as Integer", height), INT("TextHeight as Integer", textHeight),
    INT("TextAscent as Integer", textAscent), INT("TextFontID as Integer", textFontID),
    INT("TextSize as Integer", textSize), COLOR("TextColor as Color", textColor), INT("TextFace as Integer", textFace),
    BOOL("Bold as Boolean", bold), BOOL("Italic as Boolean", italic), BOOL("Underline as Boolean", underline),
    BOOL("Outline as Boolean", outline), BOOL("Shadow as Boolean", shadow), BOOL("Condense as Boolean", condense),
    BOOL("Extend as Boolean", extend),
};
PropertyDefinition gThreeDeeProperties[] = {
    STRING("RendererType as String", rendererType), STRING("DecompressorType as String", decompressorType),
};
PropertyDefinition gFlashProperties[] = {STRING("DecompressorType as String", decompressorType)};
PropertyDefinition gSpriteProperties[] = {STRING("DecompressorType as String", decompressorType)};
#undef FIELD
#undef STRING
#undef INT
#undef COLOR
#undef BOOL
#undef DOUBLE

ClassDefinition gBaseClass = bridge::MakeClassDefinition({
    .name = "QTSampleDescriptionZPX",
    .dataSize = sizeof(DescriptionData),
    .destructor = Destroy,
    .properties = gBaseProperties,
});

constexpr const char* kBase = "QTSampleDescriptionZPX";
ClassDefinition gVideoClass =
    bridge::MakeClassDefinition({.name = "QTVideoSampleDescriptionZPX", .superName = kBase, .properties = gVideoProperties});
ClassDefinition gSoundClass =
    bridge::MakeClassDefinition({.name = "QTSoundSampleDescriptionZPX", .superName = kBase, .properties = gSoundProperties});
ClassDefinition gSpriteClass = bridge::MakeClassDefinition(
    {.name = "QTSpriteSampleDescriptionZPX", .superName = kBase, .properties = gSpriteProperties});
ClassDefinition gMusicClass = bridge::MakeClassDefinition({.name = "QTMusicSampleDescriptionZPX", .superName = kBase});
ClassDefinition gThreeDeeClass = bridge::MakeClassDefinition(
    {.name = "QTThreeDeeSampleDescriptionZPX", .superName = kBase, .properties = gThreeDeeProperties});
ClassDefinition gFlashClass =
    bridge::MakeClassDefinition({.name = "QTFlashSampleDescriptionZPX", .superName = kBase, .properties = gFlashProperties});
ClassDefinition gTextClass =
    bridge::MakeClassDefinition({.name = "QTTextSampleDescriptionZPX", .superName = kBase, .properties = gTextProperties});

// --- filling an object from a description's bytes

struct Kind {
    OSType mediaType;
    const char* className;
};
constexpr OSType Code(const char (&s)[5]) {
    return OSType(uint8_t(s[0])) << 24 | OSType(uint8_t(s[1])) << 16 | OSType(uint8_t(s[2])) << 8 | OSType(uint8_t(s[3]));
}

HostString CodeString(const std::optional<OSType>& code) {
    return code ? bridge::HostStringFromOSType(*code) : nullptr;
}
HostString TextString(const std::optional<std::string>& text, uint32_t encoding) {
    return text ? bridge::BuildHostString(text->data(), int32_t(text->size()), encoding) : nullptr;
}

void FillVideo(DescriptionData& d, const uint8_t* bytes, size_t size) {
    const std::optional<VideoFields> v = DecodeVideo(bytes, size);
    if (!v) return;
    Adopt(d.codecVendor, bridge::HostStringFromOSType(v->vendor));
    d.temporalQuality = v->temporalQuality;
    d.spatialQuality = v->spatialQuality;
    d.width = v->width;
    d.height = v->height;
    d.horizontalResolution = v->horizontalResolution;
    d.verticalResolution = v->verticalResolution;
    d.size = v->dataSize;
    d.frameCount = v->frameCount;
    Adopt(d.codecName, TextString(v->compressorName, rbsdk::kEncodingASCII));
    d.depth = v->depth;
}

void FillSound(DescriptionData& d, const uint8_t* bytes, size_t size) {
    const std::optional<SoundFields> s = DecodeSound(bytes, size);
    if (!s) return;
    Adopt(d.codecVendor, bridge::HostStringFromOSType(s->vendor));
    d.channelCount = s->channelCount;
    d.sampleSize = s->sampleSize;
    d.sampleRate = s->sampleRate;
}

void FillText(DescriptionData& d, const uint8_t* bytes, size_t size) {
    const std::optional<TextFields> t = DecodeText(bytes, size);
    if (!t) return;
    d.displayFlags = t->displayFlags;
    d.textJustification = t->textJustification;
    d.backgroundColor = t->backgroundColor;
    d.left = t->left;
    d.top = t->top;
    d.width = t->width;
    d.height = t->height;
    d.textHeight = t->textHeight;
    d.textAscent = t->textAscent;
    d.textFontID = t->textFontID;
    d.textSize = t->textSize;
    d.textColor = t->textColor;
    d.textFace = t->textFace;
    bridge::SetFaceFlags(d, uint32_t(t->textFace));
    Adopt(d.defaultFontName, TextString(t->defaultFontName, rbsdk::kEncodingMacRoman));
}

// Reads description `index` of the track's media into a new object of
// `className` when the media is of `required` type (0: any).
HostObject ReadDescription(HostObject self, int32_t index, OSType required, const char* className) {
    TrackData* t = TrackOf(self);
    if (!t) return nullptr;
    t->lastError = -1;
    const uint32_t media = MediaOf(*t);
    if (!media) return nullptr;
    const OSType type = MediaTypeOf(*t);
    if (required && type != required) return nullptr;
    Handle h = NewHandle(0);
    if (!h) return nullptr;
    GetMediaSampleDescription(media, index, h);
    t->lastError = GetMoviesError();
    HostObject o = nullptr;
    const Size size = GetHandleSize(h);
    HLock(h);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const size_t n = size_t(std::max<Size>(size, 0));
    if (const std::optional<OSType> format = DescriptionFormat(bytes, n)) {
        o = bridge::PluginNewInstance(className);
        if (DescriptionData* d = DataOf(o)) {
            Adopt(d->codecType, bridge::HostStringFromOSType(*format));
            if (required == Code("vide")) FillVideo(*d, bytes, n);
            else if (required == Code("soun")) FillSound(*d, bytes, n);
            else if (required == Code("text")) FillText(*d, bytes, n);
            else if (required == Code("qd3d")) {
                Adopt(d->rendererType, CodeString(CodeAfterHeader(bytes, n, 4)));
                Adopt(d->decompressorType, CodeString(CodeAfterHeader(bytes, n, 8)));
            } else if (required == Code("flsh") || required == Code("sprt")) {
                Adopt(d->decompressorType, CodeString(CodeAfterHeader(bytes, n, 4)));
            }
        }
    }
    HUnlock(h);
    DisposeHandle(h);
    return o;
}

constexpr Kind kKinds[] = {
    {Code("flsh"), "QTFlashSampleDescriptionZPX"}, {Code("musi"), "QTMusicSampleDescriptionZPX"},
    {Code("qd3d"), "QTThreeDeeSampleDescriptionZPX"}, {Code("soun"), "QTSoundSampleDescriptionZPX"},
    {Code("sprt"), "QTSpriteSampleDescriptionZPX"}, {Code("text"), "QTTextSampleDescriptionZPX"},
    {Code("vide"), "QTVideoSampleDescriptionZPX"},
};

template <size_t I>
HostObject Typed(HostObject self, int32_t index) {
    return ReadDescription(self, index, kKinds[I].mediaType, kKinds[I].className);
}

}  // namespace

int32_t MediaSampleDescriptionCount(HostObject self) {
    TrackData* t = TrackOf(self);
    const uint32_t media = t ? MediaOf(*t) : 0;
    return media ? GetMediaSampleDescriptionCount(media) : 0;
}

HostObject MediaSampleDescription(HostObject self, int32_t index) {
    TrackData* t = TrackOf(self);
    if (!t) return nullptr;
    const OSType type = MediaTypeOf(*t);
    for (const Kind& k : kKinds)
        if (k.mediaType == type) return ReadDescription(self, index, type, k.className);
    return ReadDescription(self, index, 0, kBase);
}

HostObject MediaFlashSampleDescription(HostObject self, int32_t index) { return Typed<0>(self, index); }
HostObject MediaMusicSampleDescription(HostObject self, int32_t index) { return Typed<1>(self, index); }
HostObject MediaThreeDeeSampleDescription(HostObject self, int32_t index) { return Typed<2>(self, index); }
HostObject MediaSoundSampleDescription(HostObject self, int32_t index) { return Typed<3>(self, index); }
HostObject MediaSpriteSampleDescription(HostObject self, int32_t index) { return Typed<4>(self, index); }
HostObject MediaTextSampleDescription(HostObject self, int32_t index) { return Typed<5>(self, index); }
HostObject MediaVideoSampleDescription(HostObject self, int32_t index) { return Typed<6>(self, index); }

void RegisterSampleDescriptionClasses() {
    for (ClassDefinition* c : {&gBaseClass, &gVideoClass, &gSoundClass, &gSpriteClass, &gMusicClass, &gThreeDeeClass,
                               &gFlashClass, &gTextClass})
        bridge::RegisterPluginClass(c);
}

}  // namespace qtmovie
