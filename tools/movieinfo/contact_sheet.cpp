#include "contact_sheet.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/media_frames.h"

namespace mtb {
namespace {

constexpr int kMargin = 8;
constexpr int kScale = 2;               // font pixels per glyph dot
constexpr int kGlyphW = 3, kGlyphH = 5;  // dots
constexpr int kLabelHeight = kGlyphH * kScale + 6;
constexpr uint8_t kBackground = 40, kInk = 235;

// A 3x5 font of what times need: digits, ':' and '.'.
const char* Glyph(char c) {
    static const char* digits[10] = {"###"
                                     "# #"
                                     "# #"
                                     "# #"
                                     "###",
                                     " # "
                                     "## "
                                     " # "
                                     " # "
                                     "###",
                                     "###"
                                     "  #"
                                     "###"
                                     "#  "
                                     "###",
                                     "###"
                                     "  #"
                                     "###"
                                     "  #"
                                     "###",
                                     "# #"
                                     "# #"
                                     "###"
                                     "  #"
                                     "  #",
                                     "###"
                                     "#  "
                                     "###"
                                     "  #"
                                     "###",
                                     "###"
                                     "#  "
                                     "###"
                                     "# #"
                                     "###",
                                     "###"
                                     "  #"
                                     "  #"
                                     "  #"
                                     "  #",
                                     "###"
                                     "# #"
                                     "###"
                                     "# #"
                                     "###",
                                     "###"
                                     "# #"
                                     "###"
                                     "  #"
                                     "###"};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c == ':') return "   "
                         " # "
                         "   "
                         " # "
                         "   ";
    if (c == '.') return "   "
                         "   "
                         "   "
                         "   "
                         " # ";
    return "               ";
}

struct Rgb {
    int width, height;
    std::vector<uint8_t> px;
    uint8_t* At(int x, int y) { return px.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

void Text(Rgb& sheet, int x, int y, const std::string& text) {
    for (char c : text) {
        const char* g = Glyph(c);
        for (int gy = 0; gy < kGlyphH; ++gy)
            for (int gx = 0; gx < kGlyphW; ++gx)
                if (g[gy * kGlyphW + gx] == '#')
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx) {
                            const int px = x + gx * kScale + dx, py = y + gy * kScale + dy;
                            if (px >= 0 && py >= 0 && px < sheet.width && py < sheet.height)
                                std::memset(sheet.At(px, py), kInk, 3);
                        }
        x += (kGlyphW + 1) * kScale;
    }
}

// The frame shrunk into w x h at (x0, y0): each pixel the mean of the
// source pixels it covers.
void Shrink(const ArgbFrame& f, Rgb& sheet, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const int sy0 = int(int64_t(y) * f.height / h), sy1 = std::max(sy0 + 1, int(int64_t(y + 1) * f.height / h));
        for (int x = 0; x < w; ++x) {
            const int sx0 = int(int64_t(x) * f.width / w), sx1 = std::max(sx0 + 1, int(int64_t(x + 1) * f.width / w));
            uint64_t sum[3] = {0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                const uint8_t* row = f.Row(sy);
                for (int sx = sx0; sx < sx1; ++sx)
                    for (int k = 0; k < 3; ++k) sum[k] += row[sx * 4 + 1 + k];
            }
            const uint64_t n = uint64_t(sy1 - sy0) * uint64_t(sx1 - sx0);
            uint8_t* out = sheet.At(x0 + x, y0 + y);
            for (int k = 0; k < 3; ++k) out[k] = uint8_t((sum[k] + n / 2) / n);
        }
    }
}

const Track* VideoTrack(const Movie& movie) {
    for (const auto& t : movie.tracks)
        if ((t->flags & kTrackEnabled) && t->media && t->media->valid && t->media->handlerType == FourCC("vide") &&
            t->media->samples.sampleCount() > 0)
            return t.get();
    return nullptr;
}

}  // namespace

std::string SheetTimeText(double seconds) {
    const long tenths = std::lround(std::max(0.0, seconds) * 10);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}

bool WriteContactSheet(const Movie& movie, const std::string& pngPath, const ContactSheetLayout& layout,
                       std::string* why) {
    const Track* track = VideoTrack(movie);
    if (!track) {
        *why = "no video track to show";
        return false;
    }
    MediaFrames frames(track->media);
    const TimeValue64 duration = movie.Duration();
    const int count = std::max(1, layout.count), columns = std::max(1, std::min(layout.columns, count));
    // Pictures of each time first: the first one gives the thumbnail's shape.
    std::vector<ArgbFrame> pictures(static_cast<size_t>(count));
    std::vector<bool> shown(static_cast<size_t>(count), false);
    std::vector<double> times(static_cast<size_t>(count));
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        const TimeValue64 t = duration * i / count;
        times[size_t(i)] = movie.timeScale > 0 ? double(t) / movie.timeScale : 0;
        const TimeValue64 mediaTime = track->MovieToMediaTime(t, movie.timeScale);
        if (mediaTime < 0) continue;  // an empty edit: nothing shown then
        const ArgbFrame* f = nullptr;
        const OSErr err = frames.FrameAt(mediaTime, &f);
        if (err != noErr || !f || f->width <= 0 || f->height <= 0) {
            *why = "the picture at " + SheetTimeText(times[size_t(i)]) + " does not decode (error " +
                   std::to_string(err) + ")";
            return false;
        }
        pictures[size_t(i)] = *f;
        shown[size_t(i)] = true;
        if (!width) {
            width = std::min(layout.thumbWidth, f->width);
            height = std::max(1, int(std::lround(double(f->height) * width / f->width)));
        }
    }
    if (!width) {
        *why = "the video track shows nothing";
        return false;
    }
    auto textWidth = [](const std::string& t) { return int(t.size()) * (kGlyphW + 1) * kScale - kScale; };
    // A cell is as wide as its picture or its time, whichever is wider.
    int cell = width;
    for (double t : times) cell = std::max(cell, textWidth(SheetTimeText(t)));
    const int rows = (count + columns - 1) / columns;
    Rgb sheet{kMargin + columns * (cell + kMargin), kMargin + rows * (height + kLabelHeight + kMargin), {}};
    sheet.px.assign(size_t(sheet.width) * size_t(sheet.height) * 3, kBackground);
    for (int i = 0; i < count; ++i) {
        const int x = kMargin + (i % columns) * (cell + kMargin);
        const int y = kMargin + (i / columns) * (height + kLabelHeight + kMargin);
        if (shown[size_t(i)]) Shrink(pictures[size_t(i)], sheet, x + (cell - width) / 2, y, width, height);
        const std::string label = SheetTimeText(times[size_t(i)]);
        Text(sheet, x + (cell - textWidth(label)) / 2, y + height + 4, label);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(sheet.width);
    png.height = png_uint_32(sheet.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, pngPath.c_str(), 0, sheet.px.data(), 0, nullptr)) {
        *why = "cannot write " + pngPath + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace mtb
