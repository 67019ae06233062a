// What decides how a track looks: its clip region ('clip' > 'crgn'), the
// video media handler's graphics mode and operation colour ('vmhd'), and
// its aperture dimensions ('tapt' > 'clef', 'prof', 'enof'), all kept in
// the atoms the file holds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/track_lookup.h"
#include "movietoolbox/movie_drawing.h"
#include "playback/compositor.h"

using namespace mtb;

namespace {

constexpr ComponentResult kBadComponentSelector = ComponentResult(0x80008002);

void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void RemoveAtom(mtb::Track& t, OSType type) {
    t.extra.erase(std::remove_if(t.extra.begin(), t.extra.end(), [&](const OpaqueAtom& a) { return a.type == type; }),
                  t.extra.end());
}

// Reads the sample description's clean aperture ('clap') and pixel aspect
// ratio ('pasp') extensions.
void DescriptionApertures(const SampleDescription& d, double* cleanW, double* cleanH, double* hSpacing,
                          double* vSpacing) {
    const auto& e = d.extensions;
    for (size_t at = 0; at + 8 <= e.size();) {
        const uint32_t size = Be32(e.data() + at);
        if (size < 8 || at + size > e.size()) break;
        const OSType type = Be32(e.data() + at + 4);
        const uint8_t* b = e.data() + at + 8;
        if (type == FourCC("clap") && size >= 40) {
            const double wn = double(int32_t(Be32(b))), wd = double(int32_t(Be32(b + 4)));
            const double hn = double(int32_t(Be32(b + 8))), hd = double(int32_t(Be32(b + 12)));
            if (wd > 0 && hd > 0 && wn > 0 && hn > 0) *cleanW = wn / wd, *cleanH = hn / hd;
        } else if (type == FourCC("pasp") && size >= 16) {
            const double h = double(Be32(b)), v = double(Be32(b + 4));
            if (h > 0 && v > 0) *hSpacing = h, *vSpacing = v;
        }
        at += size;
    }
}

Fixed ToFixed(double v) { return Fixed(std::lround(std::clamp(v, 0.0, 32767.0) * 65536.0)); }

void StoreApertures(mtb::Track& t, double cw, double ch, double pw, double ph, double ew, double eh) {
    std::vector<uint8_t> payload;
    for (auto [type, w, h] : {std::tuple{FourCC("clef"), cw, ch}, {FourCC("prof"), pw, ph}, {FourCC("enof"), ew, eh}}) {
        Put32(payload, 20);
        Put32(payload, type);
        Put32(payload, 0);  // version, flags
        Put32(payload, uint32_t(ToFixed(w)));
        Put32(payload, uint32_t(ToFixed(h)));
    }
    RemoveAtom(t, FourCC("tapt"));
    t.extra.push_back(OpaqueAtom{FourCC("tapt"), std::move(payload)});
}

OSErr Generate(TrackObject& obj, bool fromDescriptionOnly) {
    mtb::Track& t = *obj.track;
    if (!t.media || t.media->handlerType != FourCC("vide")) return fromDescriptionOnly ? OSErr(invalidTrack) : noErr;
    double ew = double(t.width) / 65536.0, eh = double(t.height) / 65536.0;
    double cw = 0, ch = 0, hs = 1, vs = 1;
    const auto& descriptions = t.media->samples.descriptions;
    if (!descriptions.empty() && descriptions[0].kind == DescriptionKind::Video) {
        const SampleDescription& d = descriptions[0];
        if (d.video.width && d.video.height) ew = d.video.width, eh = d.video.height;
        DescriptionApertures(d, &cw, &ch, &hs, &vs);
    }
    if (cw <= 0 || ch <= 0) cw = ew, ch = eh;
    StoreApertures(t, cw, ch, cw * hs / vs, ch, ew, eh);
    if (obj.movie) obj.movie->MarkChanged();
    InvalidateMovie(obj.movie ? obj.movie->handle : 0);
    return noErr;
}

MediaHandlerObject* VideoHandler(MediaHandler mh) {
    MediaHandlerObject* h = LookupHandler(mh);
    if (!h || !h->media || h->media->handlerType != FourCC("vide")) return nullptr;
    return h;
}

}  // namespace

extern "C" {

RgnHandle GetTrackClipRgn(::Track track) {
    TrackObject* t = LookupTrack(track);
    if (!t) return nullptr;
    for (const auto& a : t->track->extra) {
        if (a.type != FourCC("clip")) continue;
        const auto& p = a.payload;
        if (p.size() < 18 || Be32(p.data() + 4) != FourCC("crgn")) break;
        const uint32_t size = std::min<uint32_t>(Be32(p.data()), uint32_t(p.size()));
        if (size < 18) break;
        RgnHandle r = NewHandle(Size(size - 8));
        if (!r) return SetError(memFullErr), nullptr;
        std::memcpy(*r, p.data() + 8, size - 8);
        return r;
    }
    return nullptr;
}

void SetTrackClipRgn(::Track track, RgnHandle region) {
    TrackObject* t = LookupTrack(track);
    if (!t) return;
    if (region && (!IsLiveHandle(region) || GetHandleSize(region) < 10)) return SetError(paramErr);
    RemoveAtom(*t->track, FourCC("clip"));
    if (region) {
        const Size n = GetHandleSize(region);
        std::vector<uint8_t> payload;
        Put32(payload, uint32_t(n) + 8);
        Put32(payload, FourCC("crgn"));
        payload.insert(payload.end(), reinterpret_cast<uint8_t*>(*region), reinterpret_cast<uint8_t*>(*region) + n);
        t->track->extra.push_back(OpaqueAtom{FourCC("clip"), std::move(payload)});
    }
    if (t->movie) t->movie->MarkChanged(), InvalidateMovie(t->movie->handle);
    SetError(noErr);
}

ComponentResult MediaSetGraphicsMode(MediaHandler mh, int32_t mode, const RGBColor* opColor) {
    MediaHandlerObject* h = VideoHandler(mh);
    if (!h) return LookupHandler(mh) ? kBadComponentSelector : ComponentResult(invalidHandler);
    OpaqueAtom& v = h->media->mediaHeader;
    if (v.type != FourCC("vmhd") || v.payload.size() < 12) v = OpaqueAtom{FourCC("vmhd"), {0, 0, 0, 1, 0, 0x40, 0, 0, 0, 0, 0, 0}};
    v.payload[4] = uint8_t(mode >> 8), v.payload[5] = uint8_t(mode);
    if (opColor) {
        const uint16_t c[3] = {opColor->red, opColor->green, opColor->blue};
        for (int i = 0; i < 3; ++i) v.payload[6 + 2 * i] = uint8_t(c[i] >> 8), v.payload[7 + 2 * i] = uint8_t(c[i]);
    }
    if (h->movie) h->movie->MarkChanged(), InvalidateMovie(h->movie->handle);
    return noErr;
}

ComponentResult MediaGetGraphicsMode(MediaHandler mh, int32_t* mode, RGBColor* opColor) {
    MediaHandlerObject* h = VideoHandler(mh);
    if (!h) return LookupHandler(mh) ? kBadComponentSelector : ComponentResult(invalidHandler);
    const OpaqueAtom& v = h->media->mediaHeader;
    const bool has = v.type == FourCC("vmhd") && v.payload.size() >= 12;
    const auto& p = v.payload;
    if (mode) *mode = has ? (p[4] << 8 | p[5]) : ditherCopy;
    if (opColor)
        *opColor = has ? RGBColor{uint16_t(p[6] << 8 | p[7]), uint16_t(p[8] << 8 | p[9]), uint16_t(p[10] << 8 | p[11])}
                       : RGBColor{0, 0, 0};
    return noErr;
}

OSErr GenerateTrackApertureModeDimensions(::Track track) {
    TrackObject* t = LookupTrack(track);
    return t ? Generate(*t, false) : OSErr(invalidTrack);
}

OSErr SetTrackApertureModeDimensionsUsingSampleDescription(::Track track, Handle) {
    TrackObject* t = LookupTrack(track);
    return t ? Generate(*t, true) : OSErr(invalidTrack);
}

OSErr RemoveTrackApertureModeDimensions(::Track track) {
    TrackObject* t = LookupTrack(track);
    if (!t) return invalidTrack;
    RemoveAtom(*t->track, FourCC("tapt"));
    if (t->movie) t->movie->MarkChanged(), InvalidateMovie(t->movie->handle);
    return noErr;
}

OSErr GenerateMovieApertureModeDimensions(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return invalidMovie;
    for (const auto& t : m->model->tracks) {
        TrackObject* obj = LookupTrack(m->HandleOf(t));
        if (obj) Generate(*obj, false);
    }
    SetError(noErr);
    return noErr;
}

OSErr RemoveMovieApertureModeDimensions(::Movie movie) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return invalidMovie;
    for (const auto& t : m->model->tracks) RemoveAtom(*t, FourCC("tapt"));
    m->MarkChanged();
    InvalidateMovie(movie);
    return noErr;
}

Boolean GetTrackApertureDimensions(::Track track, OSType kind, Fixed* width, Fixed* height) {
    TrackObject* t = LookupTrack(track);
    if (!t) return 0;
    const OSType child = kind == FourCC("clea") ? FourCC("clef") : kind == FourCC("prod") ? FourCC("prof") : FourCC("enof");
    for (const auto& a : t->track->extra) {
        if (a.type != FourCC("tapt")) continue;
        const auto& p = a.payload;
        for (size_t at = 0; at + 20 <= p.size();) {
            const uint32_t size = Be32(p.data() + at);
            if (size < 8 || at + size > p.size()) break;
            if (Be32(p.data() + at + 4) == child && size >= 20) {
                if (width) *width = Fixed(Be32(p.data() + at + 12));
                if (height) *height = Fixed(Be32(p.data() + at + 16));
                return 1;
            }
            at += size;
        }
    }
    return 0;
}

}  // extern "C"
