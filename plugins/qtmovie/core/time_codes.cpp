// Time code tracks, time codes and their text over the engine's calls.
#include "core/time_codes.h"

#include <algorithm>
#include <cstring>

#include "movietoolbox/fonts.h"

namespace qtmovie {
namespace {

constexpr OSType kTimeCode = 0x746D6364;  // 'tmcd'
constexpr OSType kVideo = 0x76696465;     // 'vide'
constexpr OSType kName = 0x6E616D65;      // 'name'
constexpr int32_t kTrackNotInMovie = -2030;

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

// The source name as a 'name' text item (length, language 0, bytes).
void SetSourceName(MediaHandler mh, Handle description, std::string_view name) {
    UserData source = 0;
    if (NewUserData(&source) != 0) return;
    name = name.substr(0, 255);
    std::string item(4 + name.size(), '\0');
    item[1] = char(name.size());
    item.replace(4, name.size(), name);
    if (SetUserDataItem(source, item.data(), int32_t(item.size()), kName, 1) == 0)
        TCSetSourceRef(mh, description, source);
    DisposeUserData(source);
}

}  // namespace

TimeCodeDef DefinitionOf(const TimeCodeFields& f) {
    return TimeCodeDef{f.flags, f.timeScale, f.frameDuration, f.numberOfFrames, f.reserved};
}

TimeCodeRecord RecordOf(const TimeCodeFields& f) {
    TimeCodeRecord r;
    r.t = {f.record.b[0], f.record.b[1], f.record.b[2], f.record.b[3]};
    r.c = f.record.Counter();
    return r;
}

void Store(TimeCodeFields& f, const TimeCodeDef& def, const TimeCodeRecord& r) {
    f.flags = def.flags;
    f.timeScale = def.fTimeScale;
    f.frameDuration = def.frameDuration;
    f.numberOfFrames = def.numFrames;
    f.reserved = def.padding;
    if (def.flags & mtb::tcCounter) f.record.SetCounter(r.c);
    else f.record = RecordBytes{{r.t.hours, r.t.minutes, r.t.seconds, r.t.frames}};
}

bool FlagProperty(int32_t flags, intptr_t param) {
    return param < 0 ? !(flags & int32_t(-param)) : (flags & int32_t(param)) != 0;
}

int32_t WithFlagProperty(int32_t flags, intptr_t param, bool on) {
    return param < 0 ? WithFlag(flags, int32_t(-param), !on) : WithFlag(flags, int32_t(param), on);
}

TimeCodeDef DefinitionOf(const TimeCodeTrackSettings& s) {
    TimeCodeDef def;
    def.flags = s.useTimeCode ? (s.dropFrames ? mtb::tcDropFrame : 0) | (s.isNeg ? mtb::tcNegTimesOK : 0) |
                                    (s.use24Hours ? mtb::tc24HourMax : 0)
                              : mtb::tcCounter;
    def.fTimeScale = s.timeScale;
    def.frameDuration = s.frameDuration;
    def.numFrames = uint8_t(s.numberOfFrames);
    def.padding = 0;
    return def;
}

TimeCodeRecord StartOf(const TimeCodeTrackSettings& s) {
    TimeCodeRecord start;
    if (s.useTimeCode)
        start.t = {uint8_t(s.hours), uint8_t(uint8_t(s.minutes) | (s.isNeg ? mtb::tctNegFlag : 0)),
                   uint8_t(s.seconds), uint8_t(s.frames)};
    else
        start.c = s.counterStartValue;
    return start;
}

int32_t AddTimeCodeTrack(uint32_t m, TimeCodeTrackSettings& s) {
    const int16_t font = s.fontName ? FontNumberOf(*s.fontName) : 0;
    const int16_t face = int16_t(s.fontFace < 0 ? 0 : s.fontFace);
    const int16_t size = int16_t(s.fontSize < 0 ? 12 : s.fontSize);
    const int32_t textHeight = LineHeight(font, face, size);

    const uint32_t video = GetMovieIndTrackType(m, 1, kVideo, movieTrackMediaType);
    if (!video) return kTrackNotInMovie;
    Fixed w = 0, h = 0;
    GetTrackDimensions(video, &w, &h);
    if (s.height < textHeight) s.height = textHeight;

    const uint32_t track = NewMovieTrack(m, w, Fixed(uint32_t(s.height) << 16), 0);
    const uint32_t media = track ? NewTrackMedia(track, kTimeCode, GetMovieTimeScale(m), nullptr, 0) : 0;
    const uint32_t mh = media ? GetMediaHandler(media) : 0;
    if (!mh) return GetMoviesError();

    TimeCodeDef def = DefinitionOf(s);
    TimeCodeRecord start = StartOf(s);

    TCTextOptions options{};
    TCGetDisplayOptions(mh, &options);
    options.txFont = font;
    if (s.fontFace >= 0) options.txFace = int16_t(s.fontFace);
    if (s.fontSize >= 0) options.txSize = int16_t(s.fontSize);
    const Rgb16 fore = ToRgb16(s.fontForeColor), back = ToRgb16(s.fontBackColor);
    options.foreColor = {fore.red, fore.green, fore.blue};
    options.backColor = {back.red, back.green, back.blue};
    TCSetDisplayOptions(mh, &options);
    SetTrackDimensions(track, w, Fixed(uint32_t(LineHeight(options.txFont, options.txFace, options.txSize)) << 16));

    MatrixRecord matrix;
    GetTrackMatrix(track, &matrix);
    if (s.displayBelowVideo) TranslateMatrix(&matrix, 0, h);
    SetTrackMatrix(track, &matrix);
    SetTrackEnabled(track, s.displayTimeCode);
    TCSetTimeCodeFlags(mh, s.displayTimeCode ? tcdShowTimeCode : 0, tcdShowTimeCode);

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
    if (s.sourceName) SetSourceName(mh, description, *s.sourceName);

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

std::optional<std::string> SourceNameOf(UserData source) {
    Handle item = NewHandleClear(1024);
    if (!item) return std::nullopt;
    std::optional<std::string> name;
    if (GetUserData(source, item, kName, 1) == 0 && GetHandleSize(item) >= 4) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*item);
        const size_t n = std::min<size_t>(size_t(bytes[0]) << 8 | bytes[1], size_t(GetHandleSize(item)) - 4);
        name.emplace(reinterpret_cast<const char*>(bytes + 4), n);
    }
    DisposeHandle(item);
    return name;
}

int32_t TimeCodeAt(uint32_t mh, int32_t mediaTime, TimeCodeValue* out) {
    *out = {};
    const int32_t err = TCGetTimeCodeAtTime(mh, mediaTime, &out->frame, &out->def, &out->record, nullptr);
    if (err) return err;
    UserData source = 0;
    if (TCGetTimeCodeAtTime(mh, mediaTime, nullptr, nullptr, nullptr, &source) == 0 && source) {
        out->sourceName = SourceNameOf(source);
        DisposeUserData(source);
    }
    return 0;
}

int32_t CurrentTimeCodeOf(uint32_t mh, TimeCodeValue* out) {
    *out = {};
    return TCGetCurrentTimeCode(mh, &out->frame, &out->def, &out->record, nullptr);
}

int32_t TimeCodeText(uint32_t mh, const TimeCodeDef& def, const TimeCodeRecord& record, std::string* text) {
    uint8_t counted[256] = {};
    const int32_t err = TCTimeCodeToString(mh, &def, &record, counted);
    if (err == 0) text->assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
    return err;
}

uint32_t MovieTimeCodeHandler(uint32_t movie, uint32_t* track) {
    const uint32_t t = movie ? GetMovieIndTrackType(movie, 1, kTimeCode, movieTrackMediaType) : 0;
    if (track) *track = t;
    const uint32_t media = t ? GetTrackMedia(t) : 0;
    return media ? GetMediaHandler(media) : 0;
}

bool MovieHasTimeCodeTrack(uint32_t movie) {
    return movie && GetMovieIndTrackType(movie, 1, kTimeCode, movieTrackMediaType) != 0;
}

void DeleteMovieTimeCodeTracks(uint32_t movie) {
    if (!movie) return;
    // Disposing a track also removes every reference to it.
    while (const uint32_t t = GetMovieIndTrackType(movie, 1, kTimeCode, movieTrackMediaType)) {
        DisposeMovieTrack(t);
        if (GetMoviesError()) break;
    }
}

std::optional<std::string> MovieTimeCodeText(uint32_t movie) {
    const uint32_t mh = MovieTimeCodeHandler(movie);
    if (!mh) return std::nullopt;
    TimeCodeValue now;
    std::string text;
    if (CurrentTimeCodeOf(mh, &now) || TimeCodeText(mh, now.def, now.record, &text)) return std::nullopt;
    return text;
}

bool TimeCodeShown(uint32_t movie) {
    const uint32_t mh = MovieTimeCodeHandler(movie);
    int32_t flags = 0;
    return mh && TCGetTimeCodeFlags(mh, &flags) == 0 && (flags & tcdShowTimeCode);
}

void ShowTimeCode(uint32_t movie, bool shown) {
    uint32_t track = 0;
    const uint32_t mh = MovieTimeCodeHandler(movie, &track);
    if (!mh) return;
    int32_t flags = 0;
    TCGetTimeCodeFlags(mh, &flags);
    TCSetTimeCodeFlags(mh, WithFlag(flags, tcdShowTimeCode, shown), tcdShowTimeCode);
    SetTrackEnabled(track, shown);
}

int16_t FontNumberOf(std::string_view name) {
    unsigned char pascal[256];
    pascal[0] = uint8_t(std::min<size_t>(name.size(), 255));
    std::memcpy(pascal + 1, name.data(), pascal[0]);
    int16_t number = 0;
    GetFNum(pascal, &number);
    return number;
}

}  // namespace qtmovie
