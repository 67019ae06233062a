// The engine's compressors: 'raw ', 'rle ' (Animation; every frame a key
// frame with all lines, lossless at every quality) and 'jpeg' (TurboJPEG;
// CodecQ q gives libjpeg quality round(q x 100 / 1023) within 1..100, 4:2:0
// below high quality and 4:4:4 from it on). Input is A,R,G,B rows; the
// depth decides what is stored (rle: 1, 2, 4 or 8 bits of indexes into
// the standard tables, 16, 24 or 32 bits; raw: 8 bits for 1 to 8; jpeg: 24).
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/argb_frame.h"
#include "movietoolbox/codec_errors.h"
#include "movietoolbox/types.h"

namespace mtb {

/// The depth a compressor stores for a source of `depth` bits.
int StoredDepth(OSType codec, int depth);
/// The worst-case size of one compressed frame; 0 for an unknown codec.
int64_t MaxCompressedSize(OSType codec, int width, int height, int depth, uint32_t quality);
OSErr Compress(OSType codec, const ArgbFrame& image, int depth, uint32_t quality, std::vector<uint8_t>* out);
/// The same into `dst` of `capacity` bytes (at least MaxCompressedSize);
/// the size written in *written.
OSErr CompressInto(OSType codec, const ArgbFrame& image, int depth, uint32_t quality, uint8_t* dst, size_t capacity,
                   size_t* written);
/// The name a description carries ("None", "Animation", "Photo - JPEG").
const char* CodecName(OSType codec);

}  // namespace mtb
