// The font table and FreeType metrics. Faces are opened once and kept for
// the process; FreeType is used only from the main thread.
#include "fonts/font_table.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>

namespace mtb {
namespace {

enum class Family { Sans, Serif, Mono };

struct FontEntry {
    int16_t number;
    const char* name;
    Family family;
};

// Classic numbers keep their classic names; each maps to the DejaVu family
// closest in kind. The DejaVu names themselves come after, so documents that
// name the real faces find them too.
constexpr std::array kFonts{
    FontEntry{0, "System", Family::Sans},       FontEntry{1, "Application", Family::Sans},
    FontEntry{2, "New York", Family::Serif},    FontEntry{3, "Geneva", Family::Sans},
    FontEntry{4, "Monaco", Family::Mono},       FontEntry{20, "Times", Family::Serif},
    FontEntry{21, "Helvetica", Family::Sans},   FontEntry{22, "Courier", Family::Mono},
    FontEntry{23, "Symbol", Family::Sans},      FontEntry{1024, "DejaVu Sans", Family::Sans},
    FontEntry{1025, "DejaVu Serif", Family::Serif}, FontEntry{1026, "DejaVu Sans Mono", Family::Mono},
};

const FontEntry* EntryOf(int16_t number) {
    for (const auto& f : kFonts)
        if (f.number == number) return &f;
    return nullptr;
}

std::string FileOf(Family family, bool boldFace) {
    static constexpr const char* kBase[] = {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono"};
    return std::string(kFontDirectory) + "/" + kBase[int(family)] + (boldFace ? "-Bold" : "") + ".ttf";
}

struct FreeType {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;  // by file; null: could not be opened
    FreeType() {
        if (FT_Init_FreeType(&library)) library = nullptr;
    }
    ~FreeType() {
        for (auto& [file, face] : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FT_Face Face(const std::string& file) {
        auto [it, added] = faces.emplace(file, nullptr);
        if (added && library && FT_New_Face(library, file.c_str(), 0, &it->second)) it->second = nullptr;
        return it->second;
    }
};

FreeType& Fonts() {
    static FreeType fonts;
    return fonts;
}

int16_t Pixels(FT_Pos value26_6) { return int16_t(std::clamp<FT_Pos>((value26_6 + 63) / 64, -32768, 32767)); }

}  // namespace

std::optional<int16_t> FontNumberOf(std::string_view name) {
    auto same = [name](const char* candidate) {
        std::string_view c(candidate);
        return c.size() == name.size() && std::equal(c.begin(), c.end(), name.begin(), [](char a, char b) {
                   return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
               });
    };
    for (const auto& f : kFonts)
        if (same(f.name)) return f.number;
    return std::nullopt;
}

std::string FontNameOf(int16_t number) {
    const FontEntry* f = EntryOf(number);
    return f ? f->name : "";
}

std::optional<FontMetrics> MetricsOf(int16_t number, int16_t face, int16_t size) {
    const FontEntry* f = EntryOf(number);
    if (!f) f = &kFonts[0];
    if (size < 1) size = 12;
    FT_Face ft = Fonts().Face(FileOf(f->family, face & 0x01));
    if (!ft || FT_Set_Char_Size(ft, 0, FT_F26Dot6(size) * 64, 72, 72)) return std::nullopt;
    // Scaled metrics are already whole pixels: ascender rounded up, descender down.
    const FT_Size_Metrics& m = ft->size->metrics;
    FontMetrics out;
    out.ascent = Pixels(m.ascender);
    out.descent = Pixels(-m.descender);
    out.widMax = Pixels(m.max_advance);
    out.leading = int16_t(std::max(0, Pixels(m.height) - out.ascent - out.descent));
    return out;
}

int DrawText(int16_t number, int16_t face, int16_t size, const std::u32string& text, int x, int y,
             const std::function<void(int, int, uint8_t)>& plot) {
    const FontEntry* f = EntryOf(number);
    if (!f) f = &kFonts[0];
    if (size < 1) size = 12;
    FT_Face ft = Fonts().Face(FileOf(f->family, face & 0x01));
    if (!ft || FT_Set_Char_Size(ft, 0, FT_F26Dot6(size) * 64, 72, 72)) return -1;
    // Italic: a shear of about 12 degrees.
    FT_Matrix shear{0x10000, (face & 0x02) ? 0x3800 : 0, 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
    FT_Pos pen = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(ft, FT_ULong(c), plot ? FT_LOAD_RENDER : FT_LOAD_DEFAULT)) continue;
        const FT_GlyphSlot g = ft->glyph;
        if (plot) {
            const FT_Bitmap& b = g->bitmap;
            const int left = x + int(pen >> 6) + g->bitmap_left, top = y - g->bitmap_top;
            for (unsigned r = 0; r < b.rows; ++r) {
                const uint8_t* row = b.buffer + ptrdiff_t(r) * b.pitch;
                for (unsigned col = 0; col < b.width; ++col) {
                    uint8_t cov = 0;
                    if (b.pixel_mode == FT_PIXEL_MODE_GRAY) cov = row[col];
                    else if (b.pixel_mode == FT_PIXEL_MODE_MONO) cov = (row[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0;
                    if (cov) plot(left + int(col), top + int(r), cov);
                }
            }
        }
        pen += g->advance.x;
    }
    FT_Set_Transform(ft, nullptr, nullptr);
    return int((pen + 63) >> 6);
}

}  // namespace mtb
