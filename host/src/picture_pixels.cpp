// Pixel reads and writes at 32, 24, 16, 8 and 1 bits.
#include "picture_pixels.h"

namespace rbhost {
namespace {

uint32_t Expand(uint32_t v, int bits) {  // an n-bit channel to 8 bits
    const uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

uint32_t PaletteColor(uint32_t index) { return Rgb(Expand(index >> 5, 3), Expand((index >> 2) & 7, 3), Expand(index & 3, 2)); }

// The 3-3-2 entry nearest each channel.
uint32_t PaletteIndex(uint32_t c) {
    const uint32_t r = ((c >> 16 & 0xFF) * 7 + 127) / 255, g = ((c >> 8 & 0xFF) * 7 + 127) / 255,
                   b = ((c & 0xFF) * 3 + 127) / 255;
    return r << 5 | g << 2 | b;
}

bool IsLight(uint32_t c) { return (c >> 16 & 0xFF) * 299 + (c >> 8 & 0xFF) * 587 + (c & 0xFF) * 114 >= 128000; }

}  // namespace

uint32_t ReadPixel(const uint8_t* row, int32_t x, int32_t depth) {
    switch (depth) {
        case 32: {
            const uint8_t* p = row + 4 * x;
            return Rgb(p[2], p[1], p[0]);
        }
        case 24: {
            const uint8_t* p = row + 3 * x;
            return Rgb(p[2], p[1], p[0]);
        }
        case 16: {
            const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            return Rgb(Expand(v >> 10 & 31, 5), Expand(v >> 5 & 31, 5), Expand(v & 31, 5));
        }
        case 8: return PaletteColor(row[x]);
        default: return (row[x / 8] >> (7 - x % 8) & 1) ? 0x00FFFFFF : 0;
    }
}

void WritePixel(uint8_t* row, int32_t x, int32_t depth, uint32_t color) {
    const uint8_t r = color >> 16 & 0xFF, g = color >> 8 & 0xFF, b = color & 0xFF;
    switch (depth) {
        case 32: {
            uint8_t* p = row + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
            return;
        }
        case 24: {
            uint8_t* p = row + 3 * x;
            p[0] = b, p[1] = g, p[2] = r;
            return;
        }
        case 16: {
            const uint32_t v = uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | uint32_t(b >> 3);
            row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
            return;
        }
        case 8: row[x] = static_cast<uint8_t>(PaletteIndex(color)); return;
        default: {
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            row[x / 8] = IsLight(color) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        }
    }
}

uint32_t FillColorTable(platform::gdi::RGBQUAD* table, int32_t depth) {
    if (depth > 8) return 0;
    const uint32_t count = 1u << depth;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = depth == 8 ? PaletteColor(i) : (i ? 0x00FFFFFF : 0);
        table[i] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
    return count;
}

}  // namespace rbhost
