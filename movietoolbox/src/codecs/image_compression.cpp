// The Image Compression Manager over the engine's codecs.
#include "movietoolbox/image_compression.h"

#include <algorithm>
#include <cstring>

#include "api/media_descriptions.h"
#include "codecs/video_decoder.h"
#include "codecs/video_encoder.h"
#include "quickdraw/gworld.h"

namespace mtb {
namespace {

constexpr OSType kVendor = FourCC("rbmt");

bool Known(OSType codec) { return codec == FourCC("rle ") || codec == FourCC("raw ") || codec == FourCC("jpeg"); }

std::shared_ptr<qd::GWorld> WorldOf(PixMapHandle pm) {
    if (!pm || !IsLiveHandle(reinterpret_cast<Handle>(pm))) return nullptr;
    return qd::FromBitMap(*pm);
}

// The pixels of r (local coordinates, inside the world) as A,R,G,B.
bool Extract(const qd::GWorld& w, const Rect& r, ArgbFrame* out) {
    const int top = std::max(r.top, w.bounds.top), left = std::max(r.left, w.bounds.left);
    const int bottom = std::min(r.bottom, w.bounds.bottom), right = std::min(r.right, w.bounds.right);
    if (bottom <= top || right <= left) return false;
    out->width = right - left;
    out->height = bottom - top;
    out->pixels.resize(size_t(out->width) * size_t(out->height) * 4);
    if (w.depth == 32) {
        for (int y = 0; y < out->height; ++y)
            std::memcpy(out->Row(y), w.Row(top - w.bounds.top + y) + 4 * size_t(left - w.bounds.left), size_t(out->width) * 4);
        return true;
    }
    for (int y = 0; y < out->height; ++y) {
        uint8_t* d = out->Row(y);
        for (int x = 0; x < out->width; ++x) {
            const uint32_t p = w.Get(left - w.bounds.left + x, top - w.bounds.top + y);
            d[4 * x] = uint8_t(p >> 24), d[4 * x + 1] = uint8_t(p >> 16), d[4 * x + 2] = uint8_t(p >> 8), d[4 * x + 3] = uint8_t(p);
        }
    }
    return true;
}

}  // namespace
}  // namespace mtb

using namespace mtb;

extern "C" {

OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, int16_t depth, CodecQ quality, CodecType cType,
                            CompressorComponent, int32_t* size) {
    if (size) *size = 0;
    auto w = WorldOf(src);
    if (!w || !srcRect || !size) return paramErr;
    if (!Known(cType)) return noCodecErr;
    const int64_t n = MaxCompressedSize(cType, srcRect->right - srcRect->left, srcRect->bottom - srcRect->top,
                                        depth ? depth : w->depth, quality);
    if (n <= 0) return paramErr;
    if (n > 0x7FFFFFFF) return memFullErr;
    *size = int32_t(n);
    return noErr;
}

OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data) {
    auto w = WorldOf(src);
    if (!w || !srcRect || !desc || !data || !IsLiveHandle(reinterpret_cast<Handle>(desc))) return paramErr;
    if (!Known(cType)) return noCodecErr;
    static ArgbFrame image;  // main thread only: the buffer is kept between frames
    if (!Extract(*w, *srcRect, &image)) return paramErr;
    // The caller's buffer holds GetMaxCompressionSize bytes; codes go straight into it.
    const int64_t bound = MaxCompressedSize(cType, image.width, image.height, w->depth, quality);
    size_t written = 0;
    if (OSErr e = CompressInto(cType, image, w->depth, quality, reinterpret_cast<uint8_t*>(data), size_t(bound), &written))
        return e;
    SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
    if (GetHandleSize(reinterpret_cast<Handle>(desc)) != Size(sizeof(ImageDescription))) return memFullErr;
    ImageDescription& d = **desc;
    std::memset(&d, 0, sizeof d);
    d.idSize = sizeof(ImageDescription);
    d.cType = cType;
    d.vendor = kVendor;
    d.temporalQuality = 0;
    d.spatialQuality = std::min<CodecQ>(quality, codecLosslessQuality);
    d.width = int16_t(image.width);
    d.height = int16_t(image.height);
    d.hRes = d.vRes = 72 << 16;
    d.dataSize = int32_t(written);
    d.frameCount = 1;
    const char* name = CodecName(cType);
    d.name[0] = uint8_t(std::strlen(name));
    std::memcpy(d.name + 1, name, d.name[0]);
    d.depth = int16_t(StoredDepth(cType, w->depth));
    d.clutID = -1;
    return noErr;
}

OSErr DecompressImage(Ptr data, ImageDescriptionHandle desc, PixMapHandle dst, const Rect* srcRect,
                      const Rect* dstRect, int16_t mode, RgnHandle mask) {
    auto w = WorldOf(dst);
    if (!data || !desc || !w || !dstRect || !IsLiveHandle(reinterpret_cast<Handle>(desc))) return paramErr;
    const Size n = GetHandleSize(reinterpret_cast<Handle>(desc));
    SampleDescription sd;
    if (n < Size(sizeof(ImageDescription)) ||
        !DescriptionFromNative(reinterpret_cast<const uint8_t*>(*desc), size_t(n), FourCC("vide"), &sd))
        return badImageDescription;
    OSErr err = noErr;
    auto decoder = MakeVideoDecoder(sd, &err);
    if (!decoder) return err;
    if (OSErr e = decoder->Send(reinterpret_cast<const uint8_t*>(data), size_t(std::max<int32_t>(0, (**desc).dataSize)), 0, true))
        return e;
    decoder->Send(nullptr, 0, 0, false);
    ArgbFrame frame;
    int64_t pts = 0;
    if (!decoder->Receive(0, &frame, &pts) || frame.width <= 0) return codecBadDataErr;
    // Into a 32-bit world of the image, then CopyBits does the rest.
    const Rect whole{0, 0, int16_t(frame.height), int16_t(frame.width)};
    GWorldPtr tmp = 0;
    if (NewGWorld(&tmp, 32, &whole, nullptr, 0, 0)) return memFullErr;
    auto t = qd::Find(tmp);
    for (int y = 0; y < frame.height; ++y) std::memcpy(t->Row(y), frame.Row(y), size_t(frame.width) * 4);
    CopyBits(*t->pixMap, *w->pixMap, srcRect ? srcRect : &whole, dstRect, mode, mask);
    DisposeGWorld(tmp);
    return noErr;
}

}  // extern "C"
