#include "core/style_formats.h"

namespace maincore {
namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<RunTableRun> ReadRunTable(std::string_view styles) {
    std::vector<RunTableRun> runs;
    if (styles.size() < kRunTableHeaderBytes + kRunTableRecordBytes) return runs;
    const auto* data = reinterpret_cast<const unsigned char*>(styles.data());
    const auto count = static_cast<int16_t>(U16(data));
    if (count <= 0) return runs;
    const size_t whole = (styles.size() - kRunTableHeaderBytes) / kRunTableRecordBytes;
    const size_t n = static_cast<size_t>(count) < whole ? static_cast<size_t>(count) : whole;
    runs.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const unsigned char* r = data + kRunTableHeaderBytes + k * kRunTableRecordBytes;
        RunTableRun run;
        run.start = U32(r);
        run.lineHeight = U16(r + 4);
        run.fontNumber = U16(r + 8);
        run.face = r[11];
        run.textSize = U16(r + 12);
        run.red = U16(r + 14);
        run.green = U16(r + 16);
        run.blue = U16(r + 18);
        runs.push_back(run);
    }
    return runs;
}

std::optional<std::pair<size_t, size_t>> RunTextRange(const std::vector<RunTableRun>& runs, size_t k,
                                                      size_t textLength) {
    if (k >= runs.size()) return std::nullopt;
    const size_t begin = runs[k].start;
    const size_t end = k + 1 < runs.size() ? runs[k + 1].start : textLength;
    if (end < begin || end > textLength) return std::nullopt;
    return std::pair{begin, end};
}

std::vector<CharacterStyle> ReadCharacterStyles(std::string_view styles) {
    std::vector<CharacterStyle> records;
    const auto* data = reinterpret_cast<const unsigned char*>(styles.data());
    const size_t size = styles.size();
    uint8_t red = 0, green = 0, blue = 0;
    size_t pos = 0;
    while (pos < size) {
        CharacterStyle rec;
        rec.flags = data[pos];
        size_t at = pos + 1;
        if (rec.flags & 0x08) {
            if (at >= size) break;
            const size_t n = data[at++];
            if (n > size - at) break;
            rec.fontName = styles.substr(at, n);
            at += n;
        }
        if (rec.flags & 0x10) {
            if (size - at < 3) break;
            red = data[at];
            blue = data[at + 1];
            green = data[at + 2];
            rec.hasColor = true;
            at += 3;
        }
        if (at >= size) break;
        rec.textSize = data[at++];
        rec.red = red;
        rec.green = green;
        rec.blue = blue;
        records.push_back(rec);
        pos = at;
    }
    return records;
}

uint32_t ColorFromComponents(int32_t red, int32_t green, int32_t blue) {
    const auto r = static_cast<uint32_t>(red), g = static_cast<uint32_t>(green), b = static_cast<uint32_t>(blue);
    return (r >> 8) << 16 | (g & ~0xFFu) | b >> 8;
}

}  // namespace maincore
