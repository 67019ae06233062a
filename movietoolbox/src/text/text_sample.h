// Text samples and text sample descriptions, in both formats the engine
// reads: the classic 'text' one (16-bit length, the text, then 'styl' with
// 20-byte style records, 'ftab', 'hlit', 'hclr', 'dlay' atoms) and the
// 3GPP timed text 'tx3g' one (16-bit length, UTF-8, 12-byte style records,
// RGBA colours). Samples are built in the classic format only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

constexpr OSType kTextType = FourCC("text");
constexpr OSType kTimedTextType = FourCC("tx3g");

/// Colour with 16-bit components (8-bit ones are widened by repeating them).
struct Color16 {
    uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const Color16&) const = default;
};

struct TextBox {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const TextBox&) const = default;
};

/// One style run. Classic samples give the start only (a run ends where the
/// next one starts); timed text gives both ends.
struct TextStyle {
    uint32_t startChar = 0;
    uint32_t endChar = 0;
    int16_t height = 0;
    int16_t ascent = 0;
    uint16_t font = 0;
    uint8_t face = 0;
    uint16_t size = 0;
    Color16 color;
    uint8_t alpha = 0xff;  // timed text only
    bool operator==(const TextStyle&) const = default;
};

struct FontEntry16 {
    uint16_t number = 0;
    std::string name;
    bool operator==(const FontEntry16&) const = default;
};

struct TextSample {
    std::string text;                     // bytes as stored (Mac Roman or UTF-8)
    std::vector<TextStyle> styles;
    std::vector<FontEntry16> fonts;       // 'ftab'
    std::optional<std::pair<uint32_t, uint32_t>> highlight;  // 'hlit' start, end
    std::optional<Color16> highlightColor;                   // 'hclr'
    std::optional<int32_t> scrollDelay;                      // 'dlay'
    bool operator==(const TextSample&) const = default;
};

/// Parses a sample of `format` ('text' or 'tx3g'; anything else reads as
/// classic). Atoms after the text that are cut short or unknown are
/// skipped; false only when the length prefix itself is missing or runs
/// past the sample (the text is then cut to what is there).
bool ParseTextSample(OSType format, const uint8_t* data, size_t size, TextSample* out);
/// A classic sample: length, text (at most 65535 bytes), then the atoms
/// that are set.
std::vector<uint8_t> BuildTextSample(const TextSample& sample);

/// The fields of a text sample description after the data reference index.
struct TextDescription {
    int32_t displayFlags = 0;
    int32_t justification = 0;   // classic: 1 centre, 0 default, -1 right, -2 left
    Color16 background{0xffff, 0xffff, 0xffff};
    TextBox box;
    TextStyle defaultStyle;
    std::string fontName;        // classic only
    // Timed text only.
    int8_t horizontalJustification = 0;
    int8_t verticalJustification = 0;
    uint8_t backgroundAlpha = 0xff;
    std::vector<FontEntry16> fonts;
    bool operator==(const TextDescription&) const = default;
};

/// Parses `bytes` (the description after its data reference index) of
/// `format`; fields past the end of a short entry keep their defaults, and
/// false says the entry was cut before the default style.
// Whether a 'text' description has the 42-byte fixed part of earlier files.
bool IsLegacyTextDescription(const std::vector<uint8_t>& bytes);
bool ParseTextDescription(OSType format, const std::vector<uint8_t>& bytes, TextDescription* out);
/// The classic layout: flags, justification, background, box, the default
/// style record (start, height, ascent, font, face, size, colour), then the
/// font name as a Pascal string.
std::vector<uint8_t> BuildTextDescription(const TextDescription& description);

}  // namespace mtb
