// Runs of non-key pixels become rectangles ORed in row order, so the region's
// append path takes every one of them.
#include "core/window_mask.h"

#include "platform/gdi/region.h"

namespace windows {

bool AddMaskRuns(const PixelView& picture, uint32_t key, uint32_t region) {
    namespace gdi = platform::gdi;
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.row(y);
        int32_t x = 0;
        while (x < picture.width) {
            while (x < picture.width && row[x] == key) ++x;
            if (x >= picture.width) break;
            const int32_t start = x;
            while (x < picture.width && row[x] != key) ++x;
            const gdi::HRGN run = gdi::CreateRectRgn(start, y, x, y + 1);
            const int kind = run ? gdi::CombineRgn(region, region, run, gdi::RGN_OR) : gdi::RGN_ERROR;
            if (run) gdi::DeleteRegion(run);
            if (kind == gdi::RGN_ERROR) return false;
        }
    }
    return true;
}

}  // namespace windows
