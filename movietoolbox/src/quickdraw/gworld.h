// Graphics worlds inside the engine: the object behind a GWorldPtr, the
// current port, and reading and writing pixels of any depth as A,R,G,B.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "movietoolbox/quickdraw.h"

namespace mtb::qd {

struct GWorld {
    int depth = 32;
    Rect bounds{0, 0, 0, 0};
    int width = 0, height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> pixels;
    PixMapHandle pixMap = nullptr;
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor op{0x8000, 0x8000, 0x8000};
    ::GWorldPtr handle = 0;
    // GetPortHDC's mirror: a DC, its B,G,R,X DIB section and the pixels the
    // mirror held when last synchronised (to see what GDI changed).
    uint32_t mirrorDC = 0, mirrorBitmap = 0;
    uint8_t* mirrorBits = nullptr;
    std::vector<uint32_t> mirrorSeen;

    ~GWorld();
    /// A,R,G,B of the pixel at buffer position (x, y), inside the buffer.
    uint32_t Get(int x, int y) const;
    /// Stores A,R,G,B at (x, y); `dither` applies ordered dither to depths below 24.
    void Put(int x, int y, uint32_t argb, bool dither);
    uint8_t* Row(int y) { return pixels.data() + size_t(y) * size_t(rowBytes); }
    const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(rowBytes); }
};

/// Copies into the port each mirror pixel GDI changed since the last sync.
void MergeMirror(GWorld& w);
/// Makes the mirror show the port (making it, or resizing it, first); false
/// when no DIB section or DC could be made.
bool RefreshMirror(GWorld& w);

bool ValidDepth(int depth);
int32_t RowBytesFor(int width, int depth);
/// The graphics world behind a handle, or null.
std::shared_ptr<GWorld> Find(::GWorldPtr world);
/// The graphics world whose pixel map is `bits` (what CopyBits receives).
std::shared_ptr<GWorld> FromBitMap(const BitMap* bits);
/// The current port's graphics world, or null.
std::shared_ptr<GWorld> Current();
/// Converts the pixels of a 32-bit A,R,G,B buffer into `world`, whole.
void SetLastError(QDErr err);

/// The result of transfer `mode` for source s over destination d (A,R,G,B)
/// with operation colour `op` (CopyBits and graphics modes).
uint32_t Transfer(int mode, uint32_t s, uint32_t d, const RGBColor& op, bool* skip);

/// The index a pixel of `depth` (1, 2, 4, 8) stores for (r, g, b), as Put
/// stores it without dither: 1 bit by luminance (1 is black), deeper ones
/// the standard table's nearest colour.
uint8_t IndexFor(int depth, uint8_t r, uint8_t g, uint8_t b);

/// The index of the standard 8-bit table's colour nearest to (r, g, b).
uint8_t NearestIndex8(uint8_t r, uint8_t g, uint8_t b);

}  // namespace mtb::qd
