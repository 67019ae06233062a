// A window region from a picture: one rectangle per run of pixels that are
// not the key colour, row by row (rows top-down), OR-ed into one region.
#pragma once
#include <cstdint>

#include "core/tray_icon.h"

namespace windows {

// A pixel matches the key only when its top byte is 0 and its colour bytes
// equal the key's (key = colour AND 0xFFFFFF, in the picture's byte order).
// `region` must be a region; false when a combination fails.
bool AddMaskRuns(const PixelView& picture, uint32_t key, uint32_t region);

// The key of a host Color (0x00RRGGBB): a 32-bit pixel holds blue, green,
// red, top byte in memory, so the same number.
inline uint32_t MaskKey(uint32_t color) { return color & 0xFFFFFF; }

}  // namespace windows
