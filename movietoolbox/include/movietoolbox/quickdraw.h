// QuickDraw in the engine: graphics worlds (offscreen ports) at 1, 2, 4,
// 8, 16, 24 and 32 bits, the current port, pixel maps and their
// accessors, colours, rectangles and regions, and CopyBits. Pixels are
// stored as QuickDraw stores them: 32 bits A,R,G,B; 24 bits R,G,B; 16 bits
// 1-5-5-5 big-endian; 8 bits and fewer indexes into the standard colour
// table (most significant bits first); rows top-down, row bytes a
// multiple of 4. A graphics world is a handle from the process-wide table
// (0 is nil); a pixel map, a region and a picture are Memory Manager
// handles. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/memory.h"
#include "movietoolbox/movies.h"

extern "C" {

typedef uint32_t GWorldPtr;  // an offscreen graphics world
typedef GWorldPtr CGrafPtr;  // every port here is a graphics world
typedef GWorldPtr GrafPtr;
typedef uint32_t GDHandle;   // devices: always 0
typedef int16_t QDErr;
typedef uint32_t GWorldFlags;
typedef void* CTabHandle;    // colour tables: the standard ones only (pass nil)

enum : int16_t { rgnTooBigErr = -500, pixmapTooDeepErr = -148, cDepthErr = -157 };

enum : GWorldFlags {
    pixPurge = 1 << 0,
    noNewDevice = 1 << 1,
    useTempMem = 1 << 2,
    keepLocal = 1 << 3,
    pixelsPurgeable = 1 << 6,
    pixelsLocked = 1 << 7,
    // What UpdateGWorld did (its result).
    mapPix = 1 << 16,
    newDepth = 1 << 17,
    alignPix = 1 << 18,
    newRowBytes = 1 << 19,
    reallocPix = 1 << 20,
    // How UpdateGWorld keeps the picture on a bounds change (and, in its
    // result, how it kept it).
    clipPix = 1 << 28,
    stretchPix = 1 << 29,
    ditherPix = 1 << 30,
    gwFlagErr = 1u << 31,
};

// Transfer modes of CopyBits and of graphics modes.
enum : int16_t {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    blend = 32,
    addPin = 33,
    addOver = 34,
    subPin = 35,
    transparent = 36,
    addMax = 37,
    subOver = 38,
    adMin = 39,
    ditherCopy = 64,
    graphicsModeStraightAlpha = 256,
    graphicsModeStraightAlphaBlend = 260,
};

#pragma pack(push, 2)
struct PixMap {
    uint8_t* baseAddr;
    int16_t rowBytes;      // the high bit set: a pixel map (rows of 16 KiB and more: see GetPixRowBytes)
    Rect bounds;
    int16_t pmVersion;
    int16_t packType;
    int32_t packSize;
    Fixed hRes;
    Fixed vRes;
    int16_t pixelType;     // 0 indexed, 16 direct
    int16_t pixelSize;     // bits per pixel
    int16_t cmpCount;
    int16_t cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
    void* pmExt;
};
#pragma pack(pop)
typedef PixMap** PixMapHandle;
typedef PixMap BitMap;       // CopyBits takes either
typedef Handle RgnHandle;    // QuickDraw region bytes: size, bounds, then the scan lines

// Graphics worlds. A depth of 0 means 32 (for UpdateGWorld: the world's
// own). UpdateGWorld changes depth and bounds in place, keeping the handle:
// a new depth converts the pixels (ordered dither with ditherPix); on new
// bounds clipPix keeps the pixels where the old and new bounds meet (in
// local coordinates), stretchPix scales the old picture onto the new
// bounds, and neither leaves the new world white. It returns what it did:
// 0 when nothing changed, else reallocPix, with newDepth, newRowBytes and
// the clipPix, stretchPix and ditherPix it applied; gwFlagErr on failure
// (the world is then unchanged).
QDErr NewGWorld(GWorldPtr* offscreen, int16_t depth, const Rect* bounds, CTabHandle table, GDHandle device,
                GWorldFlags flags);
GWorldFlags UpdateGWorld(GWorldPtr* offscreen, int16_t depth, const Rect* bounds, CTabHandle table, GDHandle device,
                         GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreen);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreen);
PixMapHandle GetPortPixMap(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
uint8_t* GetPixBaseAddr(PixMapHandle pm);
int32_t GetPixRowBytes(PixMapHandle pm);
int16_t GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
QDErr QDError(void);

// A platform/gdi memory DC on a 32-bit mirror of the port's pixels (a
// B,G,R DIB section of the port's size, bottom-up), made on the first call
// and refreshed from the port on each call. What GDI draws into it reaches
// the port before the next QuickDraw call on the port (each pixel GDI
// changed; pixels it left alone keep what QuickDraw drew meanwhile). The DC
// lives as long as the port; 0 for no port.
uint32_t GetPortHDC(CGrafPtr port);

// Colours and drawing in the current port.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void OpColor(const RGBColor* color);
void PaintRect(const Rect* r);   // with the foreground colour
void EraseRect(const Rect* r);   // with the background colour

// Regions.
RgnHandle NewRgn(void);
void DisposeRgn(RgnHandle rgn);
void SetEmptyRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void CopyRgn(RgnHandle from, RgnHandle to);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean PtInRgn(int16_t h, int16_t v, RgnHandle rgn);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
// The set pixels (1 bits, or non-white pixels of deeper maps) as a region.
OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits);
void PaintRgn(RgnHandle rgn);    // with the foreground colour
void EraseRgn(RgnHandle rgn);

// Copies srcRect of src into dstRect of dst, scaled (nearest pixel),
// converting depths, in `mode` (srcCopy, ditherCopy, blend with the
// destination port's operation colour as weights, transparent: source
// pixels of the destination port's background colour are left out,
// addPin, addOver, subPin, subOver, addMax, adMin), inside the mask
// region (in destination coordinates) when given.
void CopyBits(const BitMap* src, const BitMap* dst, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle mask);

}  // extern "C"
