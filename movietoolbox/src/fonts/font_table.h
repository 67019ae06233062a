// The engine's fonts: the fixed table of font numbers and names, each
// mapped to a DejaVu face, and the metrics FreeType reports for a font at a
// size. No QuickDraw state here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <functional>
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

/// Draws `text` (Unicode code points) in font `number` with face bits
/// `face` (bold, italic) at `size` pixels, its pen starting at x on the
/// baseline y: `plot` gets each covered pixel with its coverage (1-255).
/// A null `plot` only measures. Returns the advance in pixels, or -1 when
/// the font files cannot be read.
int DrawText(int16_t number, int16_t face, int16_t size, const std::u32string& text, int x, int y,
             const std::function<void(int x, int y, uint8_t coverage)>& plot);

/// Where the DejaVu files are looked for.
constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu";

}  // namespace mtb
