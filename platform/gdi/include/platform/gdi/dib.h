// Device-independent bitmaps as GDI keeps them: the records, DIB sections
// named by 32-bit handles from platform/handles (Kind::Bitmap), and GetObjectA.
// Records without pointers keep their Windows layout (BITMAPINFOHEADER is 40
// bytes); BITMAP and DIBSECTION hold a native pointer, so they are larger here
// than on 32-bit Windows and callers pass our sizeof. Rows are padded to 4
// bytes; a positive biHeight stores the bottom row first, a negative one the
// top row first. Every call is thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::gdi {

using HBITMAP = uint32_t;  // 0: none
using HGDIOBJ = uint32_t;

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;  // 40
    int32_t biWidth;
    int32_t biHeight;  // > 0 bottom-up, < 0 top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The header followed by its colour table (bmiColors has as many entries as
// DibColorCount says; one is declared, as on Windows).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    int32_t bmType;  // 0
    int32_t bmWidth;
    int32_t bmHeight;  // always positive
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;  // biSizeImage filled, biHeight as created
    uint32_t dsBitfields[3];
    uint32_t dshSection;
    uint32_t dsOffset;
};

// Bytes per stored row: whole 32-bit words.
constexpr uint32_t DibStride(int32_t width, uint32_t bitCount) {
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4);
}

// Entries of the colour table after a header: biClrUsed, or 2^bits for 8 bits
// and fewer when it is 0; none above 8 bits.
uint32_t DibColorCount(const BITMAPINFOHEADER& header);

// A DIB section of info's size and depth (1, 4, 8, 16, 24 or 32 bits, BI_RGB,
// one plane, width > 0, height != 0), its rows zero-filled, its colour table
// copied from info. *bits receives the first stored row. 0 (and *bits null)
// when the header is refused or the pixels do not fit in 2 GiB. `dc` and
// `section` are accepted for the Windows signature and must be 0.
HBITMAP CreateDIBSection(uint32_t dc, const BITMAPINFO* info, uint32_t usage, void** bits, uint32_t section,
                         uint32_t offset);

// A DIB section as CreateDIBSection makes it, but with every stored row a
// copy of `row` (DibStride bytes) instead of zeros.
HBITMAP CreateDIBSectionOfRow(const BITMAPINFO* info, const void* row, void** bits);

// Fills a DIBSECTION when size allows one, else a BITMAP; returns the bytes
// written, 0 for a size too small for a BITMAP or an unknown handle. A null
// `object` asks for the size of the DIBSECTION.
int GetObjectA(HGDIOBJ object, int size, void* out);

// Copies up to `count` colour-table entries from `start`; returns how many.
uint32_t GetDIBSectionColorTable(HBITMAP bitmap, uint32_t start, uint32_t count, RGBQUAD* colors);

// Deletes a bitmap; false for an unknown handle or one deleted already.
bool DeleteObject(HGDIOBJ object);

}  // namespace platform::gdi
