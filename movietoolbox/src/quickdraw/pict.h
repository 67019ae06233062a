// PICT version 2 pictures of 32-bit pixels: a DirectBitsRect with
// component-wise PackBits rows (packType 4, three components), as QuickDraw
// records one; and the reader for the direct-bits pictures (packType 1, 2
// and 4 at 32 bits, 3 at 16 bits) that turns one back into pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/argb_frame.h"

namespace mtb::qd {

/// The picture's bytes (what a PicHandle holds; a file adds 512 bytes before).
std::vector<uint8_t> EncodePict(const ArgbFrame& image);
/// The same from A,R,G,B rows `rowBytes` apart.
std::vector<uint8_t> EncodePict(const uint8_t* rows, size_t rowBytes, int width, int height);
/// The pixels of the picture's first direct-bits image, drawn into its
/// frame; false for pictures it cannot read or whose frame or image holds
/// more than `maxPixels` pixels.
bool DecodePict(const uint8_t* data, size_t size, ArgbFrame* image, uint64_t maxPixels = uint64_t(1) << 26);

}  // namespace mtb::qd
