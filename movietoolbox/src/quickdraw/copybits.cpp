// CopyBits: nearest-pixel scaling between rectangles, depth conversion
// through A,R,G,B, the transfer modes, and a mask region.
#include <algorithm>
#include <cstring>

#include "quickdraw/gworld.h"
#include "quickdraw/regions.h"

namespace mtb::qd {

uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

/// The result of `mode` for source s over destination d (A,R,G,B), with
/// the destination port's operation and background colours.
uint32_t Transfer(int mode, uint32_t s, uint32_t d, const RGBColor& op, bool* skip) {
    *skip = false;
    auto per = [&](auto f) {
        uint32_t out = s & 0xFF000000u;
        for (int shift : {16, 8, 0}) out |= uint32_t(f(int(Channel(s, shift)), int(Channel(d, shift)), shift) & 255) << shift;
        return out;
    };
    auto opOf = [&](int shift) { return int((shift == 16 ? op.red : shift == 8 ? op.green : op.blue) >> 8); };
    switch (mode & 0x1FF) {
    case blend:
        return per([&](int a, int b, int shift) {
            const uint32_t w = shift == 16 ? op.red : shift == 8 ? op.green : op.blue;
            return int((uint32_t(a) * w + uint32_t(b) * (65535 - w) + 32767) / 65535);
        });
    case addPin: return per([&](int a, int b, int shift) { return std::min(a + b, opOf(shift)); });
    case addOver: return per([](int a, int b, int) { return (a + b) & 255; });
    case subPin: return per([&](int a, int b, int shift) { return std::max(b - a, opOf(shift)); });
    case subOver: return per([](int a, int b, int) { return (b - a) & 255; });
    case addMax: return per([](int a, int b, int) { return std::max(a, b); });
    case adMin: return per([](int a, int b, int) { return std::min(a, b); });
    case graphicsModeStraightAlpha:
    case graphicsModeStraightAlphaBlend: {
        const int alpha = Channel(s, 24);
        uint32_t out = 0xFF000000u;
        for (int shift : {16, 8, 0})
            out |= uint32_t((Channel(s, shift) * alpha + Channel(d, shift) * (255 - alpha) + 127) / 255) << shift;
        return out;
    }
    default: return s;  // srcCopy, ditherCopy and the rest
    }
}

}  // namespace mtb::qd

using namespace mtb::qd;

extern "C" {

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
    auto src = FromBitMap(srcBits);
    auto dst = FromBitMap(dstBits);
    if (!src || !dst || !srcRect || !dstRect) return SetLastError(mtb::paramErr);
    const int sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    const int dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return SetLastError(mtb::noErr);
    RegionMask mask;
    const bool masked = maskRgn && RasteriseRegion(maskRgn, &mask);
    const bool dither = (mode & 0x1FF) == ditherCopy;
    const bool transparentMode = (mode & 0x1FF) == transparent;
    const uint32_t backRgb = uint32_t(dst->back.red >> 8) << 16 | uint32_t(dst->back.green >> 8) << 8 | (dst->back.blue >> 8);
    const int top = std::max<int>(dstRect->top, dst->bounds.top), bottom = std::min<int>(dstRect->bottom, dst->bounds.bottom);
    const int left = std::max<int>(dstRect->left, dst->bounds.left), right = std::min<int>(dstRect->right, dst->bounds.right);
    // Source columns of each destination column, once.
    std::vector<int> columns;
    for (int h = left; h < right; ++h) columns.push_back(srcRect->left + int(int64_t(h - dstRect->left) * sw / dw));
    const bool plain = !masked && !transparentMode && ((mode & 0x1FF) == srcCopy || dither);
    for (int v = top; v < bottom; ++v) {
        const int sv = srcRect->top + int(int64_t(v - dstRect->top) * sh / dh);
        if (sv < src->bounds.top || sv >= src->bounds.bottom) continue;
        const int sy = sv - src->bounds.top, dy = v - dst->bounds.top;
        if (plain && src->depth == 32 && dst->depth == 32) {  // the common case, a row at a time
            const uint8_t* s = src->Row(sy);
            uint8_t* d = dst->Row(dy);
            for (size_t i = 0; i < columns.size(); ++i) {
                const int sh2 = columns[i];
                if (sh2 < src->bounds.left || sh2 >= src->bounds.right) continue;
                std::memcpy(d + 4 * size_t(left + int(i) - dst->bounds.left), s + 4 * size_t(sh2 - src->bounds.left), 4);
            }
            continue;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            const int h = left + int(i), sh2 = columns[i];
            if (sh2 < src->bounds.left || sh2 >= src->bounds.right) continue;
            if (masked && !mask.Contains(h, v)) continue;
            const uint32_t s = src->Get(sh2 - src->bounds.left, sy);
            if (transparentMode && (s & 0xFFFFFF) == backRgb) continue;
            const int dx = h - dst->bounds.left;
            bool skip = false;
            const uint32_t out = plain ? s : Transfer(mode, s, dst->Get(dx, dy), dst->op, &skip);
            if (!skip) dst->Put(dx, dy, out, dither);
        }
    }
    SetLastError(mtb::noErr);
}

}  // extern "C"
