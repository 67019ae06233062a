// Readers of the two styled-text data formats. Both take bytes that come from
// files and the clipboard: they read only inside the data they are given, and
// a truncated or inconsistent blob yields the records read before the fault.
// Core: no host types.
//
// Run-table form (little-endian): a signed 16-bit run count, then 20 bytes
// per run: start (4), line height (2), ascent (2, unused), font number (2),
// unused (1), face bits (1), text size (2), red, green, blue (2 each).
//
// Per-character form: records back to back, each a flags byte (bit 0 bold,
// 1 italic, 2 underline, 3 a font name follows, 4 a colour follows), then
// when bit 3 a length byte and that many name bytes, when bit 4 the red,
// blue and green bytes in that order, and last the text size byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace maincore {

constexpr size_t kRunTableHeaderBytes = 2;
constexpr size_t kRunTableRecordBytes = 20;

struct RunTableRun {
    uint32_t start = 0;  // byte offset into the text
    uint16_t lineHeight = 0;
    uint16_t fontNumber = 0;
    uint8_t face = 0;  // 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow, 32 condense, 64 extend
    uint16_t textSize = 0;
    uint16_t red = 0, green = 0, blue = 0;
};

// The runs of run-table data: none when it is shorter than one whole run or
// its count is not positive; a count beyond the whole records present is cut
// to them.
std::vector<RunTableRun> ReadRunTable(std::string_view styles);

// The byte range [begin, end) of run k's text: from its start to the next
// run's start (the text's end for the last run), or nothing when that range
// does not lie inside the text.
std::optional<std::pair<size_t, size_t>> RunTextRange(const std::vector<RunTableRun>& runs, size_t k,
                                                      size_t textLength);

struct CharacterStyle {
    uint8_t flags = 0;
    std::string_view fontName;  // inside the data; empty when none or of length 0
    bool hasColor = false;      // this record carries a colour
    // The colour in force: this record's, else the last one given (0 before any).
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t textSize = 0;
};

// The records of per-character data, up to the first one that would reach
// beyond the data.
std::vector<CharacterStyle> ReadCharacterStyles(std::string_view styles);

// A colour 0x00RRGGBB from 16-bit components: the high byte of each.
// Components outside 0 to 65535 go in as the formula takes them.
uint32_t ColorFromComponents(int32_t red, int32_t green, int32_t blue);

}  // namespace maincore
