// QTPictureMovieTrackZPX: host code creates a video track in a movie, adds
// pictures one by one (each scaled into the track's rectangle, copied into
// an offscreen of the chosen depth and compressed as one frame with the
// chosen codec and quality), and closes the track, which inserts the media.
#include "glue/picture_movie_track.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "movietoolbox/image_compression.h"
#include "movietoolbox/media.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/time_conversion.h"
#include "movietoolbox/standard_compression.h"
#include "movietoolbox/tracks.h"
#include "platform/gdi/dib.h"

namespace quicktime {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;
namespace gdi = platform::gdi;

constexpr OSType kRle = 0x726C6520;    // 'rle '
constexpr OSType kVideo = 0x76696465;  // 'vide'
constexpr uint32_t kAsciiEncoding = 0x0600;

struct PictureTrackData {
    int32_t quality;
    int32_t depth;
    int32_t timeScale;
    HostString codec;
    HostMovie movie;
    int32_t lastError;
    int32_t width, height;
    bool editsOpen;
    Handle compressed;
    ImageDescriptionHandle description;
    double frameDuration;
    GWorldPtr source;
    GWorldPtr compression;
    PixMapHandle pixMap;
    uint32_t track;
    uint32_t media;
};

extern ClassDefinition gPictureTrackClass;

PictureTrackData* DataOf(HostObject o) { return bridge::InstanceData<PictureTrackData>(gPictureTrackClass, o); }

// Keeps the current graphics world across a method.
struct SavedWorld {
    CGrafPtr port = 0;
    GDHandle device = 0;
    SavedWorld() { GetGWorld(&port, &device); }
    ~SavedWorld() { SetGWorld(port, device); }
};

OSType CodecOf(const PictureTrackData& d) { return d.codec ? bridge::OSTypeFromHostString(d.codec, true) : kRle; }

// Algorithms 5 of the track's life: what an earlier track left.
void Release(PictureTrackData& d) {
    if (d.compressed) DisposeHandle(d.compressed);
    if (d.description) DisposeHandle(reinterpret_cast<Handle>(d.description));
    if (d.source) DisposeGWorld(d.source);
    if (d.compression) DisposeGWorld(d.compression);
    d.compressed = nullptr;
    d.description = nullptr;
    d.source = d.compression = 0;
    d.pixMap = nullptr;
}

void Construct(HostObject o) {
    PictureTrackData* d = DataOf(o);
    if (!d) return;
    std::memset(d, 0, sizeof *d);
    d->quality = codecNormalQuality;
    d->depth = 32;
    d->timeScale = 600;
    d->codec = bridge::BuildHostString("rle ", kAsciiEncoding);
    d->frameDuration = 1.0;
}

void Destroy(HostObject o) {
    PictureTrackData* d = DataOf(o);
    if (!d) return;
    Release(*d);
    if (d->codec) bridge::REALUnlockString(d->codec);
    d->codec = nullptr;
    // The movie reference taken by CreateTrack goes back too.
    if (d->movie) bridge::REALUnlockObject(d->movie);
    d->movie = nullptr;
}

bool CreateTrack(HostObject self, HostMovie target, int32_t width, int32_t height) {
    PictureTrackData* d = DataOf(self);
    if (!d) return false;
    SavedWorld saved;
    Release(*d);
    d->track = d->media = 0;
    if (d->movie) bridge::REALUnlockObject(d->movie);
    d->movie = nullptr;
    d->lastError = 0;
    d->editsOpen = false;
    const OSType codec = CodecOf(*d);
    d->lastError = -1;
    if (!target) return false;
    bridge::REALLockObject(target);
    d->movie = target;
    d->width = width;
    d->height = height;
    const uint32_t movie = bridge::getMovieMovie(target);
    d->track = NewMovieTrack(movie, FixRatio(int16_t(width), 1), FixRatio(int16_t(height), 1), 0);
    d->lastError = GetMoviesError();
    if (d->lastError || !d->track) return false;
    d->media = NewTrackMedia(d->track, kVideo, d->timeScale, nullptr, 0);
    d->lastError = GetMoviesError();
    if (d->lastError || !d->media) return false;
    d->lastError = BeginMediaEdits(d->media);
    d->editsOpen = true;
    if (d->lastError) return false;
    const Rect r{0, 0, int16_t(height), int16_t(width)};
    d->lastError = NewGWorld(&d->source, 32, &r, nullptr, 0, 0);
    if (d->lastError) return false;
    d->lastError = NewGWorld(&d->compression, int16_t(d->depth), &r, nullptr, 0, 0);
    if (d->lastError) return false;
    d->pixMap = GetGWorldPixMap(d->compression);
    if (!d->pixMap) return false;
    int32_t size = 0;
    d->lastError = GetMaxCompressionSize(d->pixMap, &r, int16_t(d->depth), CodecQ(d->quality), codec, 0, &size);
    if (d->lastError) return false;
    d->compressed = NewHandle(size);
    d->lastError = MemError();
    if (d->lastError || !d->compressed) return false;
    MoveHHi(d->compressed);
    HLock(d->compressed);
    d->description = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(4));
    return d->description != nullptr;
}

// The picture scaled into the source offscreen: its pixels (the DIB
// section behind it) through a 32-bit offscreen of its size and CopyBits.
void DrawPictureInto(HostPicture pic, GWorldPtr world, const Rect& into) {
    PictureDescription desc{};
    if (!bridge::lockPictureDescription(pic, &desc)) return;
    gdi::DIBSECTION ds{};
    if (desc.kind == rbsdk::kPictureDIBSection && gdi::GetObjectA(desc.handle, sizeof ds, &ds) == int(sizeof ds) &&
        ds.dsBm.bmBits && (ds.dsBm.bmBitsPixel == 32 || ds.dsBm.bmBitsPixel == 24) && ds.dsBm.bmWidth <= 32767 &&
        ds.dsBm.bmHeight <= 32767) {
        const int32_t w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, bytes = ds.dsBm.bmBitsPixel / 8;
        const Rect whole{0, 0, int16_t(h), int16_t(w)};
        GWorldPtr tmp = 0;
        if (NewGWorld(&tmp, 32, &whole, nullptr, 0, 0) == 0) {
            PixMapHandle pm = GetGWorldPixMap(tmp);
            uint8_t* base = GetPixBaseAddr(pm);
            const int32_t rowBytes = GetPixRowBytes(pm);
            const bool bottomUp = ds.dsBmih.biHeight > 0;
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* s = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                                   size_t(bottomUp ? h - 1 - y : y) * size_t(ds.dsBm.bmWidthBytes);
                uint8_t* t = base + size_t(y) * size_t(rowBytes);
                for (int32_t x = 0; x < w; ++x, s += bytes)
                    t[4 * x] = 0xFF, t[4 * x + 1] = s[2], t[4 * x + 2] = s[1], t[4 * x + 3] = s[0];
            }
            CopyBits(GetPortBitMapForCopyBits(tmp), GetPortBitMapForCopyBits(world), &whole, &into, srcCopy, nullptr);
            DisposeGWorld(tmp);
        }
    }
    bridge::unlockPictureDescription(pic);
}

void AddPicture(HostObject self, HostPicture pic) {
    PictureTrackData* d = DataOf(self);
    if (!d) return;
    SavedWorld saved;
    d->lastError = -1;
    if (!pic || !d->description) return;
    const Rect r{0, 0, int16_t(d->height), int16_t(d->width)};
    SetGWorld(d->source, 0);
    DrawPictureInto(pic, d->source, r);
    SetGWorld(d->compression, 0);
    CopyBits(GetPortBitMapForCopyBits(d->source), GetPortBitMapForCopyBits(d->compression), &r, &r, ditherCopy, nullptr);
    OSErr err = CompressImage(d->pixMap, &r, CodecQ(d->quality), CodecOf(*d), d->description, *d->compressed);
    if (err == 0) {
        const double units = std::trunc(double(d->timeScale) * d->frameDuration);
        const TimeValue duration = units >= 2147483647.0 ? 2147483647 : units <= 0 ? 0 : TimeValue(units);
        err = AddMediaSample(d->media, d->compressed, 0, uint32_t((**d->description).dataSize), duration,
                             reinterpret_cast<Handle>(d->description), 1, 0, nullptr);
    }
    SetGWorld(saved.port, saved.device);
    d->lastError = err;
}

void CloseTrack(HostObject self) {
    PictureTrackData* d = DataOf(self);
    if (!d) return;
    SavedWorld saved;
    Release(*d);
    if (d->media) {
        if (d->editsOpen) {
            EndMediaEdits(d->media);
            d->editsOpen = false;
        }
        d->lastError = InsertMediaIntoTrack(d->track, 0, 0, GetMediaDuration(d->media), 0x10000);
    } else {
        d->lastError = -1;
    }
}

bool RequestSettingsDialog(HostObject self, HostPicture) {
    PictureTrackData* d = DataOf(self);
    if (!d) return false;
    SavedWorld saved;
    d->lastError = -1;
    const ComponentInstance ci = OpenDefaultComponent(StandardCompressionType, StandardCompressionSubType);
    if (!ci) return false;
    SCSpatialSettings settings{CodecOf(*d), 0, int16_t(d->depth), CodecQ(d->quality)};
    SCSetInfo(ci, scSpatialSettingsType, &settings);
    bool chosen = false;
    d->lastError = SCRequestImageSettings(ci);
    if (d->lastError == 0 && SCGetInfo(ci, scSpatialSettingsType, &settings) == 0) {
        if (d->codec) bridge::REALUnlockString(d->codec);
        d->codec = bridge::HostStringFromOSType(settings.codecType);
        d->quality = int32_t(settings.spatialQuality);
        d->depth = settings.depth;
        chosen = true;
    }
    CloseComponent(ci);
    return chosen;
}

void Close(HostObject self) { Destroy(self); }

double GetFrameDuration(HostObject self, intptr_t) {
    PictureTrackData* d = DataOf(self);
    return d ? d->frameDuration : 0.0;
}
void SetFrameDuration(HostObject self, intptr_t, double value) {
    if (PictureTrackData* d = DataOf(self)) d->frameDuration = value;
}

#define FIELD(name) offsetof(PictureTrackData, name)
PropertyDefinition gProperties[] = {
    Property("Quality as Integer", Std(), Std(), FIELD(quality)),
    Property("Depth as Integer", Std(), Std(), FIELD(depth)),
    Property("TimeScale as Integer", Std(), Std(), FIELD(timeScale)),
    Property("CompressionCodec as String", Std(), Std(), FIELD(codec)),
    Property("Movie as Movie", Std(), Std(), FIELD(movie)),
    Property("Lasterror as Integer", Std(), Std(), FIELD(lastError)),
    Property("Width as Integer", Std(), Std(), FIELD(width)),
    Property("Height as Integer", Std(), Std(), FIELD(height)),
    Property("FrameDuration as Double", Fn(&GetFrameDuration), Fn(&SetFrameDuration), FIELD(frameDuration)),
    Property("TrackHandle as Integer", Std(), Std(), FIELD(track)),
    Property("MediaHandle as Integer", Std(), Std(), FIELD(media)),
};
#undef FIELD

MethodDefinition gMethods[] = {
    {Fn(&CreateTrack), nullptr, "CreateTrack(TargetMovie as movie, width as integer, height as integer) as boolean", 0},
    {Fn(&AddPicture), nullptr, "AddPicture(p as picture)", 0},
    {Fn(&CloseTrack), nullptr, "CloseTrack", 0},
    {Fn(&RequestSettingsDialog), nullptr, "RequestSettingsDialog(pic as picture=nil) as boolean", 0},
    {Fn(&Close), nullptr, "Close", 0},
};

ClassDefinition gPictureTrackClass = bridge::MakeClassDefinition({
    .name = "QTPictureMovieTrackZPX",
    .dataSize = sizeof(PictureTrackData),
    .constructor = Construct,
    .destructor = Destroy,
    .properties = gProperties,
    .methods = gMethods,
});

}  // namespace

void RegisterPictureMovieTrackClass() { bridge::RegisterPluginClass(&gPictureTrackClass); }

}  // namespace quicktime
