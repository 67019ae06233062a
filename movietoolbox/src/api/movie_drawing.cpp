// Drawing calls: a movie's graphics world, frame pictures and their
// conversion into bitmaps.
#include "movietoolbox/movie_drawing.h"

#include <algorithm>
#include <cstring>

#include "api/track_lookup.h"
#include "platform/gdi/dib.h"
#include "playback/compositor.h"
#include "quickdraw/pict.h"

using namespace mtb;

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

PicHandle ToHandle(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return nullptr;
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The frame at `time` of the movie (or one track) as a picture of the box's size.
PicHandle Picture(MovieObject& m, TimeValue64 time, const mtb::Track* only) {
    const Rect box = m.box;
    if (box.right <= box.left || box.bottom <= box.top) {
        SetError(invalidMovie);
        return nullptr;
    }
    GWorldPtr tmp = 0;
    if (NewGWorld(&tmp, 32, &box, nullptr, 0, 0)) {
        SetError(memFullErr);
        return nullptr;
    }
    auto w = qd::Find(tmp);
    const OSErr e = ComposeMovie(m, time, *w, box, only);
    PicHandle p = e ? nullptr : ToHandle(qd::EncodePict(w->pixels.data(), size_t(w->rowBytes), w->width, w->height));
    DisposeGWorld(tmp);
    if (e) {
        SetError(e);
        return nullptr;
    }
    SetError(p ? noErr : memFullErr);
    return p;
}

}  // namespace

extern "C" {

void GetMovieGWorld(::Movie movie, CGrafPtr* port, GDHandle* device) {
    MovieObject* m = LookupMovie(movie);
    if (port) *port = m ? MovieWorld(movie) : 0;
    if (device) *device = 0;
}

void SetMovieGWorld(::Movie movie, CGrafPtr port, GDHandle) {
    if (!LookupMovie(movie)) return;
    SetMovieWorld(movie, port);
}

RgnHandle GetMovieClipRgn(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return nullptr;
    for (const auto& a : m->model->extra) {
        if (a.type != FourCC("clip")) continue;
        const auto& p = a.payload;
        if (p.size() < 18 || Be32(p.data() + 4) != FourCC("crgn")) break;
        const uint32_t size = std::min<uint32_t>(Be32(p.data()), uint32_t(p.size()));
        if (size < 18) break;
        return ToHandle(std::vector<uint8_t>(p.begin() + 8, p.begin() + size));
    }
    return nullptr;
}

void SetMovieClipRgn(::Movie movie, RgnHandle region) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return;
    if (region && (!IsLiveHandle(region) || GetHandleSize(region) < 10)) return SetError(paramErr);
    auto& extra = m->model->extra;
    extra.erase(std::remove_if(extra.begin(), extra.end(), [](const OpaqueAtom& a) { return a.type == FourCC("clip"); }),
                extra.end());
    if (region) {
        const auto n = uint32_t(GetHandleSize(region));
        std::vector<uint8_t> payload;
        for (uint32_t v : {n + 8, uint32_t(FourCC("crgn"))})
            for (int shift : {24, 16, 8, 0}) payload.push_back(uint8_t(v >> shift));
        payload.insert(payload.end(), reinterpret_cast<uint8_t*>(*region), reinterpret_cast<uint8_t*>(*region) + n);
        extra.push_back(OpaqueAtom{FourCC("clip"), std::move(payload)});
    }
    m->MarkChanged();
    InvalidateMovie(movie);
    SetError(noErr);
}

RgnHandle GetMovieDisplayClipRgn(::Movie movie) {
    if (!LookupMovie(movie)) return nullptr;
    const std::vector<uint8_t> bytes = DisplayClipOf(movie);
    return bytes.empty() ? nullptr : ToHandle(bytes);
}

void SetMovieDisplayClipRgn(::Movie movie, RgnHandle region) {
    if (!LookupMovie(movie)) return;
    if (region && (!IsLiveHandle(region) || GetHandleSize(region) < 10)) return SetError(paramErr);
    std::vector<uint8_t> bytes;
    if (region) bytes.assign(reinterpret_cast<uint8_t*>(*region), reinterpret_cast<uint8_t*>(*region) + GetHandleSize(region));
    SetDisplayClip(movie, std::move(bytes));
    SetError(noErr);
}

PicHandle GetMoviePict(::Movie movie, TimeValue time) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return nullptr;
    if (time < 0) {
        SetError(invalidTime);
        return nullptr;
    }
    return Picture(*m, time, nullptr);
}

PicHandle GetMoviePosterPict(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    return m ? Picture(*m, m->model->posterTime, nullptr) : nullptr;
}

PicHandle GetTrackPict(::Track track, TimeValue time) {
    TrackObject* t = LookupTrack(track);
    if (!t || !t->movie) return nullptr;
    return Picture(*t->movie, time, t->track.get());
}

void KillPicture(PicHandle picture) {
    if (picture) DisposeHandle(picture);
}

Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds) {
    Rect r{0, 0, 0, 0};
    if (picture && IsLiveHandle(picture) && GetHandleSize(picture) >= 10) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*picture);
        auto s16 = [&](int at) { return int16_t(p[at] << 8 | p[at + 1]); };
        r = Rect{s16(2), s16(4), s16(6), s16(8)};
    }
    if (bounds) *bounds = r;
    return bounds;
}

uint32_t GetDIBFromPICT(PicHandle picture) {
    if (!picture || !IsLiveHandle(picture)) return 0;
    ArgbFrame image;
    if (!qd::DecodePict(reinterpret_cast<const uint8_t*>(*picture), size_t(GetHandleSize(picture)), &image)) return 0;
    namespace gdi = platform::gdi;
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = image.height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    void* bits = nullptr;
    const gdi::HBITMAP bmp = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits, 0, 0);
    if (!bmp || !bits) return 0;
    const uint32_t stride = gdi::DibStride(image.width, 32);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* s = image.Row(y);
        uint8_t* d = static_cast<uint8_t*>(bits) + size_t(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x)  // A,R,G,B -> B,G,R,A
            d[4 * x] = s[4 * x + 3], d[4 * x + 1] = s[4 * x + 2], d[4 * x + 2] = s[4 * x + 1], d[4 * x + 3] = s[4 * x];
    }
    return bmp;
}

PicHandle PictureOfGWorld(GWorldPtr world) {
    auto w = qd::Find(world);
    if (!w) return nullptr;
    ArgbFrame image;
    image.Resize(w->width, w->height);
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x) {
            const uint32_t p = w->Get(x, y);
            uint8_t* d = image.Row(y) + 4 * x;
            d[0] = uint8_t(p >> 24), d[1] = uint8_t(p >> 16), d[2] = uint8_t(p >> 8), d[3] = uint8_t(p);
        }
    return ToHandle(qd::EncodePict(image));
}

}  // extern "C"
