// One pixel of a DIB row at each depth the host makes, as a 0x00RRGGBB
// colour. 8-bit pictures use a fixed 3-3-2 colour table and 1-bit pictures
// black and white; 16 bits are 5-5-5. Opaque 32-bit pixels keep the top byte 0.
#pragma once
#include <cstdint>

#include "platform/gdi/dib.h"

namespace rbhost {

uint32_t ReadPixel(const uint8_t* row, int32_t x, int32_t depth);
void WritePixel(uint8_t* row, int32_t x, int32_t depth, uint32_t color);

// The colour table of a new picture of `depth` (8 bits and fewer); returns
// the number of entries written (0 above 8 bits).
uint32_t FillColorTable(platform::gdi::RGBQUAD* table, int32_t depth);

}  // namespace rbhost
