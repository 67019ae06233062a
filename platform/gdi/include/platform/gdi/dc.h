// Memory device contexts over DIB sections (Kind::DeviceContext) and
// StretchBlt with every ternary raster operation. A DC draws into the bitmap
// selected into it; without one it holds a 1 × 1 monochrome bitmap, as on
// Windows. Colour → monochrome: pixels of the source DC's background colour
// become 1 (white), others 0; monochrome → colour: 0 takes the destination's
// text colour, 1 its background colour. Negative extents mirror.
#pragma once
#include <cstdint>

#include "platform/gdi/dib.h"

namespace platform::gdi {

using HDC = uint32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                   NOTSRCCOPY = 0x00330008, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
                   PATCOPY = 0x00F00021, DSTINVERT = 0x00550009;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;

// A memory DC (the `like` DC is accepted and not needed); 0 when out of handles.
HDC CreateCompatibleDC(HDC like);
// A display DC for "DISPLAY" or "\\.\DISPLAY1" (drawing goes nowhere); 0 for other names.
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* mode);
bool DeleteDC(HDC dc);
// Selects a bitmap (returns the previous one, 0 on failure). Delete a
// bitmap only once no DC holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HBITMAP CurrentBitmap(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);    // previous; white at first
COLORREF SetTextColor(HDC dc, COLORREF colour);  // previous; black at first
COLORREF SetDCBrushColor(HDC dc, COLORREF colour);  // the pattern colour; white at first
int SetStretchBltMode(HDC dc, int mode);
bool IsDisplayDC(HDC dc);

// Nearest-neighbour stretch of the source rectangle onto the destination
// rectangle through `rop` (the raster operation's code in bits 16-23).
// Sources are clipped to their bitmap, destinations to theirs. False for an
// unknown DC, a DC without a bitmap that the operation needs, or zero extents.
bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop);
bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop);

// Reads and writes one pixel of the selected bitmap (top-down coordinates);
// CLR_INVALID (0xFFFFFFFF) outside it.
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour);
// Fills a rectangle of the selected bitmap with a colour.
bool FillRectColor(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour);

}  // namespace platform::gdi
