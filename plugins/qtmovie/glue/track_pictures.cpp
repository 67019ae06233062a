// What QTTrackZPX and the movie extension do with a track's look: the
// clip mask as a picture both ways, the video handler's graphics mode, and
// aperture dimensions and modes.
#include <cstring>
#include <vector>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "core/quickdraw_colors.h"
#include "glue/track_methods.h"
#include "glue/track_object.h"
#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_properties.h"
#include "movietoolbox/movies.h"
#include "platform/gdi/dib.h"

namespace qtmovie {
namespace {

namespace gdi = platform::gdi;

constexpr OSType kClassic = 0x636C6173;  // 'clas'

// Keeps the current graphics world across a method.
struct SavedWorld {
    CGrafPtr port = 0;
    GDHandle device = 0;
    SavedWorld() { GetGWorld(&port, &device); }
    ~SavedWorld() { SetGWorld(port, device); }
};

// A host picture's pixels, as the DIB section behind it: 32 or 24 bits.
bool PicturePixels(HostPicture pic, std::vector<uint32_t>* argb, int32_t* width, int32_t* height) {
    PictureDescription desc{};
    if (!pic || !bridge::lockPictureDescription(pic, &desc)) return false;
    bool ok = false;
    gdi::DIBSECTION ds{};
    if (desc.kind == rbsdk::kPictureDIBSection && gdi::GetObjectA(desc.handle, sizeof ds, &ds) == int(sizeof ds) &&
        ds.dsBm.bmBits && (ds.dsBm.bmBitsPixel == 32 || ds.dsBm.bmBitsPixel == 24)) {
        const int32_t w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, bytes = ds.dsBm.bmBitsPixel / 8;
        const bool bottomUp = ds.dsBmih.biHeight > 0;
        argb->resize(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                                 size_t(bottomUp ? h - 1 - y : y) * size_t(ds.dsBm.bmWidthBytes);
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = row + size_t(x) * size_t(bytes);
                (*argb)[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
        *width = w;
        *height = h;
        ok = w > 0 && h > 0;
    }
    bridge::unlockPictureDescription(pic);
    return ok;
}

// A 32-bit offscreen's pixels copied into a new host picture's bottom-up
// DIB, each pixel's bytes reversed (A,R,G,B -> B,G,R,A).
HostPicture PictureOfWorld(GWorldPtr world, int32_t w, int32_t h) {
    HostPicture pic = bridge::newPicture(w, h, 32);
    if (!pic) return nullptr;
    PictureDescription desc{};
    if (!bridge::lockPictureDescription(pic, &desc)) {
        bridge::REALUnlockObject(pic);
        return nullptr;
    }
    gdi::DIBSECTION ds{};
    PixMapHandle pm = GetGWorldPixMap(world);
    const bool ok = desc.kind == rbsdk::kPictureDIBSection && gdi::GetObjectA(desc.handle, sizeof ds, &ds) == int(sizeof ds) &&
                    ds.dsBm.bmBits && ds.dsBm.bmBitsPixel == 32 && pm;
    if (ok) {
        const bool bottomUp = ds.dsBmih.biHeight > 0;
        const uint8_t* base = GetPixBaseAddr(pm);
        const int32_t rowBytes = GetPixRowBytes(pm);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* s = base + size_t(y) * size_t(rowBytes);
            uint8_t* d = static_cast<uint8_t*>(ds.dsBm.bmBits) + size_t(bottomUp ? h - 1 - y : y) * size_t(ds.dsBm.bmWidthBytes);
            for (int32_t x = 0; x < w; ++x)
                d[4 * x] = s[4 * x + 3], d[4 * x + 1] = s[4 * x + 2], d[4 * x + 2] = s[4 * x + 1], d[4 * x + 3] = s[4 * x];
        }
    }
    bridge::unlockPictureDescription(pic);
    if (!ok) {
        bridge::REALUnlockObject(pic);
        return nullptr;
    }
    return pic;
}

// A picture's non-white pixels as a region: the picture drawn into a
// 32-bit offscreen of its size through the offscreen's DC, reduced to one
// bit, then BitMapToRegion. A host without drawPicturePrimitive gets the
// picture's pixels copied in instead.
RgnHandle RegionOfPicture(HostPicture pic) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (!PicturePixels(pic, &pixels, &w, &h) || w > 32767 || h > 32767) return nullptr;
    const Rect r{0, 0, int16_t(h), int16_t(w)};
    GWorldPtr world = 0;
    if (NewGWorld(&world, 32, &r, nullptr, 0, 0)) return nullptr;
    const uint32_t dc = bridge::ResolveEntry("drawPicturePrimitive") ? GetPortHDC(world) : 0;
    if (dc) {
        const int32_t rect[4] = {0, 0, h, w};
        bridge::drawPicturePrimitive(dc, pic, rect, 0);
    } else {
        PixMapHandle pm = GetGWorldPixMap(world);
        uint8_t* base = GetPixBaseAddr(pm);
        const int32_t rowBytes = GetPixRowBytes(pm);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
                uint8_t* d = base + size_t(y) * size_t(rowBytes) + 4 * size_t(x);
                d[0] = uint8_t(p >> 24), d[1] = uint8_t(p >> 16), d[2] = uint8_t(p >> 8), d[3] = uint8_t(p);
            }
    }
    RgnHandle rgn = nullptr;
    if (!(UpdateGWorld(&world, 1, &r, nullptr, 0, 0) & gwFlagErr)) {
        rgn = NewRgn();
        if (rgn && BitMapToRegion(rgn, GetPortBitMapForCopyBits(world)) != 0) {
            DisposeRgn(rgn);
            rgn = nullptr;
        }
    }
    DisposeGWorld(world);
    return rgn;
}

int32_t Widen(OSErr e) { return int32_t(int16_t(e)); }

}  // namespace

HostPicture TrackClipMask(HostObject self) {
    TrackData* d = TrackOf(self);
    if (!d) return nullptr;
    if (!d->track) {
        d->lastError = -1;
        return nullptr;
    }
    SavedWorld saved;
    RgnHandle rgn = GetTrackClipRgn(d->track);
    d->lastError = GetMoviesError();
    if (!rgn) return nullptr;
    Fixed fw = 0, fh = 0;
    GetTrackDimensions(d->track, &fw, &fh);
    const int32_t w = fw >> 16, h = fh >> 16;
    HostPicture pic = nullptr;
    const Rect r{0, 0, int16_t(h), int16_t(w)};
    GWorldPtr world = 0;
    if (w > 0 && h > 0 && NewGWorld(&world, 32, &r, nullptr, 0, 0) == 0) {
        SetGWorld(world, 0);
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
        RGBBackColor(&white);
        EraseRect(&r);
        RGBForeColor(&black);
        PaintRgn(rgn);
        pic = PictureOfWorld(world, w, h);
        SetGWorld(saved.port, saved.device);
        DisposeGWorld(world);
    }
    DisposeRgn(rgn);
    return pic;
}

void SetTrackClipMask(HostObject self, HostPicture pic) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    if (!d->track) {
        d->lastError = -1;
        return;
    }
    SavedWorld saved;
    RgnHandle rgn = RegionOfPicture(pic);
    SetTrackClipRgn(d->track, rgn);
    d->lastError = GetMoviesError();
    if (rgn) DisposeRgn(rgn);
}

void SetGraphicsMode(HostObject self, int32_t mode, uint32_t color) {
    TrackData* d = TrackOf(self);
    if (!d) return;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) {
        d->lastError = -1;
        return;
    }
    const Rgb16 c = ToRgb16(color);
    const RGBColor op{c.red, c.green, c.blue};
    d->lastError = MediaSetGraphicsMode(mh, mode, &op);
}

void GetGraphicsMode(HostObject self, int32_t* mode, uint32_t* color) {
    if (mode) *mode = 0;
    if (color) *color = 0;
    TrackData* d = TrackOf(self);
    if (!d) return;
    const uint32_t mh = HandlerOf(*d);
    if (!mh) {
        d->lastError = -1;
        return;
    }
    int32_t m = 0;
    RGBColor op{0, 0, 0};
    d->lastError = MediaGetGraphicsMode(mh, &m, &op);
    if (d->lastError == 0) {
        if (mode) *mode = m;
        if (color) *color = ToHostColor(Rgb16{op.red, op.green, op.blue});
    }
}

int32_t GenerateTrackAperture(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track ? Widen(GenerateTrackApertureModeDimensions(d->track)) : -1;
}
int32_t RemoveTrackAperture(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track ? Widen(RemoveTrackApertureModeDimensions(d->track)) : -1;
}
int32_t TrackApertureFromDescription(HostObject self) {
    TrackData* d = TrackOf(self);
    return d && d->track ? Widen(SetTrackApertureModeDimensionsUsingSampleDescription(d->track, nullptr)) : -1;
}

int32_t GenerateMovieAperture(HostMovie self) {
    const uint32_t m = MovieOf(self);
    return m ? Widen(GenerateMovieApertureModeDimensions(m)) : -1;
}
int32_t RemoveMovieAperture(HostMovie self) {
    const uint32_t m = MovieOf(self);
    return m ? Widen(RemoveMovieApertureModeDimensions(m)) : -1;
}
int32_t SetMovieApertureMode(HostMovie self, HostString name) {
    const uint32_t m = MovieOf(self);
    if (!m) return -1;
    OSType mode = bridge::OSTypeFromHostString(name, true);
    if (mode != kClassic) {
        uint8_t has = 0;
        const OSErr e = QTGetMovieProperty(m, kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions,
                                              sizeof has, &has, nullptr);
        if (e) return Widen(e);
        if (!has)
            if (const OSErr g = GenerateMovieApertureModeDimensions(m)) return Widen(g);
    }
    return int32_t(QTSetMovieProperty(m, kQTPropertyClass_Visual, kQTVisualPropertyID_ApertureMode, sizeof mode, &mode));
}

}  // namespace qtmovie
