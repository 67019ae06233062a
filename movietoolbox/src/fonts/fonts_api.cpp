// GetFNum, GetFontName, TextFont/Face/Size and GetFontInfo over the font
// table, with the current text settings kept process-wide.
#include "movietoolbox/fonts.h"

#include <cstring>
#include <string>

#include "fonts/font_table.h"

namespace {

struct TextSettings {
    int16_t font = systemFont;
    int16_t face = 0;
    int16_t size = 0;
};

TextSettings& Current() {
    static TextSettings settings;
    return settings;
}

}  // namespace

extern "C" {

void GetFNum(const unsigned char* name, int16_t* familyID) {
    if (!familyID) return;
    *familyID = systemFont;
    if (!name) return;
    const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    if (auto n = mtb::FontNumberOf(text)) *familyID = *n;
}

void GetFontName(int16_t familyID, unsigned char* name) {
    if (!name) return;
    const std::string text = mtb::FontNameOf(familyID).substr(0, 255);
    name[0] = uint8_t(text.size());
    std::memcpy(name + 1, text.data(), text.size());
}

void TextFont(int16_t font) { Current().font = font; }
void TextFace(int16_t face) { Current().face = face; }
void TextSize(int16_t size) { Current().size = size; }

void GetFontInfo(FontInfo* info) {
    if (!info) return;
    const TextSettings& s = Current();
    const mtb::FontMetrics m = mtb::MetricsOf(s.font, s.face, s.size).value_or(mtb::FontMetrics{});
    *info = FontInfo{m.ascent, m.descent, m.widMax, m.leading};
}

}  // extern "C"
