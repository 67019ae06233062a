// Time codes: QTTimeCodeCreationParametersZPX (what a new time code track
// starts from and how it shows), QTTimeCodeZPX (one time code: frame
// number, definition, record, source name), the track methods that read
// and convert them, and the movie methods that add, find, show and delete
// time code tracks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/quickdraw_colors.h"
#include "core/time_codes.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

// --- QTTimeCodeCreationParametersZPX

struct ParametersData {
    int32_t height;
    bool isNeg;
    int32_t frameDuration;
    int32_t numberOfFrames;
    bool dropFrames;
    int32_t hours;
    bool useTimeCode;
    int32_t minutes;
    bool use24Hours;
    int32_t seconds;
    int32_t timeScale;
    int32_t frames;
    int32_t counterStartValue;
    bool displayBelowVideo;
    HostString sourceName;
    HostString fontName;
    bool displayTimeCode;
    int32_t fontFace;
    int32_t fontSize;
    uint32_t fontForeColor;
    uint32_t fontBackColor;
};

extern ClassDefinition gParametersClass;
ParametersData* ParametersOf(HostObject o) { return bridge::InstanceData<ParametersData>(gParametersClass, o); }

void Release(HostString& s) {
    if (s) bridge::REALUnlockString(s);
    s = nullptr;
}

void ConstructParameters(HostObject o) {
    ParametersData* p = ParametersOf(o);
    if (!p) return;
    *p = ParametersData{};
    p->height = 20;
    p->frameDuration = 100;
    p->numberOfFrames = 30;
    p->dropFrames = p->useTimeCode = p->use24Hours = p->displayBelowVideo = true;
    p->timeScale = 2997;
    p->sourceName = bridge::BuildHostString("ZPX REALbasic Plugin", rbsdk::kEncodingASCII);
    p->fontName = bridge::BuildHostString("Monaco", rbsdk::kEncodingASCII);
    p->fontFace = p->fontSize = -1;
    p->fontBackColor = 0xFFFFFF;
}

void CloseParameters(HostObject o) {
    if (ParametersData* p = ParametersOf(o)) {
        Release(p->sourceName);
        Release(p->fontName);
    }
}

#define FIELD(name) offsetof(ParametersData, name)
PropertyDefinition gParametersProperties[] = {
    Property("Height as Integer", Std(), Std(), FIELD(height)),
    Property("IsNeg as Boolean", Std(), Std(), FIELD(isNeg)),
    Property("FrameDuration as Integer", Std(), Std(), FIELD(frameDuration)),
    Property("NumberOfFrames as Integer", Std(), Std(), FIELD(numberOfFrames)),
    Property("DropFrames as Boolean", Std(), Std(), FIELD(dropFrames)),
    Property("Hours as Integer", Std(), Std(), FIELD(hours)),
    Property("UseTimeCode as Boolean", Std(), Std(), FIELD(useTimeCode)),
    Property("Minutes as Integer", Std(), Std(), FIELD(minutes)),
    Property("Use24Hours as Boolean", Std(), Std(), FIELD(use24Hours)),
    Property("Seconds as Integer", Std(), Std(), FIELD(seconds)),
    Property("TimeScale as Integer", Std(), Std(), FIELD(timeScale)),
    Property("Frames as Integer", Std(), Std(), FIELD(frames)),
    Property("CounterStartValue as Integer", Std(), Std(), FIELD(counterStartValue)),
    Property("DisplayBelowVideo as Boolean", Std(), Std(), FIELD(displayBelowVideo)),
    Property("SourceName as String", Std(), Std(), FIELD(sourceName)),
    Property("FontName as String", Std(), Std(), FIELD(fontName)),
    Property("DisplayTimeCode as Boolean", Std(), Std(), FIELD(displayTimeCode)),
    Property("FontFace as Integer", Std(), Std(), FIELD(fontFace)),
    Property("FontSize as Integer", Std(), Std(), FIELD(fontSize)),
    Property("FontForeColor as Color", Std(), Std(), FIELD(fontForeColor)),
    Property("FontBackColor as Color", Std(), Std(), FIELD(fontBackColor)),
};
#undef FIELD
MethodDefinition gParametersMethods[] = {{Fn(&CloseParameters), nullptr, "Close", 0}};

ClassDefinition gParametersClass = bridge::MakeClassDefinition({
    .name = "QTTimeCodeCreationParametersZPX",
    .dataSize = sizeof(ParametersData),
    .constructor = ConstructParameters,
    .destructor = CloseParameters,
    .properties = gParametersProperties,
    .methods = gParametersMethods,
});

// --- QTTimeCodeZPX

struct TimeCodeData {
    int32_t frameNumber;
    TimeCodeFields fields;
    HostString sourceName;
};

extern ClassDefinition gTimeCodeClass;
TimeCodeData* TimeCodeOf(HostObject o) { return bridge::InstanceData<TimeCodeData>(gTimeCodeClass, o); }

void CloseTimeCode(HostObject o) {
    if (TimeCodeData* t = TimeCodeOf(o)) Release(t->sourceName);
}

int32_t GetByte(HostObject o, intptr_t param) {
    TimeCodeData* t = TimeCodeOf(o);
    return t ? *(reinterpret_cast<uint8_t*>(t) + param) : 0;
}
void SetByte(HostObject o, intptr_t param, int32_t v) {
    if (TimeCodeData* t = TimeCodeOf(o)) *(reinterpret_cast<uint8_t*>(t) + param) = uint8_t(v);
}
int32_t GetCounter(HostObject o, intptr_t) {
    TimeCodeData* t = TimeCodeOf(o);
    return t ? t->fields.record.Counter() : 0;
}
void SetCounter(HostObject o, intptr_t, int32_t v) {
    if (TimeCodeData* t = TimeCodeOf(o)) t->fields.record.SetCounter(v);
}
// Flag properties; the param is the bit, negative for UseTimeCode (true
// when the counter bit is clear).
bool GetFlag(HostObject o, intptr_t param) {
    TimeCodeData* t = TimeCodeOf(o);
    return t && FlagProperty(t->fields.flags, param);
}
void SetFlag(HostObject o, intptr_t param, bool v) {
    if (TimeCodeData* t = TimeCodeOf(o)) t->fields.flags = WithFlagProperty(t->fields.flags, param, v);
}

#define FIELD(name) offsetof(TimeCodeData, name)
constexpr intptr_t kRecord = offsetof(TimeCodeData, fields.record);
PropertyDefinition gTimeCodeProperties[] = {
    Property("FrameNumber as Integer", Std(), Std(), FIELD(frameNumber)),
    Property("Flags as Integer", Std(), Std(), FIELD(fields.flags)),
    Property("TimeScale as Integer", Std(), Std(), FIELD(fields.timeScale)),
    Property("FrameDuration as Integer", Std(), Std(), FIELD(fields.frameDuration)),
    Property("NumberOfFrames as Integer", Fn(&GetByte), Fn(&SetByte), FIELD(fields.numberOfFrames)),
    Property("Counter as Integer", Fn(&GetCounter), Fn(&SetCounter), kRecord),
    Property("Hours as Integer", Fn(&GetByte), Fn(&SetByte), kRecord + 0),
    Property("Minutes as Integer", Fn(&GetByte), Fn(&SetByte), kRecord + 1),
    Property("Seconds as Integer", Fn(&GetByte), Fn(&SetByte), kRecord + 2),
    Property("Frames as Integer", Fn(&GetByte), Fn(&SetByte), kRecord + 3),
    Property("SourceName as String", Std(), Std(), FIELD(sourceName)),
    Property("DropFrames as Boolean", Fn(&GetFlag), Fn(&SetFlag), mtb::tcDropFrame),
    Property("Use24Hours as Boolean", Fn(&GetFlag), Fn(&SetFlag), mtb::tc24HourMax),
    Property("IsNeg as Boolean", Fn(&GetFlag), Fn(&SetFlag), mtb::tcNegTimesOK),
    Property("UseTimeCode as Boolean", Fn(&GetFlag), Fn(&SetFlag), -intptr_t(mtb::tcCounter)),
};
#undef FIELD
MethodDefinition gTimeCodeMethods[] = {{Fn(&CloseTimeCode), nullptr, "Close", 0}};

ClassDefinition gTimeCodeClass = bridge::MakeClassDefinition({
    .name = "QTTimeCodeZPX",
    .dataSize = sizeof(TimeCodeData),
    .destructor = CloseTimeCode,
    .properties = gTimeCodeProperties,
    .methods = gTimeCodeMethods,
});

// --- reading time codes from a track

// Source names are bytes as the file holds them, read as Mac Roman.
HostString NameString(const std::optional<std::string>& name) {
    return name ? bridge::BuildHostString(name->data(), int32_t(name->size()), rbsdk::kEncodingMacRoman) : nullptr;
}

HostString AsciiString(const std::string& text) {
    return bridge::BuildHostString(text.data(), int32_t(text.size()), rbsdk::kEncodingASCII);
}

HostObject NewTimeCode(const TimeCodeValue& value, HostString name) {
    HostObject o = bridge::PluginNewInstance("QTTimeCodeZPX");
    TimeCodeData* t = TimeCodeOf(o);
    if (!t) {
        if (name) bridge::REALUnlockString(name);
        return o;
    }
    t->frameNumber = value.frame;
    Store(t->fields, value.def, value.record);
    t->sourceName = name;
    return o;
}

// The creation parameters as the time code core takes them.
TimeCodeTrackSettings SettingsOf(const ParametersData& p) {
    TimeCodeTrackSettings s;
    s.height = p.height;
    s.isNeg = p.isNeg;
    s.frameDuration = p.frameDuration;
    s.numberOfFrames = p.numberOfFrames;
    s.dropFrames = p.dropFrames;
    s.useTimeCode = p.useTimeCode;
    s.use24Hours = p.use24Hours;
    s.hours = p.hours;
    s.minutes = p.minutes;
    s.seconds = p.seconds;
    s.frames = p.frames;
    s.timeScale = p.timeScale;
    s.counterStartValue = p.counterStartValue;
    s.displayBelowVideo = p.displayBelowVideo;
    if (p.sourceName) s.sourceName.emplace(bridge::StringBytes(p.sourceName));
    if (p.fontName) s.fontName.emplace(bridge::StringBytes(p.fontName));
    s.displayTimeCode = p.displayTimeCode;
    s.fontFace = p.fontFace;
    s.fontSize = p.fontSize;
    s.fontForeColor = p.fontForeColor;
    s.fontBackColor = p.fontBackColor;
    return s;
}

}  // namespace

HostObject TimeCodeAtTime(HostObject self, int32_t mediaTime) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) return nullptr;
    TimeCodeValue value;
    d->lastError = TimeCodeAt(mh, mediaTime, &value);
    return d->lastError ? nullptr : NewTimeCode(value, NameString(value.sourceName));
}

HostObject CurrentTimeCode(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) return nullptr;
    TimeCodeValue value;
    d->lastError = CurrentTimeCodeOf(mh, &value);
    return d->lastError ? nullptr : NewTimeCode(value, nullptr);
}

void FrameNumberToTimeCode(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return;
    const TimeCodeDef def = DefinitionOf(t->fields);
    TimeCodeRecord rec = RecordOf(t->fields);
    d->lastError = TCFrameNumberToTimeCode(mh, t->frameNumber, &def, &rec);
    if (d->lastError == 0) Store(t->fields, def, rec);
}

void TimeCodeToFrameNumber(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return;
    const TimeCodeDef def = DefinitionOf(t->fields);
    const TimeCodeRecord rec = RecordOf(t->fields);
    d->lastError = TCTimeCodeToFrameNumber(mh, &def, &rec, &t->frameNumber);
}

HostString TimeCodeToString(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return nullptr;
    std::string text;
    d->lastError = TimeCodeText(mh, DefinitionOf(t->fields), RecordOf(t->fields), &text);
    return d->lastError ? nullptr : AsciiString(text);
}

// --- movie methods

int32_t AddTimeCodeToMovie(HostMovie self, HostObject parameters) {
    const uint32_t m = MovieOf(self);
    ParametersData* p = ParametersOf(parameters);
    if (!m || !p) return 0;
    TimeCodeTrackSettings settings = SettingsOf(*p);
    const int32_t result = AddTimeCodeTrack(m, settings);
    p->height = settings.height;
    return result;
}

void DeleteTimeCodeTracks(HostMovie self) { DeleteMovieTimeCodeTracks(MovieOf(self)); }

bool HasTimeCodeTrack(HostMovie self) { return MovieHasTimeCodeTrack(MovieOf(self)); }

HostString CurrentTimeCodeString(HostMovie self) {
    const std::optional<std::string> text = MovieTimeCodeText(MovieOf(self));
    return text ? AsciiString(*text) : nullptr;
}

bool TimeCodeDisplayed(HostMovie self) { return TimeCodeShown(MovieOf(self)); }

void SetTimeCodeDisplayed(HostMovie self, bool value) { ShowTimeCode(MovieOf(self), value); }

void RegisterTimeCodeParametersClass() { bridge::RegisterPluginClass(&gParametersClass); }
void RegisterTimeCodeClass() { bridge::RegisterPluginClass(&gTimeCodeClass); }

}  // namespace qtmovie
