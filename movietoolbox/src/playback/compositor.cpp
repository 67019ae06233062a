#include "playback/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include <iconv.h>

#include "api/track_lookup.h"
#include "codecs/media_frames.h"
#include "fonts/font_table.h"
#include "model/time_code_track.h"
#include "quickdraw/regions.h"
#include "text/text_sample.h"

namespace mtb {

namespace {

struct DrawState {
    ::GWorldPtr world = 0;
    bool invalid = true;
    TimeValue64 drawnAt = -1;
    std::map<const Media*, std::unique_ptr<MediaFrames>> frames;
    std::vector<uint8_t> displayClip;  // region bytes in port coordinates; empty: none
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

bool Drawable(const Track& t) {
    if (!t.media || !t.media->valid) return false;
    const OSType h = t.media->handlerType;
    return h == FourCC("vide") || h == FourCC("text") || h == FourCC("sbtl");
}

bool Visual(const Track& t) { return (t.flags & kTrackEnabled) && Drawable(t); }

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

// A region's bytes ('crgn' payload of a 'clip' atom) rasterised; false
// when there is none or it cannot be read.
bool ClipOf(const std::vector<OpaqueAtom>& atoms, qd::RegionMask* mask) {
    const OpaqueAtom* c = FindAtom(atoms, FourCC("clip"));
    if (!c) return false;
    const auto& p = c->payload;
    if (p.size() < 18 || Be32(p.data() + 4) != FourCC("crgn")) return false;
    const uint32_t size = std::min<uint32_t>(Be32(p.data()), uint32_t(p.size()));
    if (size < 18) return false;
    Handle h = NewHandle(Size(size - 8));
    if (!h) return false;
    std::copy(p.begin() + 8, p.begin() + size, reinterpret_cast<uint8_t*>(*h));
    const bool ok = qd::RasteriseRegion(h, mask);
    DisposeHandle(h);
    return ok;
}

// How an image is laid over the destination.
struct Layer {
    const ArgbFrame* image = nullptr;
    View view;
    double ox = 0, oy = 0;     // where the image's top left lies in track coordinates
    int mode = ditherCopy;     // the transfer mode
    RGBColor op{0, 0, 0};
    bool alpha = false;        // blend by the image's alpha (keyed text)
};

void DrawLayer(const Track& t, const Layer& l, qd::GWorld& dst, const Affine& toTrackSpace, const Rect& box) {
    const ArgbFrame* f = l.image;
    const View& v = l.view;
    Affine shift;
    shift.tx = l.ox, shift.ty = l.oy;
    const Affine forward = shift.Then(toTrackSpace);
    Affine inverse;
    if (!forward.Inverse(&inverse)) return;
    // The destination pixels the image can cover.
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
    const int mode = l.mode;
    const bool copy = !l.alpha && (mode == srcCopy || mode == ditherCopy);
    const bool dither = mode == ditherCopy && dst.depth < 24;
    const uint32_t opRgb = uint32_t(l.op.red >> 8) << 16 | uint32_t(l.op.green >> 8) << 8 | (l.op.blue >> 8);
    // The track's clip region, in track coordinates.
    qd::RegionMask clip;
    const bool clipped = ClipOf(t.extra, &clip);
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
        return;
    }
    for (int y = top; y < bottom; ++y) {
        const int dy = y - dst.bounds.top;
        double X, Y;
        inverse.Apply(left + 0.5, y + 0.5, &X, &Y);
        for (int x = left; x < right; ++x, X += inverse.a, Y += inverse.b) {
            if (X < 0 || Y < 0 || X >= v.dw || Y >= v.dh) continue;
            if (clipped && !clip.Contains(int(std::floor(X + l.ox)), int(std::floor(Y + l.oy)))) continue;
            const int u = std::clamp(int(v.sx + X * ku), 0, f->width - 1);
            const int w = std::clamp(int(v.sy + Y * kv), 0, f->height - 1);
            const uint8_t* s = f->Row(w) + 4 * u;
            const uint32_t sp = uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3];
            const int dx = x - dst.bounds.left;
            if (l.alpha) {
                const uint32_t a = s[0];
                if (!a) continue;
                const uint32_t d = dst.Get(dx, dy);
                uint32_t out = 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    const uint32_t sc = sp >> shift & 0xFF, dc = d >> shift & 0xFF;
                    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                }
                dst.Put(dx, dy, out, false);
                continue;
            }
            if (copy) {
                dst.Put(dx, dy, sp | 0xFF000000u, dither);
                continue;
            }
            if (mode == transparent) {
                if ((sp & 0xFFFFFF) != opRgb) dst.Put(dx, dy, sp | 0xFF000000u, false);
                continue;
            }
            bool skip = false;
            const uint32_t out = qd::Transfer(mode, sp, dst.Get(dx, dy), l.op, &skip);
            if (!skip) dst.Put(dx, dy, out, false);
        }
    }
}

Affine TrackSpace(const MovieObject& movie, const Track& t, const Affine& toBox) {
    return Affine::Of(t.matrix).Then(Affine::Of(movie.model->matrix)).Then(toBox);
}

OSErr DrawVideoTrack(MovieObject& movie, DrawState& state, const Track& t, TimeValue64 time, qd::GWorld& dst,
                     const Affine& toBox, const Rect& box) {
    const TimeValue64 mediaTime = t.MovieToMediaTime(time, movie.model->timeScale);
    if (mediaTime < 0) return noErr;
    auto& frames = state.frames[t.media.get()];
    if (!frames) frames = std::make_unique<MediaFrames>(t.media);
    const ArgbFrame* f = nullptr;
    if (OSErr e = frames->FrameAt(mediaTime, &f)) return e;
    if (!f || f->width <= 0 || f->height <= 0) return noErr;
    Layer l;
    l.image = f;
    l.view = ViewOf(movie, t, f->width, f->height);
    if (l.view.dw <= 0 || l.view.dh <= 0) return noErr;
    // Graphics mode and operation colour from the video media header.
    if (t.media->mediaHeader.type == FourCC("vmhd") && t.media->mediaHeader.payload.size() >= 12) {
        const auto& p = t.media->mediaHeader.payload;
        l.mode = p[4] << 8 | p[5];
        l.op = RGBColor{uint16_t(p[6] << 8 | p[7]), uint16_t(p[8] << 8 | p[9]), uint16_t(p[10] << 8 | p[11])};
    }
    DrawLayer(t, l, dst, TrackSpace(movie, t, toBox), box);
    return noErr;
}

// Text: code points of a sample's bytes (Mac Roman for classic samples,
// UTF-8 for timed text), each with the offset style runs count in: the
// byte for classic samples, the character for timed text.
std::vector<std::pair<char32_t, uint32_t>> CodePoints(const std::string& bytes, bool utf8) {
    std::vector<std::pair<char32_t, uint32_t>> out;
    if (utf8) {
        for (size_t i = 0; i < bytes.size();) {
            const uint8_t b = uint8_t(bytes[i]);
            const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
            if (!n || i + n > bytes.size()) {
                out.emplace_back(U'\uFFFD', uint32_t(out.size()));
                ++i;
                continue;
            }
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n; ++k) c = c << 6 | (uint8_t(bytes[i + k]) & 0x3F);
            out.emplace_back(c, uint32_t(out.size()));
            i += size_t(n);
        }
        return out;
    }
    iconv_t cd = iconv_open("UTF-32LE", "MACINTOSH");
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        char32_t c = b;
        if (b >= 0x80 && cd != iconv_t(-1)) {
            char in[1] = {char(b)};
            uint8_t o[4] = {};
            char* ip = in;
            char* op = reinterpret_cast<char*>(o);
            size_t il = 1, ol = 4;
            c = iconv(cd, &ip, &il, &op, &ol) == size_t(-1) ? U'\uFFFD'
                                                             : char32_t(o[0] | o[1] << 8 | o[2] << 16 | o[3] << 24);
        }
        out.emplace_back(c, uint32_t(i));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    return out;
}

uint32_t Argb16(const Color16& c, uint8_t alpha = 0xFF) {
    return uint32_t(alpha) << 24 | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

void PutArgb(ArgbFrame& f, int x, int y, uint32_t p) {
    uint8_t* d = f.Row(y) + 4 * x;
    d[0] = uint8_t(p >> 24), d[1] = uint8_t(p >> 16), d[2] = uint8_t(p >> 8), d[3] = uint8_t(p);
}

// Lays `color` over pixel (x, y) of `f` with coverage `cov`: opaque pixels
// mix, transparent ones (keyed) take the colour with the coverage as alpha.
void Cover(ArgbFrame& f, int x, int y, uint32_t color, uint8_t cov) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    uint8_t* d = f.Row(y) + 4 * x;
    const uint32_t a = cov;
    for (int i = 1; i < 4; ++i) {
        const uint32_t sc = color >> (8 * (3 - i)) & 0xFF;
        d[i] = d[0] ? uint8_t((sc * a + d[i] * (255 - a) + 127) / 255) : uint8_t(sc);
    }
    d[0] = std::max<uint8_t>(d[0], cov);
}

struct TextRun {
    uint16_t font = 0, size = 12;
    uint8_t face = 0;
    uint32_t color = 0xFF000000u;
};

// Draws lines of text into `f` (of the text box's size): each line's runs
// in their fonts, justified, lines from the top (or centred, or from the
// bottom).
void LayOutText(ArgbFrame& f, const std::vector<std::pair<char32_t, uint32_t>>& chars,
                const std::vector<TextStyle>& styles, const TextStyle& fallback, bool timed, int horizontal,
                int vertical) {
    auto runAt = [&](uint32_t offset) {
        const TextStyle* s = &fallback;
        for (const auto& st : styles)
            if (st.startChar <= offset && (!timed || offset < st.endChar)) s = &st;
        TextRun r;
        r.font = s->font, r.size = s->size ? s->size : 12, r.face = s->face, r.color = Argb16(s->color);
        return r;
    };
    struct Line {
        std::vector<std::pair<char32_t, TextRun>> chars;
        int width = 0, ascent = 0, height = 0;
    };
    std::vector<Line> lines(1);
    for (const auto& [c, at] : chars) {
        if (c == U'\r' || c == U'\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().chars.emplace_back(c, runAt(at));
    }
    for (auto& line : lines) {
        const TextRun base = line.chars.empty() ? runAt(0) : line.chars.front().second;
        const auto m0 = MetricsOf(int16_t(base.font), base.face, int16_t(base.size));
        line.ascent = m0 ? m0->ascent : base.size;
        line.height = m0 ? m0->ascent + m0->descent + m0->leading : base.size;
        for (const auto& [c, r] : line.chars) {
            const int adv = DrawText(int16_t(r.font), r.face, int16_t(r.size), std::u32string(1, c), 0, 0, nullptr);
            line.width += std::max(0, adv);
            if (const auto m = MetricsOf(int16_t(r.font), r.face, int16_t(r.size))) {
                line.ascent = std::max<int>(line.ascent, m->ascent);
                line.height = std::max<int>(line.height, m->ascent + m->descent + m->leading);
            }
        }
    }
    int total = 0;
    for (const auto& line : lines) total += line.height;
    int y = vertical > 0 ? (f.height - total) / 2 : vertical < 0 ? f.height - total : 0;
    for (const auto& line : lines) {
        int x = horizontal > 0 ? (f.width - line.width) / 2 : horizontal < 0 ? f.width - line.width : 0;
        const int baseline = y + line.ascent;
        for (const auto& [c, r] : line.chars) {
            const uint32_t color = r.color;
            const int adv = DrawText(int16_t(r.font), r.face, int16_t(r.size), std::u32string(1, c), x, baseline,
                                     [&](int px, int py, uint8_t cov) { Cover(f, px, py, color, cov); });
            x += std::max(0, adv);
        }
        y += line.height;
    }
}

constexpr int32_t kTextDontDisplay = 0x1, kTextKeyed = 0x4000;

OSErr DrawTextTrack(MovieObject& movie, const Track& t, TimeValue64 time, qd::GWorld& dst, const Affine& toBox,
                    const Rect& box, const Rect& natural) {
    const TimeValue64 mediaTime = t.MovieToMediaTime(time, movie.model->timeScale);
    if (mediaTime < 0) return noErr;
    const auto& st = t.media->samples;
    SampleInfo info;
    const uint32_t n = st.SampleAtTime(mediaTime);
    if (!n || !st.Info(n, &info) || mediaTime >= info.decodeTime + TimeValue64(info.duration)) return noErr;
    if (info.descriptionIndex < 1 || info.descriptionIndex > st.descriptions.size()) return noErr;
    const SampleDescription& d = st.descriptions[info.descriptionIndex - 1];
    if (d.format != kTextType && d.format != kTimedTextType) return noErr;
    // Some writers put a timed text description (and samples) under 'text':
    // its font table atom follows the 30 bytes of fixed fields.
    const auto& ext = d.extensions;
    const OSType layout = d.format == kTextType && ext.size() >= 38 && Be32(ext.data() + 34) == FourCC("ftab")
                              ? kTimedTextType
                              : d.format;
    TextDescription td;
    ParseTextDescription(layout, ext, &td);
    std::vector<uint8_t> bytes;
    if (OSErr e = t.media->ReadSample(n, &bytes)) return e;
    TextSample sample;
    ParseTextSample(layout, bytes.data(), bytes.size(), &sample);
    const bool timed = layout == kTimedTextType;
    if (!timed && (td.displayFlags & kTextDontDisplay)) return noErr;
    // The text box in track coordinates: the track's whole area when empty;
    // for a track of no size either, a strip of the text's lines at the
    // bottom of the movie's other tracks.
    TextBox tb = td.box;
    if (tb.right <= tb.left || tb.bottom <= tb.top)
        tb = TextBox{0, 0, int16_t(std::clamp(t.height >> 16, 0, 4096)), int16_t(std::clamp(t.width >> 16, 0, 4096))};
    if (tb.right <= tb.left || tb.bottom <= tb.top) {
        const auto m = MetricsOf(int16_t(td.defaultStyle.font), td.defaultStyle.face,
                                 int16_t(td.defaultStyle.size ? td.defaultStyle.size : 12));
        const int lineHeight = m ? m->ascent + m->descent + m->leading : 16;
        const int lines = 1 + int(std::count_if(sample.text.begin(), sample.text.end(), [](char c) { return c == '\r' || c == '\n'; }));
        const int h = std::min(lines * lineHeight + 4, std::max(0, natural.bottom - natural.top));
        tb = TextBox{int16_t(natural.bottom - h), natural.left, natural.bottom, natural.right};
    }
    const int w = std::min(tb.right - tb.left, 4096), h = std::min(tb.bottom - tb.top, 4096);
    if (w <= 0 || h <= 0) return noErr;
    ArgbFrame f;
    f.Resize(w, h);
    const bool keyed = timed ? td.backgroundAlpha < 0xFF : (td.displayFlags & kTextKeyed) != 0;
    const uint32_t bg = keyed ? 0 : Argb16(td.background);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutArgb(f, x, y, bg);
    const int horizontal = timed ? td.horizontalJustification : td.justification == 1 ? 1 : td.justification == -1 ? -1 : 0;
    const int vertical = timed ? td.verticalJustification : 0;
    TextStyle fallback = td.defaultStyle;
    if (!fallback.size) fallback.size = 12;
    if (!timed && !td.fontName.empty()) {
        if (auto number = FontNumberOf(td.fontName)) fallback.font = uint16_t(*number);
    }
    // Font numbers through the sample's or the description's font table.
    std::vector<TextStyle> styles = sample.styles;
    const auto& fonts = !sample.fonts.empty() ? sample.fonts : td.fonts;
    auto mapFont = [&](TextStyle& s) {
        for (const auto& e : fonts)
            if (e.number == s.font) {
                s.font = uint16_t(FontNumberOf(e.name).value_or(0));
                return;
            }
    };
    for (auto& s : styles) mapFont(s);
    mapFont(fallback);
    LayOutText(f, CodePoints(sample.text, timed), styles, fallback, timed, horizontal, vertical);
    Layer l;
    l.image = &f;
    l.view = View{0, 0, double(w), double(h), double(w), double(h)};
    l.ox = tb.left, l.oy = tb.top;
    l.mode = srcCopy;
    l.alpha = keyed;
    DrawLayer(t, l, dst, TrackSpace(movie, t, toBox), box);
    return noErr;
}

bool ShowsTimeCode(MovieObject& movie, const Track& t, TCTextOptions* options) {
    const ::MediaHandler mh = HandlerHandleOf(movie, t.media);
    MediaHandlerObject* h = mh ? LookupHandler(mh) : nullptr;
    if (!h || !(h->state.timeCodeFlags & tcdShowTimeCode)) return false;
    *options = h->state.textOptions;
    return true;
}

// A shown time code track: its time code at the time as hh:mm:ss:ff in its
// text options, at the bottom left of the movie box.
OSErr DrawTimeCodeTrack(MovieObject& movie, const Track& t, TimeValue64 time, qd::GWorld& dst, const Rect& box) {
    TCTextOptions o{};
    if (!ShowsTimeCode(movie, t, &o)) return noErr;
    const TimeValue64 mediaTime = t.MovieToMediaTime(time, movie.model->timeScale);
    if (mediaTime < 0) return noErr;
    TimeCodeAt at;
    if (TimeCodeAtMediaTime(*t.media, mediaTime, &at)) return noErr;
    const std::string text = TimeCodeToString(at.def, at.record);
    std::u32string chars(text.begin(), text.end());
    const int16_t size = o.txSize > 0 ? o.txSize : 12;
    const auto m = MetricsOf(o.txFont, int16_t(o.txFace), size);
    if (!m) return noErr;
    const int w = DrawText(o.txFont, int16_t(o.txFace), size, chars, 0, 0, nullptr) + 4;
    const int h = m->ascent + m->descent + 2;
    if (w <= 4 || h <= 2) return noErr;
    ArgbFrame f;
    f.Resize(w, h);
    const Color16 back{o.backColor.red, o.backColor.green, o.backColor.blue};
    const Color16 fore{o.foreColor.red, o.foreColor.green, o.foreColor.blue};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutArgb(f, x, y, Argb16(back));
    const uint32_t color = Argb16(fore);
    DrawText(o.txFont, int16_t(o.txFace), size, chars, 2, 1 + m->ascent,
             [&](int px, int py, uint8_t cov) { Cover(f, px, py, color, cov); });
    Layer l;
    l.image = &f;
    l.view = View{0, 0, double(w), double(h), double(w), double(h)};
    l.mode = srcCopy;
    Affine place;
    place.tx = box.left, place.ty = box.bottom - h;
    Track unclipped;
    DrawLayer(unclipped, l, dst, place, box);
    return noErr;
}

bool IsText(const Track& t) {
    return t.media->handlerType == FourCC("text") || t.media->handlerType == FourCC("sbtl");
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
    if (only && tracks.empty() && Drawable(*only)) tracks.push_back(only);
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
    const Rect natural{int16_t(std::clamp(y0, -32768.0, 32767.0)), int16_t(std::clamp(x0, -32768.0, 32767.0)),
                       int16_t(std::clamp(y1, -32768.0, 32767.0)), int16_t(std::clamp(x1, -32768.0, 32767.0))};
    // Higher layers are further back: drawn first.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track* a, const Track* b) { return a->layer > b->layer; });
    DrawState& state = StateOf(movie.handle);
    // The movie's clip region (movie coordinates) and its display clip
    // region (port coordinates) cut what the tracks drew: outside them the
    // port keeps its pixels.
    qd::RegionMask movieClip, displayClip;
    const bool movieClipped = ClipOf(movie.model->extra, &movieClip);
    bool displayClipped = false;
    if (!state.displayClip.empty()) {
        Handle h = NewHandle(Size(state.displayClip.size()));
        if (h) {
            std::copy(state.displayClip.begin(), state.displayClip.end(), reinterpret_cast<uint8_t*>(*h));
            displayClipped = qd::RasteriseRegion(h, &displayClip);
            DisposeHandle(h);
        }
    }
    const int cl = std::max<int>(box.left, dst.bounds.left), cr = std::min<int>(box.right, dst.bounds.right);
    const int ct = std::max<int>(box.top, dst.bounds.top), cb = std::min<int>(box.bottom, dst.bounds.bottom);
    std::vector<uint32_t> before;
    if ((movieClipped || displayClipped) && cl < cr && ct < cb) {
        before.reserve(size_t(cr - cl) * size_t(cb - ct));
        for (int y = ct; y < cb; ++y)
            for (int x = cl; x < cr; ++x) before.push_back(dst.Get(x - dst.bounds.left, y - dst.bounds.top));
    }
    OSErr first = noErr;
    for (const Track* t : tracks) {
        const OSErr e = IsText(*t) ? DrawTextTrack(movie, *t, time, dst, toBox, box, natural)
                                   : DrawVideoTrack(movie, state, *t, time, dst, toBox, box);
        if (e && !first) first = e;
    }
    // Shown time code tracks, over the picture.
    if (!only)
        for (const auto& t : movie.model->tracks)
            if ((t->flags & kTrackEnabled) && t->media && t->media->valid && t->media->handlerType == kTimeCodeType)
                DrawTimeCodeTrack(movie, *t, time, dst, box);
    if (!before.empty()) {
        Affine fromBox;
        toBox.Inverse(&fromBox);
        size_t i = 0;
        for (int y = ct; y < cb; ++y)
            for (int x = cl; x < cr; ++x, ++i) {
                bool inside = !displayClipped || displayClip.Contains(x, y);
                if (inside && movieClipped) {
                    double mx, my;
                    fromBox.Apply(x + 0.5, y + 0.5, &mx, &my);
                    inside = movieClip.Contains(int(std::floor(mx)), int(std::floor(my)));
                }
                if (!inside) dst.Put(x - dst.bounds.left, y - dst.bounds.top, before[i], false);
            }
    }
    return first;
}

std::vector<uint8_t> DisplayClipOf(::Movie movie) {
    auto it = States().find(movie);
    return it == States().end() ? std::vector<uint8_t>{} : it->second.displayClip;
}

void SetDisplayClip(::Movie movie, std::vector<uint8_t> region) {
    DrawState& s = StateOf(movie);
    s.displayClip = std::move(region);
    s.invalid = true;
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
    // A frame that cannot be drawn is reported through GetMoviesError.
    if (const OSErr e = ComposeMovie(movie, now, *world, movie.box)) SetError(e);
    it->second.invalid = false;
    it->second.drawnAt = now;
}

}  // namespace mtb
