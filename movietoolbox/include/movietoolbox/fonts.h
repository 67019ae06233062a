// QuickDraw text settings and font metrics: classic font numbers and names,
// the current port's font, face and size, and the metrics of that font.
// Every font is one of the DejaVu faces read through FreeType, so numbers,
// names and metrics are the same on every machine that has them. The
// current text settings are process-wide until graphics ports exist.
// Main thread only.
#pragma once
#include <cstdint>

extern "C" {

// Face bits (a Style byte).
enum : int16_t {
    bold = 0x01,
    italic = 0x02,
    underline = 0x04,
    outline = 0x08,
    shadow = 0x10,
    condense = 0x20,
    extend = 0x40,
};

// Font numbers with a fixed meaning.
enum : int16_t {
    systemFont = 0,
    applFont = 1,
};

struct FontInfo {
    int16_t ascent;   // pixels above the base line
    int16_t descent;  // pixels below it
    int16_t widMax;   // widest advance
    int16_t leading;  // extra space between lines
};

/// `name` is a Pascal string (length byte, then Mac Roman text); matching
/// ignores case. Unknown names (and nil) give 0, the system font.
void GetFNum(const unsigned char* name, int16_t* familyID);
/// Writes the font's Pascal name into `name` (room for 256 bytes); an
/// unknown number gives the empty string.
void GetFontName(int16_t familyID, unsigned char* name);
void TextFont(int16_t font);
void TextFace(int16_t face);
void TextSize(int16_t size);  // 0: the default size, 12
void GetFontInfo(FontInfo* info);

}  // extern "C"
