// The engine's fonts: the fixed table of font numbers and names, each
// mapped to a DejaVu face, and the metrics FreeType reports for a font at a
// size. No QuickDraw state here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mtb {

struct FontMetrics {
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t widMax = 0;
    int16_t leading = 0;
};

/// The font number of `name` (case ignored); nullopt when no font has it.
std::optional<int16_t> FontNumberOf(std::string_view name);
/// The name of font `number`; empty when there is none.
std::string FontNameOf(int16_t number);
/// The metrics of font `number` (unknown numbers use the system font) with
/// face bits `face` at `size` pixels (at 72 dpi a point is a pixel; sizes
/// below 1 use 12). nullopt when the font files cannot be read.
std::optional<FontMetrics> MetricsOf(int16_t number, int16_t face, int16_t size);

/// Where the DejaVu files are looked for.
constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu";

}  // namespace mtb
