// The Image Compression Manager: image descriptions, compressing the
// pixels of a pixel map with the engine's compressors ('raw ' None, 'rle '
// Animation, lossless at every quality, 'jpeg' Photo JPEG) and
// decompressing a compressed image of any format the engine decodes into a
// pixel map. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/codec_errors.h"
#include "movietoolbox/media.h"
#include "movietoolbox/quickdraw.h"

extern "C" {

typedef uint32_t CodecQ;
typedef OSType CodecType;
typedef uint32_t CompressorComponent;  // 0: any
typedef uint32_t DecompressorComponent;
typedef ImageDescription** ImageDescriptionHandle;

enum : CodecQ {
    codecMinQuality = 0x000,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecMaxQuality = 0x3FF,
    codecLosslessQuality = 0x400,
};

// The largest compressed size `cType` can produce for srcRect of src at
// `depth` (0: the pixel map's): rle 8 + lines x (3 + units x (unit bytes +
// 1)), jpeg TurboJPEG's bound, raw rows x row bytes.
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, int16_t depth, CodecQ quality, CodecType cType,
                            CompressorComponent codec, int32_t* size);
// Compresses srcRect of src into `data` (at least GetMaxCompressionSize
// bytes) and fills `desc` (resized to the 86-byte description): codec
// type, our vendor, qualities, size, 72 dpi, data size, one frame, the
// codec's name, depth and clut -1.
OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data);
// Decodes the image and copies it (as CopyBits would, with `mode` and the
// mask) from srcRect of the image (nil: all of it) into dstRect of dst.
OSErr DecompressImage(Ptr data, ImageDescriptionHandle desc, PixMapHandle dst, const Rect* srcRect,
                      const Rect* dstRect, int16_t mode, RgnHandle mask);

}  // extern "C"
