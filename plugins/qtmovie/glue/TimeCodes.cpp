// Time codes: QTTimeCodeCreationParametersZPX (what a new time code track
// starts from and how it shows), QTTimeCodeZPX (one time code: frame
// number, definition, record, source name), the track methods that read
// and convert them, and the movie methods that add, find, show and delete
// time code tracks.
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/QuickDrawColors.h"
#include "glue/TrackMethods.h"
#include "glue/TrackObject.h"
#include "movietoolbox/fonts.h"
#include "movietoolbox/time_codes.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

constexpr OSType kTimeCode = 0x746D6364;  // 'tmcd'
constexpr OSType kVideo = 0x76696465;     // 'vide'
constexpr OSType kName = 0x6E616D65;      // 'name'
constexpr int32_t kTrackNotInMovie = -2030;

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
    int32_t flags;
    int32_t timeScale;
    int32_t frameDuration;
    uint8_t numberOfFrames;
    uint8_t reserved;
    RecordBytes record;
    HostString sourceName;
};

extern ClassDefinition gTimeCodeClass;
TimeCodeData* TimeCodeOf(HostObject o) { return bridge::InstanceData<TimeCodeData>(gTimeCodeClass, o); }

void CloseTimeCode(HostObject o) {
    if (TimeCodeData* t = TimeCodeOf(o)) Release(t->sourceName);
}

TimeCodeDef DefOf(const TimeCodeData& t) {
    return TimeCodeDef{t.flags, t.timeScale, t.frameDuration, t.numberOfFrames, t.reserved};
}
TimeCodeRecord RecordOf(const TimeCodeData& t) {
    TimeCodeRecord r;
    r.t = {t.record.b[0], t.record.b[1], t.record.b[2], t.record.b[3]};
    r.c = t.record.Counter();
    return r;
}
void Store(TimeCodeData& t, const TimeCodeDef& def, const TimeCodeRecord& r) {
    t.flags = def.flags;
    t.timeScale = def.fTimeScale;
    t.frameDuration = def.frameDuration;
    t.numberOfFrames = def.numFrames;
    t.reserved = def.padding;
    if (def.flags & mtb::tcCounter) t.record.SetCounter(r.c);
    else t.record = RecordBytes{{r.t.hours, r.t.minutes, r.t.seconds, r.t.frames}};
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
    return t ? t->record.Counter() : 0;
}
void SetCounter(HostObject o, intptr_t, int32_t v) {
    if (TimeCodeData* t = TimeCodeOf(o)) t->record.SetCounter(v);
}
// Flag properties; the param is the bit, negative for UseTimeCode (true
// when the counter bit is clear).
bool GetFlag(HostObject o, intptr_t param) {
    TimeCodeData* t = TimeCodeOf(o);
    if (!t) return false;
    return param < 0 ? !(t->flags & int32_t(-param)) : (t->flags & int32_t(param)) != 0;
}
void SetFlag(HostObject o, intptr_t param, bool v) {
    TimeCodeData* t = TimeCodeOf(o);
    if (!t) return;
    t->flags = param < 0 ? WithFlag(t->flags, int32_t(-param), !v) : WithFlag(t->flags, int32_t(param), v);
}

#define FIELD(name) offsetof(TimeCodeData, name)
constexpr intptr_t kRecord = offsetof(TimeCodeData, record);
PropertyDefinition gTimeCodeProperties[] = {
    Property("FrameNumber as Integer", Std(), Std(), FIELD(frameNumber)),
    Property("Flags as Integer", Std(), Std(), FIELD(flags)),
    Property("TimeScale as Integer", Std(), Std(), FIELD(timeScale)),
    Property("FrameDuration as Integer", Std(), Std(), FIELD(frameDuration)),
    Property("NumberOfFrames as Integer", Fn(&GetByte), Fn(&SetByte), FIELD(numberOfFrames)),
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

// The source name in a source reference: the first 'name' item's text
// (16-bit length, 16-bit language, then the bytes).
HostString SourceNameOf(UserData source) {
    Handle item = NewHandleClear(1024);
    if (!item) return nullptr;
    HostString name = nullptr;
    if (GetUserData(source, item, kName, 1) == 0 && GetHandleSize(item) >= 4) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*item);
        const size_t n = std::min<size_t>(size_t(bytes[0]) << 8 | bytes[1], size_t(GetHandleSize(item)) - 4);
        name = bridge::BuildHostString(bytes + 4, int32_t(n), rbsdk::kEncodingMacRoman);
    }
    DisposeHandle(item);
    return name;
}

HostObject NewTimeCode(int32_t frame, const TimeCodeDef& def, const TimeCodeRecord& rec, HostString name) {
    HostObject o = bridge::PluginNewInstance("QTTimeCodeZPX");
    TimeCodeData* t = TimeCodeOf(o);
    if (!t) {
        if (name) bridge::REALUnlockString(name);
        return o;
    }
    t->frameNumber = frame;
    Store(*t, def, rec);
    t->sourceName = name;
    return o;
}

// The first time code track's handler of a movie, or 0.
uint32_t MovieHandler(uint32_t movie, uint32_t* track = nullptr) {
    const uint32_t t = movie ? GetMovieIndTrackType(movie, 1, kTimeCode, movieTrackMediaType) : 0;
    if (track) *track = t;
    const uint32_t media = t ? GetTrackMedia(t) : 0;
    return media ? GetMediaHandler(media) : 0;
}

// A line of text in the font made current: its ascent and descent, and a
// pixel above and below.
int32_t LineHeight(int16_t font, int16_t face, int16_t size) {
    TextFont(font);
    TextFace(face);
    TextSize(size);
    FontInfo info{};
    GetFontInfo(&info);
    return info.ascent + info.descent + 2;
}

// The number of a font name, at most 255 bytes of it; 0 for nil.
int16_t FontNumberOf(HostString name) {
    if (!name) return 0;
    const std::string_view bytes = bridge::StringBytes(name);
    unsigned char pascal[256];
    pascal[0] = uint8_t(std::min<size_t>(bytes.size(), 255));
    std::memcpy(pascal + 1, bytes.data(), pascal[0]);
    int16_t number = 0;
    GetFNum(pascal, &number);
    return number;
}

std::string_view Bytes(HostString s) { return bridge::StringBytes(s); }

}  // namespace

HostObject TimeCodeAtTime(HostObject self, int32_t mediaTime) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) return nullptr;
    int32_t frame = 0;
    TimeCodeDef def;
    TimeCodeRecord rec;
    d->lastError = TCGetTimeCodeAtTime(mh, mediaTime, &frame, &def, &rec, nullptr);
    if (d->lastError) return nullptr;
    UserData source = 0;
    HostString name = nullptr;
    if (TCGetTimeCodeAtTime(mh, mediaTime, nullptr, nullptr, nullptr, &source) == 0 && source) {
        name = SourceNameOf(source);
        DisposeUserData(source);
    }
    return NewTimeCode(frame, def, rec, name);
}

HostObject CurrentTimeCode(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) return nullptr;
    int32_t frame = 0;
    TimeCodeDef def;
    TimeCodeRecord rec;
    d->lastError = TCGetCurrentTimeCode(mh, &frame, &def, &rec, nullptr);
    return d->lastError ? nullptr : NewTimeCode(frame, def, rec, nullptr);
}

void FrameNumberToTimeCode(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return;
    const TimeCodeDef def = DefOf(*t);
    TimeCodeRecord rec = RecordOf(*t);
    d->lastError = TCFrameNumberToTimeCode(mh, t->frameNumber, &def, &rec);
    if (d->lastError == 0) Store(*t, def, rec);
}

void TimeCodeToFrameNumber(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return;
    const TimeCodeDef def = DefOf(*t);
    const TimeCodeRecord rec = RecordOf(*t);
    d->lastError = TCTimeCodeToFrameNumber(mh, &def, &rec, &t->frameNumber);
}

HostString TimeCodeToString(HostObject self, HostObject timeCode) {
    TrackData* d = TrackOf(self);
    TimeCodeData* t = TimeCodeOf(timeCode);
    if (!d) return nullptr;
    d->lastError = -1;
    const uint32_t mh = HandlerOf(*d);
    if (!mh || !t) return nullptr;
    const TimeCodeDef def = DefOf(*t);
    const TimeCodeRecord rec = RecordOf(*t);
    uint8_t text[256] = {};
    d->lastError = TCTimeCodeToString(mh, &def, &rec, text);
    return d->lastError ? nullptr : bridge::BuildHostString(text + 1, text[0], rbsdk::kEncodingASCII);
}

// --- movie methods

int32_t AddTimeCodeToMovie(HostMovie self, HostObject parameters) {
    const uint32_t m = MovieOf(self);
    ParametersData* p = ParametersOf(parameters);
    if (!m || !p) return 0;
    const int16_t font = FontNumberOf(p->fontName);
    const int16_t face = int16_t(p->fontFace < 0 ? 0 : p->fontFace);
    const int16_t size = int16_t(p->fontSize < 0 ? 12 : p->fontSize);
    const int32_t textHeight = LineHeight(font, face, size);

    const uint32_t video = GetMovieIndTrackType(m, 1, kVideo, movieTrackMediaType);
    if (!video) return kTrackNotInMovie;
    Fixed w = 0, h = 0;
    GetTrackDimensions(video, &w, &h);
    if (p->height < textHeight) p->height = textHeight;

    const uint32_t track = NewMovieTrack(m, w, Fixed(uint32_t(p->height) << 16), 0);
    const uint32_t media = track ? NewTrackMedia(track, kTimeCode, GetMovieTimeScale(m), nullptr, 0) : 0;
    const uint32_t mh = media ? GetMediaHandler(media) : 0;
    if (!mh) return GetMoviesError();

    TimeCodeDef def;
    def.flags = p->useTimeCode ? (p->dropFrames ? mtb::tcDropFrame : 0) | (p->isNeg ? mtb::tcNegTimesOK : 0) |
                                     (p->use24Hours ? mtb::tc24HourMax : 0)
                               : mtb::tcCounter;
    def.fTimeScale = p->timeScale;
    def.frameDuration = p->frameDuration;
    def.numFrames = uint8_t(p->numberOfFrames);
    def.padding = 0;
    TimeCodeRecord start;
    if (p->useTimeCode)
        start.t = {uint8_t(p->hours), uint8_t(uint8_t(p->minutes) | (p->isNeg ? mtb::tctNegFlag : 0)),
                   uint8_t(p->seconds), uint8_t(p->frames)};
    else
        start.c = p->counterStartValue;

    TCTextOptions options{};
    TCGetDisplayOptions(mh, &options);
    options.txFont = font;
    if (p->fontFace >= 0) options.txFace = int16_t(p->fontFace);
    if (p->fontSize >= 0) options.txSize = int16_t(p->fontSize);
    const Rgb16 fore = ToRgb16(p->fontForeColor), back = ToRgb16(p->fontBackColor);
    options.foreColor = {fore.red, fore.green, fore.blue};
    options.backColor = {back.red, back.green, back.blue};
    TCSetDisplayOptions(mh, &options);
    SetTrackDimensions(track, w, Fixed(uint32_t(LineHeight(options.txFont, options.txFace, options.txSize)) << 16));

    MatrixRecord matrix;
    GetTrackMatrix(track, &matrix);
    if (p->displayBelowVideo) TranslateMatrix(&matrix, 0, h);
    SetTrackMatrix(track, &matrix);
    SetTrackEnabled(track, p->displayTimeCode);
    TCSetTimeCodeFlags(mh, p->displayTimeCode ? tcdShowTimeCode : 0, tcdShowTimeCode);

    int32_t r = BeginMediaEdits(media);
    if (r) {
        EndMediaEdits(media);
        return r;
    }
    Handle description = NewHandleClear(38);
    Handle sample = NewHandleClear(4);
    if (!description || !sample) {
        if (description) DisposeHandle(description);
        if (sample) DisposeHandle(sample);
        return mtb::memFullErr;
    }
    TimeCodeDescription tcd{};
    tcd.descSize = 38;
    tcd.dataFormat = kTimeCode;
    tcd.tcFlags = def.flags;
    tcd.fTimeScale = def.fTimeScale;
    tcd.frameDuration = def.frameDuration;
    tcd.numFrames = def.numFrames;
    std::memcpy(*description, &tcd, 38);

    // The source name as a 'name' text item (length, language 0, bytes).
    UserData source = 0;
    if (p->sourceName && NewUserData(&source) == 0) {
        const std::string_view name = Bytes(p->sourceName).substr(0, 255);
        std::string item(4 + name.size(), '\0');
        item[1] = char(name.size());
        item.replace(4, name.size(), name);
        if (SetUserDataItem(source, item.data(), int32_t(item.size()), kName, 1) == 0)
            TCSetSourceRef(mh, description, source);
        DisposeUserData(source);
    }

    int32_t frame = 0;
    TCTimeCodeToFrameNumber(mh, &def, &start, &frame);
    for (int i = 0; i < 4; ++i) (*sample)[i] = char(uint32_t(frame) >> (24 - 8 * i));
    const TimeValue duration = GetMovieDuration(m);
    r = AddMediaSample(media, sample, 0, 4, duration, description, 1, 0, nullptr);
    if (r == 0) r = EndMediaEdits(media);
    if (r == 0) r = InsertMediaIntoTrack(track, 0, 0, duration, 0x10000);
    if (r == 0) r = AddTrackReference(video, track, kTimeCode, nullptr);
    DisposeHandle(description);
    DisposeHandle(sample);
    return r;
}

void DeleteTimeCodeTracks(HostMovie self) {
    const uint32_t m = MovieOf(self);
    if (!m) return;
    // Disposing a track also removes every reference to it.
    while (const uint32_t t = GetMovieIndTrackType(m, 1, kTimeCode, movieTrackMediaType)) {
        DisposeMovieTrack(t);
        if (GetMoviesError()) break;
    }
}

bool HasTimeCodeTrack(HostMovie self) {
    const uint32_t m = MovieOf(self);
    return m && GetMovieIndTrackType(m, 1, kTimeCode, movieTrackMediaType) != 0;
}

HostString CurrentTimeCodeString(HostMovie self) {
    const uint32_t mh = MovieHandler(MovieOf(self));
    if (!mh) return nullptr;
    TimeCodeDef def;
    TimeCodeRecord rec;
    if (TCGetCurrentTimeCode(mh, nullptr, &def, &rec, nullptr)) return nullptr;
    uint8_t text[256] = {};
    if (TCTimeCodeToString(mh, &def, &rec, text)) return nullptr;
    return bridge::BuildHostString(text + 1, text[0], rbsdk::kEncodingASCII);
}

bool TimeCodeDisplayed(HostMovie self) {
    const uint32_t mh = MovieHandler(MovieOf(self));
    int32_t flags = 0;
    return mh && TCGetTimeCodeFlags(mh, &flags) == 0 && (flags & tcdShowTimeCode);
}

void SetTimeCodeDisplayed(HostMovie self, bool value) {
    uint32_t track = 0;
    const uint32_t mh = MovieHandler(MovieOf(self), &track);
    if (!mh) return;
    int32_t flags = 0;
    TCGetTimeCodeFlags(mh, &flags);
    TCSetTimeCodeFlags(mh, WithFlag(flags, tcdShowTimeCode, value), tcdShowTimeCode);
    SetTrackEnabled(track, value);
}

void RegisterTimeCodeParametersClass() { bridge::RegisterPluginClass(&gParametersClass); }
void RegisterTimeCodeClass() { bridge::RegisterPluginClass(&gTimeCodeClass); }

}  // namespace qtmovie
