#pragma once
#include <cstdint>
#include <vector>

#include "internal.h"

namespace rbhost {

// A picture's pixels as host code sees them: rows from the top, one
// 0x00RRGGBB word per pixel. Depth is what the picture was made with.
struct PictureState : BuiltinState {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 32;
    std::vector<uint32_t> pixels;
};

HostObjectRecord* NewPicture(int32_t width, int32_t height, int32_t depth);  // null when invalid

}  // namespace rbhost
