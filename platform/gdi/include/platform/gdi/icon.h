// Device-dependent bitmaps (CreateBitmap, kept as top-down DIB sections) and
// icons (Kind::Icon). An icon copies the pixels of its bitmaps when made, so
// the caller may delete them at once; copies share those pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/dib.h"

namespace platform::gdi {

using HICON = uint32_t;  // 0: none

// A bitmap of 1 or 32 bits per pixel, stored top-down. `bits` (may be null:
// zeros) holds rows padded to 16 bits, as CreateBitmap's callers lay them out.
HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits);

struct ICONINFO {
    int32_t fIcon;  // TRUE: icon, FALSE: cursor
    uint32_t xHotspot;
    uint32_t yHotspot;
    HBITMAP hbmMask;   // AND mask (1 bit); twice the height when hbmColor is 0
    HBITMAP hbmColor;  // colour bitmap, or 0 for a monochrome icon
};
static_assert(sizeof(ICONINFO) == 20);

constexpr uint32_t ERROR_INVALID_CURSOR_HANDLE = 1402;

// 0 (last error ERROR_INVALID_PARAMETER 87) unless the mask is a bitmap and
// the colour bitmap, when given, is one of the mask's size.
HICON CreateIconIndirect(const ICONINFO* info);
// A new handle for the same image; 0 and 1402 for a handle that is no icon.
HICON CopyIcon(HICON icon);
// False and 1402 for a handle that is no icon (or destroyed already).
bool DestroyIcon(HICON icon);

// What the icon shows: top-down BGRA pixels, alpha from the colour bitmap
// when any of its pixels has a non-zero top byte, else from the AND mask
// (set bit: transparent); a monochrome icon's XOR half gives black or white.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;
    bool fIcon = true;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha
};
bool GetIconImage(HICON icon, IconImage* out);

// An icon straight from pixels (the icon-file readers' images).
HICON CreateIconFromImage(const IconImage& image);

}  // namespace platform::gdi
