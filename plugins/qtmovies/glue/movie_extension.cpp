// The movie extension's methods and their record. Each fetches the engine
// movie of the host movie it is called on and keeps nothing; without one it
// gives its neutral result and makes no engine call.
#include "glue/movie_extension.h"

#include <cmath>
#include <iterator>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/movie_times.h"
#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movies.h"
#include "platform/gdi/dib.h"

namespace qtmovies {
namespace {

constexpr OSType kLoop = 0x4C4F4F50;      // 'LOOP'
constexpr OSType kPlay = 0x706C6179;      // 'play'
constexpr OSType kCtyp = 0x63747970;      // 'ctyp'
constexpr OSType kCreator = 0x54564F44;   // 'TVOD'
constexpr OSType kVideo = 0x76696465;     // 'vide'
constexpr OSType kUnknownController = 0x3F3F3F3F;

uint32_t Of(HostMovie self) { return self ? bridge::getMovieMovie(self) : 0; }

// --- time, selection and segment

int32_t Time(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMovieTime(m, nullptr) : -1;
}
void SetTime(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMovieTimeValue(m, v);
}
int32_t PosterTime(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMoviePosterTime(m) : -1;
}
void SetPosterTime(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMoviePosterTime(m, v);
}
double Duration(HostMovie self) {
    const uint32_t m = Of(self);
    if (!m) return -1.0;
    const TimeScale scale = GetMovieTimeScale(m);
    return ToSeconds(GetMovieDuration(m), scale);
}
double DurationFrames(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? double(GetMovieDuration(m)) : -1.0;
}
int32_t TimeScaleOf(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMovieTimeScale(m) : 0;
}

// Which half of the selection a getter reads or a setter replaces.
enum class Half { Start, Length };

template <Half H>
double Selection(HostMovie self) {
    const uint32_t m = Of(self);
    if (!m) return 0.0;
    TimeValue s = 0, d = 0;
    GetMovieSelection(m, &s, &d);
    return ToSeconds(H == Half::Start ? s : d, GetMovieTimeScale(m));
}
template <Half H>
int32_t SelectionFrames(HostMovie self) {
    const uint32_t m = Of(self);
    if (!m) return 0;
    TimeValue s = 0, d = 0;
    GetMovieSelection(m, &s, &d);
    return H == Half::Start ? s : d;
}
template <Half H>
void SetSelectionValue(uint32_t m, TimeValue v) {
    TimeValue s = 0, d = 0;
    GetMovieSelection(m, &s, &d);
    if (H == Half::Start) SetMovieSelection(m, v, d);
    else SetMovieSelection(m, s, v);
}
template <Half H>
void SetSelection(HostMovie self, double seconds) {
    if (const uint32_t m = Of(self)) SetSelectionValue<H>(m, ToTime(seconds, GetMovieTimeScale(m)));
}
template <Half H>
void SetSelectionFrames(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetSelectionValue<H>(m, v);
}

void SetActiveSegment(HostMovie self, double start, double duration) {
    const uint32_t m = Of(self);
    if (!m) return;
    const TimeScale scale = GetMovieTimeScale(m);
    SetMovieActiveSegment(m, ToTime(start, scale), ToTime(duration, scale));
}
void GetActiveSegment(HostMovie self, double* start, double* duration) {
    if (start) *start = 0.0;
    if (duration) *duration = 0.0;
    const uint32_t m = Of(self);
    if (!m) return;
    const TimeScale scale = GetMovieTimeScale(m);
    TimeValue s = 0, d = 0;
    GetMovieActiveSegment(m, &s, &d);
    if (start) *start = ToSeconds(s, scale);
    if (duration) *duration = ToSeconds(d, scale);
}
void SetActiveSegmentFrames(HostMovie self, int32_t start, int32_t duration) {
    if (const uint32_t m = Of(self)) SetMovieActiveSegment(m, start, duration);
}
void GetActiveSegmentFrames(HostMovie self, int32_t* start, int32_t* duration) {
    if (start) *start = 0;
    if (duration) *duration = 0;
    if (const uint32_t m = Of(self)) GetMovieActiveSegment(m, start, duration);
}

bool NextVideoTime(uint32_t m, int32_t* time, int32_t* duration, Fixed rate) {
    const OSType types[1] = {kVideo};
    const TimeValue from = time ? *time : 0;
    GetMovieNextInterestingTime(m, NextVideoTimeFlags(from), 1, types, from, rate, time, duration);
    return true;
}
bool NextInterestingVideoTime(HostMovie self, int32_t* time, int32_t* duration) {
    const uint32_t m = Of(self);
    return m && NextVideoTime(m, time, duration, 0);
}
bool NextInterestingVideoTimeAtRate(HostMovie self, int32_t* time, int32_t* duration, double rate) {
    const uint32_t m = Of(self);
    return m && NextVideoTime(m, time, duration, ToFixedRate(rate));
}

int32_t LoadIntoRam(HostMovie self, double start, double duration, int32_t flags) {
    const uint32_t m = Of(self);
    if (!m) return -1;
    const TimeScale scale = GetMovieTimeScale(m);
    return LoadMovieIntoRam(m, ToTime(start, scale), ToTime(duration, scale), flags);
}
int32_t LoadIntoRamFrames(HostMovie self, double start, double duration, int32_t flags) {
    const uint32_t m = Of(self);
    if (!m) return -1;
    return LoadMovieIntoRam(m, ToTime(start, 1), ToTime(duration, 1), flags);
}

// --- rate, volume and play state

int32_t Rate(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMovieRate(m) : -1;
}
void SetRate(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMovieRate(m, v);
}
int32_t PreferredRate(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMoviePreferredRate(m) : -1;
}
void SetPreferredRate(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMoviePreferredRate(m, v);
}
int32_t Volume(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMovieVolume(m) : 0;
}
void SetVolume(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMovieVolume(m, ShortFixed(uint16_t(v)));
}
int32_t PreferredVolume(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMoviePreferredVolume(m) : 0;
}
void SetPreferredVolume(HostMovie self, int32_t v) {
    if (const uint32_t m = Of(self)) SetMoviePreferredVolume(m, ShortFixed(uint16_t(v)));
}

template <void (*Call)(Movie)>
void Do(HostMovie self) {
    if (const uint32_t m = Of(self)) Call(m);
}
bool IsDone(HostMovie self) {
    const uint32_t m = Of(self);
    return m && IsMovieDone(m);
}
bool Active(HostMovie self) {
    const uint32_t m = Of(self);
    return m && GetMovieActive(m);
}
void SetActive(HostMovie self, bool v) {
    if (const uint32_t m = Of(self)) SetMovieActive(m, v);
}
int32_t Update(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? UpdateMovie(m) : -1;
}

// The box's right or bottom edge; the setter keeps the other three edges.
template <bool Width>
int32_t BoxEdge(HostMovie self) {
    const uint32_t m = Of(self);
    if (!m) return 0;
    Rect box{};
    GetMovieBox(m, &box);
    return Width ? box.right : box.bottom;
}
template <bool Width>
void SetBoxEdge(HostMovie self, int32_t v) {
    const uint32_t m = Of(self);
    if (!m) return;
    Rect box{};
    GetMovieBox(m, &box);
    if (Width) box.right = int16_t(box.left + v);
    else box.bottom = int16_t(box.top + v);
    SetMovieBox(m, &box);
}

// --- saving

bool ToFileLocation(HostFolderItem file, FSSpec* location) {
    bridge::StringRef path(file ? bridge::NativePathOfFolderItem(file) : nullptr);
    const std::string bytes(bridge::StringBytes(path.get()));
    return NativePathNameToFSSpec(bytes.c_str(), location, 0) == 0;
}

int32_t Save(HostMovie self, HostFolderItem file, bool flatten, bool activeOnly) {
    const uint32_t m = Of(self);
    FSSpec location;
    if (!m || !ToFileLocation(file, &location)) return -1;
    SetMovieProgressProc(m, -1, 0);
    OSErr err = 0;
    if (!flatten) {
        int16_t ref = 0, resId = 128;
        err = CreateMovieFile(&location, kCreator, -1, int32_t(0xC0000000), &ref, nullptr);
        if (err == 0) {
            err = AddMovieResource(m, ref, &resId, nullptr);
            CloseMovieFile(ref);
        }
    } else {
        FlattenMovie(m, flattenAddMovieToDataFork | (activeOnly ? flattenActiveTracksOnly : 0), &location, kCreator, -1,
                     int32_t(0x90000000), nullptr, nullptr);
        err = GetMoviesError();
    }
    SetMovieProgressProc(m, 0, 0);
    return err;
}

int32_t FlattenTo(HostMovie self, HostFolderItem file, HostString creatorCode, bool replace, HostString) {
    if (!file) return -1;
    const OSType creator = creatorCode ? bridge::OSTypeFromHostString(creatorCode, true) : kCreator;
    const int32_t createFlags = 0x10000000 | (replace ? int32_t(0x80000000) : 0);
    const uint32_t m = Of(self);
    FSSpec location;
    if (!m || !ToFileLocation(file, &location)) return -1;
    SetMovieProgressProc(m, -1, 0);
    if (const Movie written = FlattenMovieData(m, 0x41, &location, creator, -2, createFlags)) {
        const OSErr err = GetMoviesError();
        DisposeMovie(written);
        return err;
    }
    return GetMoviesError();
}

// --- user data

// The 4-byte big-endian item `type`; false when it cannot be read.
bool ReadWord(uint32_t m, OSType type, uint32_t* value) {
    const UserData ud = GetMovieUserData(m);
    uint8_t buf[4];
    if (!ud || GetUserDataItem(ud, buf, 4, type, 0) != 0) return false;
    *value = LoadBigEndian(buf);
    return true;
}

int32_t Looping(HostMovie self) {
    const uint32_t m = Of(self);
    uint32_t v = 0;
    return m && ReadWord(m, kLoop, &v) ? int32_t(v) : 0;
}
void SetLooping(HostMovie self, int32_t value) {
    const uint32_t m = Of(self);
    const UserData ud = m ? GetMovieUserData(m) : 0;
    if (!ud) return;
    for (int16_t n = CountUserDataType(ud, kLoop); n > 0; --n) RemoveUserData(ud, kLoop, 1);
    if (value != 0 && value != 1) return;
    uint8_t buf[4];
    StoreBigEndian(uint32_t(value), buf);
    SetUserDataItem(ud, buf, 4, kLoop, 0);
}
bool IsAutoPlay(HostMovie self) {
    const uint32_t m = Of(self);
    const UserData ud = m ? GetMovieUserData(m) : 0;
    uint8_t b = 0;
    return ud && GetUserDataItem(ud, &b, 1, kPlay, 0) == 0 && b != 0;
}
bool IsQTVR(HostMovie self) {
    const uint32_t m = Of(self);
    uint32_t type = kUnknownController;
    if (m && !ReadWord(m, kCtyp, &type)) type = kUnknownController;
    return m && IsVRControllerType(type);
}

// --- track kinds

bool HasTrack(HostMovie self, OSType type, int32_t flags) {
    const uint32_t m = Of(self);
    return m && GetMovieIndTrackType(m, 1, type, flags) != 0;
}
bool IsStreamed(HostMovie self) { return HasTrack(self, 0x7374726D, 5); }
bool IsMediaTypeInMovie(HostMovie self, HostString type) {
    return Of(self) && HasTrack(self, bridge::OSTypeFromHostString(type, true), 5);
}
bool HasTimeCodeTrack(HostMovie self) { return HasTrack(self, 0x746D6364, 1); }
bool HasSoundTrack(HostMovie self) { return HasTrack(self, 0x65617273, 6); }

int32_t LoadState(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? GetMovieLoadState(m) : -1;
}
bool HasChanged(HostMovie self) {
    const uint32_t m = Of(self);
    return m && HasMovieChanged(m);
}

// --- editing

int32_t AddSelection(HostMovie self, HostMovie source) {
    const uint32_t m = Of(self);
    const uint32_t from = Of(source);
    if (!m || !from) return -1;
    AddMovieSelection(m, from);
    return GetMoviesError();
}
int32_t DeleteSelection(HostMovie self) {
    const uint32_t m = Of(self);
    if (!m) return -1;
    ClearMovieSelection(m);
    return GetMoviesError();
}

// --- drawing and frame pictures

// The host's graphics values cannot be drawn into here.
int32_t NoGraphics(HostMovie, HostGraphics) { return -1; }
int32_t NoGraphicsRect(HostMovie, HostGraphics, int32_t, int32_t, int32_t, int32_t) { return -1; }

// Draws the movie's current frame into a graphics world; Restore puts its
// own graphics world back afterwards (the Draw methods), IntoRect draws
// within a box given for the call and restores the box.
template <bool Restore, bool IntoRect>
int32_t DrawIntoWorld(HostMovie self, int32_t world, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (world == 0) return -1;
    GrafPtr savedPort = 0;
    GetPort(&savedPort);
    const uint32_t m = Of(self);
    if (!m) {
        SetPort(savedPort);
        return -2;
    }
    Rect savedBox{};
    if (IntoRect) {
        GetMovieBox(m, &savedBox);
        const Rect box{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        SetMovieBox(m, &box);
    }
    CGrafPtr savedWorld = 0;
    GDHandle savedDevice = 0;
    if (Restore) GetMovieGWorld(m, &savedWorld, &savedDevice);
    SetMovieGWorld(m, CGrafPtr(world), 0);
    const int32_t result = int16_t(UpdateMovie(m));
    MoviesTask(m, 0);
    if (IntoRect) SetMovieBox(m, &savedBox);
    if (Restore) SetMovieGWorld(m, savedWorld, savedDevice);
    SetPort(savedPort);
    return result;
}
template <bool Restore>
int32_t DrawWorld(HostMovie self, int32_t world) {
    return DrawIntoWorld<Restore, false>(self, world, 0, 0, 0, 0);
}

// A frame's picture handle as a host picture (the handle is disposed in
// every case); nil when no bitmap came of it or it has no size.
HostPicture ToPicture(PicHandle pict) {
    if (!pict) return nullptr;
    CGrafPtr savedWorld = 0;
    GDHandle savedDevice = 0;
    GetGWorld(&savedWorld, &savedDevice);
    const uint32_t bitmap = GetDIBFromPICT(pict);
    HostPicture picture = nullptr;
    if (bitmap) {
        picture = bridge::REALBuildPictureFromDIB(bitmap, true);
        if (!picture) platform::gdi::DeleteObject(bitmap);
    }
    KillPicture(pict);
    SetGWorld(savedWorld, savedDevice);
    if (!picture) return nullptr;
    int32_t w = 0, h = 0;
    if (!bridge::REALGetPropValueInt(picture, "Width", &w) || !bridge::REALGetPropValueInt(picture, "Height", &h) ||
        w == 0 || h == 0) {
        bridge::REALUnlockObject(picture);
        return nullptr;
    }
    return picture;
}
HostPicture PosterPicture(HostMovie self) {
    const uint32_t m = Of(self);
    return m ? ToPicture(GetMoviePosterPict(m)) : nullptr;
}
HostPicture MoviePicture(HostMovie self, double position) {
    const uint32_t m = Of(self);
    if (!m) return nullptr;
    return ToPicture(GetMoviePict(m, ToTime(position, GetMovieTimeScale(m))));
}
HostPicture MoviePictureFrames(HostMovie self, double frame) {
    const uint32_t m = Of(self);
    if (!m || !std::isfinite(frame)) return nullptr;
    const double t = std::trunc(frame);
    const TimeValue v = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? INT32_MIN : TimeValue(t);
    return ToPicture(GetMoviePict(m, v));
}

// --- play hints

template <int32_t Hint>
void SetHint(HostMovie self, bool value) {
    if (const uint32_t m = Of(self)) SetMoviePlayHints(m, value ? Hint : 0, Hint);
}

using bridge::Fn;

MethodDefinition gMethods[] = {
    {Fn(&SetActiveSegmentFrames), nullptr, "SetActiveSegmentFramesZPX(StartFrame as integer, DurationFrame as integer)", 0},
    {Fn(&GetActiveSegmentFrames), nullptr, "GetActiveSegmentFramesZPX(byref StartFrame as integer, byref DurationFrame as integer)", 0},
    {Fn(&SetActiveSegment), nullptr, "SetActiveSegmentZPX(StartFrame as double, DurationFrame as double)", 0},
    {Fn(&GetActiveSegment), nullptr, "GetActiveSegmentZPX(byref StartFrame as double, byref DurationFrame as double)", 0},
    {Fn(&IsMediaTypeInMovie), nullptr, "IsMediaTypeInMovieZPX(mediatype as string) as boolean", 0},
    {Fn(&HasTimeCodeTrack), nullptr, "MovieHasTimeCodeTrackZPX as boolean", 0},
    {Fn(&HasSoundTrack), nullptr, "MovieHasSoundTrackZPX as boolean", 0},
    {Fn(&IsQTVR), nullptr, "IsQTVRmovieZPX as boolean", 0},
    {Fn(&IsStreamed), nullptr, "IsStreamedMovieZPX as boolean", 0},
    {Fn(&IsAutoPlay), nullptr, "IsAutoPlayMovieZPX as boolean", 0},
    {Fn(&Looping), Fn(&SetLooping), "LoopingZPX as integer", 0},
    {Fn(&Update), nullptr, "UpdateZPX as integer", 0},
    {Fn(&BoxEdge<true>), Fn(&SetBoxEdge<true>), "MovieWidthZPX as integer", 0},
    {Fn(&BoxEdge<false>), Fn(&SetBoxEdge<false>), "MovieHeightZPX as integer", 0},
    {Fn(&LoadState), nullptr, "LoadStateZPX as integer", 0},
    {Fn(&Save), nullptr, "SaveZPX(file as folderitem, Flatten as boolean, FlattenActiveTracksOnly as boolean) as integer", 0},
    {Fn(&FlattenTo), nullptr, "FlattenMovieZPX(file as folderitem, creatorcode as string, ReplaceFile as boolean, ResourceName as string) as integer", 0},
    {Fn(&Time), Fn(&SetTime), "TimeZPX as integer", 0},
    {Fn(&PosterTime), Fn(&SetPosterTime), "PosterTimeZPX as integer", 0},
    {Fn(&NextInterestingVideoTime), nullptr, "NextInterestingVideoTimeZPX(byref time as integer, byref duration as integer) as boolean", 0},
    {Fn(&NextInterestingVideoTimeAtRate), nullptr, "NextInterestingVideoTimeZPX(byref time as integer, byref duration as integer, rate as double) as boolean", 0},
    {Fn(&Volume), Fn(&SetVolume), "VolumeZPX as integer", 0},
    {Fn(&PreferredVolume), Fn(&SetPreferredVolume), "PreferredVolumeZPX as integer", 0},
    {Fn(&Rate), Fn(&SetRate), "RateZPX as integer", 0},
    {Fn(&PreferredRate), Fn(&SetPreferredRate), "PreferredRateZPX as integer", 0},
    {Fn(&NoGraphics), nullptr, "DrawMovieZPX(g as graphics) as integer", 0},
    {Fn(&NoGraphicsRect), nullptr, "DrawMovieIntoRectZPX(g as graphics, left as integer, top as integer, width as integer, height as integer) as integer", 0},
    {Fn(&DrawWorld<true>), nullptr, "DrawMovieGWorldZPX(GWorldHandle as integer) as integer", 0},
    {Fn(&DrawIntoWorld<true, true>), nullptr, "DrawMovieGWorldIntoRectZPX(GWorldHandle as integer, left as integer, top as integer, width as integer, height as integer) as integer", 0},
    {Fn(&Duration), nullptr, "DurationZPX as double", 0},
    {Fn(&PosterPicture), nullptr, "PosterPictureZPX as picture", 0},
    {Fn(&MoviePicture), nullptr, "MoviePictureZPX(position as double) as picture", 0},
    {Fn(&DurationFrames), nullptr, "DurationFramesZPX as double", 0},
    {Fn(&TimeScaleOf), nullptr, "TimeScaleZPX as integer", 0},
    {Fn(&MoviePictureFrames), nullptr, "MoviePictureFramesZPX(frameposition as double) as picture", 0},
    {Fn(&Do<StartMovie>), nullptr, "PlayZPX", 0},
    {Fn(&AddSelection), nullptr, "AddMovieSelectionZPX(sourcemovie as movie) as integer", 0},
    {Fn(&DeleteSelection), nullptr, "DeleteMovieSelectionZPX as integer", 0},
    {Fn(&Do<StopMovie>), nullptr, "StopZPX", 0},
    {Fn(&Do<GoToBeginningOfMovie>), nullptr, "GoToBeginningZPX", 0},
    {Fn(&Do<GoToEndOfMovie>), nullptr, "GoToEndZPX", 0},
    {Fn(&IsDone), nullptr, "IsMovieDoneZPX as boolean", 0},
    {Fn(&NoGraphics), nullptr, "ShowMovieZPX(g as graphics) as integer", 0},
    {Fn(&NoGraphicsRect), nullptr, "ShowMovieIntoRectZPX(g as graphics, left as integer, top as integer, width as integer, height as integer) as integer", 0},
    {Fn(&DrawWorld<false>), nullptr, "ShowMovieGWorldZPX(GWorldHandle as integer) as integer", 0},
    {Fn(&DrawIntoWorld<false, true>), nullptr, "ShowMovieGWorldIntoRectZPX(GWorldHandle as integer, left as integer, top as integer, width as integer, height as integer) as integer", 0},
    {Fn(&SetHint<hintsHighQuality>), nullptr, "SetHighQualityZPX(value as boolean)", 0},
    {Fn(&SetHint<hintsSingleField>), nullptr, "SetHintsSingleFieldZPX(value as boolean)", 0},
    {Fn(&SetHint<hintsDeinterlaceFields>), nullptr, "SetHintsDeinterlaceFieldsZPX(value as boolean)", 0},
    {Fn(&SetHint<hintsAllowBlacklining>), nullptr, "SetAllowBlackliningZPX(active as boolean)", 0},
    {Fn(&SetHint<hintsAllowInterlace>), nullptr, "SetAllowInterlaceZPX(active as boolean)", 0},
    {Fn(&SetHint<hintsPlayingEveryFrame>), nullptr, "SetPlayingEveryFrameZPX(active as boolean)", 0},
    {Fn(&LoadIntoRamFrames), nullptr, "LoadIntoRamFramesZPX(FrameStart as double, FrameDuration as double, flags as integer) as integer", 0},
    {Fn(&LoadIntoRam), nullptr, "LoadIntoRamZPX(Start as double, Duration as double, flags as integer) as integer", 0},
    {Fn(&Active), Fn(&SetActive), "ActiveZPX as boolean", 0},
    {Fn(&HasChanged), nullptr, "HasMovieChangedZPX as boolean", 0},
    {Fn(&Do<ClearMovieChanged>), nullptr, "ClearMovieChangedZPX", 0},
    {Fn(&Selection<Half::Length>), Fn(&SetSelection<Half::Length>), "SelectionLengthZPX as double", 0},
    {Fn(&Selection<Half::Start>), Fn(&SetSelection<Half::Start>), "SelectionStartZPX as double", 0},
    {Fn(&SelectionFrames<Half::Length>), Fn(&SetSelectionFrames<Half::Length>), "SelectionLengthFramesZPX as integer", 0},
    {Fn(&SelectionFrames<Half::Start>), Fn(&SetSelectionFrames<Half::Start>), "SelectionStartFramesZPX as integer", 0},
};
static_assert(std::size(gMethods) == 61);

ClassExtensionDefinition gExtension = bridge::MakeClassDefinition({
    .name = "movie",
    .methods = gMethods,
});

}  // namespace

void RegisterMovieExtension() { bridge::RegisterClassExtensionRecord(&gExtension); }

}  // namespace qtmovies
