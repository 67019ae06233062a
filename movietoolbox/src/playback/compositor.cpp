#include "playback/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "codecs/media_frames.h"
#include "quickdraw/regions.h"

namespace mtb {

namespace {

struct DrawState {
    ::GWorldPtr world = 0;
    bool invalid = true;
    TimeValue64 drawnAt = -1;
    std::map<const Media*, std::unique_ptr<MediaFrames>> frames;
};

std::map<::Movie, DrawState>& States() {
    static std::map<::Movie, DrawState> states;
    return states;
}

// Drops the state of movies that are gone (handles are never reused).
void Prune() {
    auto& s = States();
    for (auto it = s.begin(); it != s.end();)
        it = handles::Find<MovieObject>(it->first, handles::Kind::Movie) ? std::next(it) : s.erase(it);
}

DrawState& StateOf(::Movie movie) {
    auto& s = States();
    auto it = s.find(movie);
    if (it != s.end()) return it->second;
    Prune();
    return s[movie];
}

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine Of(const MatrixRecord& m) {
        auto f = [](Fixed v) { return double(v) / 65536.0; };
        return Affine{f(m.m[0][0]), f(m.m[0][1]), f(m.m[1][0]), f(m.m[1][1]), f(m.m[2][0]), f(m.m[2][1])};
    }
    // this, then next
    Affine Then(const Affine& n) const {
        return Affine{a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d,
                      tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    void Apply(double x, double y, double* ox, double* oy) const {
        *ox = a * x + c * y + tx;
        *oy = b * x + d * y + ty;
    }
    bool Inverse(Affine* out) const {
        const double det = a * d - b * c;
        if (std::fabs(det) < 1e-12) return false;
        out->a = d / det, out->b = -b / det, out->c = -c / det, out->d = a / det;
        out->tx = -(tx * out->a + ty * out->c);
        out->ty = -(tx * out->b + ty * out->d);
        return true;
    }
};

bool Visual(const Track& t) {
    return (t.flags & kTrackEnabled) && t.media && t.media->valid && t.media->handlerType == FourCC("vide");
}

const OpaqueAtom* FindAtom(const std::vector<OpaqueAtom>& atoms, OSType type) {
    for (const auto& a : atoms)
        if (a.type == type) return &a;
    return nullptr;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// One aperture kind's Fixed dimensions from 'tapt' ('clef', 'prof', 'enof').
bool Aperture(const Track& t, OSType child, double* w, double* h) {
    const OpaqueAtom* tapt = FindAtom(t.extra, FourCC("tapt"));
    if (!tapt) return false;
    const auto& p = tapt->payload;
    for (size_t at = 0; at + 8 <= p.size();) {
        const uint32_t size = Be32(p.data() + at);
        if (size < 8 || at + size > p.size()) break;
        if (Be32(p.data() + at + 4) == child && size >= 20) {
            *w = double(int32_t(Be32(p.data() + at + 12))) / 65536.0;
            *h = double(int32_t(Be32(p.data() + at + 16))) / 65536.0;
            return *w > 0 && *h > 0;
        }
        at += size;
    }
    return false;
}

// The part of the frame shown and the size it is shown at.
struct View {
    double sx = 0, sy = 0, sw = 0, sh = 0;  // in frame pixels
    double dw = 0, dh = 0;                  // in track coordinates
};

View ViewOf(const MovieObject& movie, const Track& t, int frameW, int frameH) {
    View v{0, 0, double(frameW), double(frameH), 0, 0};
    TrackDisplaySize(movie, t, &v.dw, &v.dh);
    const OSType mode = movie.properties.apertureMode;
    double ew = 0, eh = 0, cw = 0, ch = 0;
    if ((mode == FourCC("clea") || mode == FourCC("prod")) && Aperture(t, FourCC("enof"), &ew, &eh) &&
        Aperture(t, FourCC("clef"), &cw, &ch)) {
        // The clean aperture, centred in the encoded picture.
        v.sw = frameW * std::min(1.0, cw / ew);
        v.sh = frameH * std::min(1.0, ch / eh);
        v.sx = (frameW - v.sw) / 2;
        v.sy = (frameH - v.sh) / 2;
    }
    return v;
}

OSErr DrawTrack(MovieObject& movie, DrawState& state, const Track& t, TimeValue64 time, qd::GWorld& dst,
                const Affine& toBox, const Rect& box) {
    const TimeValue64 mediaTime = t.MovieToMediaTime(time, movie.model->timeScale);
    if (mediaTime < 0) return noErr;
    auto& frames = state.frames[t.media.get()];
    if (!frames) frames = std::make_unique<MediaFrames>(t.media);
    const ArgbFrame* f = nullptr;
    if (OSErr e = frames->FrameAt(mediaTime, &f)) return e;
    if (!f || f->width <= 0 || f->height <= 0) return noErr;
    const View v = ViewOf(movie, t, f->width, f->height);
    if (v.dw <= 0 || v.dh <= 0) return noErr;
    const Affine forward = Affine::Of(t.matrix).Then(Affine::Of(movie.model->matrix)).Then(toBox);
    Affine inverse;
    if (!forward.Inverse(&inverse)) return noErr;
    // The destination pixels the track can cover.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (auto [cx, cy] : {std::pair{0.0, 0.0}, {v.dw, 0.0}, {0.0, v.dh}, {v.dw, v.dh}}) {
        double ox, oy;
        forward.Apply(cx, cy, &ox, &oy);
        x0 = std::min(x0, ox), y0 = std::min(y0, oy), x1 = std::max(x1, ox), y1 = std::max(y1, oy);
    }
    const int left = std::max<int>({int(std::floor(x0)), dst.bounds.left, box.left});
    const int right = std::min<int>({int(std::ceil(x1)), dst.bounds.right, box.right});
    const int top = std::max<int>({int(std::floor(y0)), dst.bounds.top, box.top});
    const int bottom = std::min<int>({int(std::ceil(y1)), dst.bounds.bottom, box.bottom});
    // Graphics mode and operation colour from the video media header.
    int mode = ditherCopy;
    RGBColor op{0, 0, 0};
    if (t.media->mediaHeader.type == FourCC("vmhd") && t.media->mediaHeader.payload.size() >= 12) {
        const auto& p = t.media->mediaHeader.payload;
        mode = p[4] << 8 | p[5];
        op = RGBColor{uint16_t(p[6] << 8 | p[7]), uint16_t(p[8] << 8 | p[9]), uint16_t(p[10] << 8 | p[11])};
    }
    const bool copy = mode == srcCopy || mode == ditherCopy;
    const bool dither = mode == ditherCopy && dst.depth < 24;
    const uint32_t opRgb = uint32_t(op.red >> 8) << 16 | uint32_t(op.green >> 8) << 8 | (op.blue >> 8);
    // The clip region, in track coordinates.
    qd::RegionMask clip;
    bool clipped = false;
    if (const OpaqueAtom* c = FindAtom(t.extra, FourCC("clip"))) {
        const auto& p = c->payload;
        if (p.size() >= 18 && Be32(p.data() + 4) == FourCC("crgn")) {
            const uint32_t size = std::min<uint32_t>(Be32(p.data()), uint32_t(p.size()));
            Handle h = NewHandle(Size(size - 8));
            if (h) {
                std::copy(p.begin() + 8, p.begin() + size, reinterpret_cast<uint8_t*>(*h));
                clipped = qd::RasteriseRegion(h, &clip);
                DisposeHandle(h);
            }
        }
    }
    const double ku = v.sw / v.dw, kv = v.sh / v.dh;
    if (copy && !clipped && dst.depth == 32 && inverse.b == 0 && inverse.c == 0) {
        // Axis-aligned: a source column per destination column, a row at a time.
        std::vector<int> columns;
        for (int x = left; x < right; ++x) {
            const double X = inverse.a * (x + 0.5) + inverse.tx;
            if (X < 0 || X >= v.dw) {
                columns.push_back(-1);
                continue;
            }
            columns.push_back(std::clamp(int(v.sx + X * ku), 0, f->width - 1));
        }
        for (int y = top; y < bottom; ++y) {
            const double Y = inverse.d * (y + 0.5) + inverse.ty;
            if (Y < 0 || Y >= v.dh) continue;
            const uint8_t* srow = f->Row(std::clamp(int(v.sy + Y * kv), 0, f->height - 1));
            uint8_t* drow = dst.Row(y - dst.bounds.top) + 4 * size_t(left - dst.bounds.left);
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] < 0) continue;
                uint8_t* o = drow + 4 * i;
                std::memcpy(o, srow + 4 * size_t(columns[i]), 4);
                o[0] = 0xFF;
            }
        }
        return noErr;
    }
    for (int y = top; y < bottom; ++y) {
        const int dy = y - dst.bounds.top;
        double X, Y;
        inverse.Apply(left + 0.5, y + 0.5, &X, &Y);
        for (int x = left; x < right; ++x, X += inverse.a, Y += inverse.b) {
            if (X < 0 || Y < 0 || X >= v.dw || Y >= v.dh) continue;
            if (clipped && !clip.Contains(int(std::floor(X)), int(std::floor(Y)))) continue;
            const int u = std::clamp(int(v.sx + X * ku), 0, f->width - 1);
            const int w = std::clamp(int(v.sy + Y * kv), 0, f->height - 1);
            const uint8_t* s = f->Row(w) + 4 * u;
            const uint32_t sp = uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3];
            const int dx = x - dst.bounds.left;
            if (copy) {
                dst.Put(dx, dy, sp | 0xFF000000u, dither);
                continue;
            }
            if (mode == transparent) {
                if ((sp & 0xFFFFFF) != opRgb) dst.Put(dx, dy, sp | 0xFF000000u, false);
                continue;
            }
            bool skip = false;
            const uint32_t out = qd::Transfer(mode, sp, dst.Get(dx, dy), op, &skip);
            if (!skip) dst.Put(dx, dy, out, false);
        }
    }
    return noErr;
}

}  // namespace

void TrackDisplaySize(const MovieObject& movie, const Track& t, double* width, double* height) {
    *width = double(t.width) / 65536.0;
    *height = double(t.height) / 65536.0;
    const OSType mode = movie.properties.apertureMode;
    const OSType child = mode == FourCC("clea")   ? FourCC("clef")
                         : mode == FourCC("prod") ? FourCC("prof")
                         : mode == FourCC("enco") ? FourCC("enof")
                                                  : 0;
    double w = 0, h = 0;
    if (child && Aperture(t, child, &w, &h)) *width = w, *height = h;
}

OSErr ComposeMovie(MovieObject& movie, TimeValue64 time, qd::GWorld& dst, const Rect& box, const Track* only) {
    std::vector<const Track*> tracks;
    for (const auto& t : movie.model->tracks)
        if (Visual(*t) && (!only || t.get() == only)) tracks.push_back(t.get());
    if (only && tracks.empty() && only->media && only->media->handlerType == FourCC("vide")) tracks.push_back(only);
    // The tracks' natural bounds (through their matrices) map onto the box.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    const Affine movieMatrix = Affine::Of(movie.model->matrix);
    for (const auto& t : movie.model->tracks) {
        if (!Visual(*t) && t.get() != only) continue;
        double w, h;
        TrackDisplaySize(movie, *t, &w, &h);
        const Affine a = Affine::Of(t->matrix).Then(movieMatrix);
        for (auto [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
            double ox, oy;
            a.Apply(cx, cy, &ox, &oy);
            x0 = std::min(x0, ox), y0 = std::min(y0, oy), x1 = std::max(x1, ox), y1 = std::max(y1, oy);
        }
    }
    if (tracks.empty() || x1 <= x0 || y1 <= y0) return noErr;
    // The natural bounds start at the origin unless tracks lie left or above it.
    x0 = std::min(x0, 0.0), y0 = std::min(y0, 0.0);
    const double boxW = box.right - box.left, boxH = box.bottom - box.top;
    if (boxW <= 0 || boxH <= 0) return noErr;
    Affine toBox;
    toBox.a = boxW / (x1 - x0);
    toBox.d = boxH / (y1 - y0);
    toBox.tx = box.left - x0 * toBox.a;
    toBox.ty = box.top - y0 * toBox.d;
    // Higher layers are further back: drawn first.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track* a, const Track* b) { return a->layer > b->layer; });
    DrawState& state = StateOf(movie.handle);
    OSErr first = noErr;
    for (const Track* t : tracks) {
        const OSErr e = DrawTrack(movie, state, *t, time, dst, toBox, box);
        if (e && !first) first = e;
    }
    return first;
}

::GWorldPtr MovieWorld(::Movie movie) {
    auto it = States().find(movie);
    return it == States().end() ? 0 : it->second.world;
}

void SetMovieWorld(::Movie movie, ::GWorldPtr world) {
    DrawState& s = StateOf(movie);
    s.world = world;
    s.invalid = true;
}

void ForgetMovieDrawing(::Movie movie) { States().erase(movie); }

void InvalidateMovie(::Movie movie) {
    auto it = States().find(movie);
    if (it != States().end()) it->second.invalid = true;
}

void DrawMovieIfNeeded(MovieObject& movie) {
    auto it = States().find(movie.handle);
    if (it == States().end() || !it->second.world) return;
    auto world = qd::Find(it->second.world);
    if (!world) return;
    const TimeValue64 now = movie.timeBase.Time();
    if (!it->second.invalid && it->second.drawnAt == now) return;
    ComposeMovie(movie, now, *world, movie.box);
    it->second.invalid = false;
    it->second.drawnAt = now;
}

}  // namespace mtb
