#include "codecs/qt_palettes.h"

#include <cstddef>

namespace mtb {

std::vector<uint32_t> DefaultPalette(int depth) {
    std::vector<uint32_t> p;
    switch (depth) {
    case 1: return {0xFFFFFF, 0x000000};
    case 2: return {0xFFFFFF, 0xACACAC, 0x555555, 0x000000};
    case 4:
        return {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    case 8: {
        // The 6x6x6 cube from white down, then ramps of red, green, blue
        // and grey without the cube's levels, then black.
        for (int i = 0; i < 215; ++i) {
            const uint32_t r = (5 - i / 36) * 0x33, g = (5 - (i / 6) % 6) * 0x33, b = (5 - i % 6) * 0x33;
            p.push_back(r << 16 | g << 8 | b);
        }
        static const uint8_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        for (int shift : {16, 8, 0})
            for (uint8_t v : ramp) p.push_back(uint32_t(v) << shift);
        for (uint8_t v : ramp) p.push_back(uint32_t(v) << 16 | uint32_t(v) << 8 | v);
        p.push_back(0);
        return p;
    }
    default: break;
    }
    if (depth >= 33 && depth <= 40) {
        const int bits = depth - 32;
        const int n = 1 << bits;
        for (int i = 0; i < n; ++i) {
            const uint32_t v = 255 - uint32_t(i * 255 / (n - 1));
            p.push_back(v << 16 | v << 8 | v);
        }
    }
    return p;
}

std::vector<uint32_t> PaletteOf(int depth, const std::vector<uint8_t>& ext) {
    std::vector<uint32_t> p = DefaultPalette(depth);
    // A colour table right after the description: seed, flags, count - 1,
    // then (index, red, green, blue) 16-bit each.
    if (!p.empty() && depth <= 8 && ext.size() >= 8) {
        const uint32_t count = uint32_t(ext[6] << 8 | ext[7]) + 1;
        if (count <= 256 && ext.size() >= 8 + std::size_t(count) * 8) {
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* e = ext.data() + 8 + i * 8;
                const uint32_t index = uint32_t(e[0] << 8 | e[1]);
                if (index >= p.size()) continue;
                p[index] = uint32_t(e[2]) << 16 | uint32_t(e[4]) << 8 | e[6];
            }
        }
    }
    return p;
}

}  // namespace mtb
