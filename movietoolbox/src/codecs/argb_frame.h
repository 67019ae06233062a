// A decoded picture in QuickDraw's 32-bit order: A, R, G, B bytes per
// pixel, rows top-down, four bytes a pixel with no padding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mtb {

struct ArgbFrame {
    int width = 0;
    int height = 0;
    int64_t pts = 0;  // presentation time in the media's scale
    std::vector<uint8_t> pixels;

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
    }
    uint8_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
    const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
};

}  // namespace mtb
