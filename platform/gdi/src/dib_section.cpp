// DIB sections: a header, a colour table and rows (zero-filled, or copies of
// one row), owned by the handle table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/region.h"
#include "platform/handles/handles.h"
#include "platform/memory/pixel_blocks.h"

namespace platform::gdi {
namespace {

namespace h = platform::handles;

constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 31;

struct DibSection {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colors;
    platform::memory::Block bits;
};

bool Acceptable(const BITMAPINFOHEADER& hd) {
    const uint16_t b = hd.biBitCount;
    return hd.biSize >= sizeof(BITMAPINFOHEADER) && hd.biWidth > 0 && hd.biHeight != 0 && hd.biPlanes == 1 &&
           hd.biCompression == BI_RGB && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) &&
           hd.biHeight != INT32_MIN;
}

}  // namespace

uint32_t DibColorCount(const BITMAPINFOHEADER& header) {
    if (header.biBitCount > 8) return 0;
    const uint32_t full = 1u << header.biBitCount;
    return header.biClrUsed == 0 || header.biClrUsed > full ? full : header.biClrUsed;
}

namespace {

// The section for `info`; its rows zero-filled when `row` is null, else each
// a copy of `row` (one pass over fresh pages instead of two).
HBITMAP MakeSection(const BITMAPINFO* info, uint32_t usage, void** bits, uint32_t section, const void* row) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section != 0 || !Acceptable(info->bmiHeader)) return 0;
    const BITMAPINFOHEADER& in = info->bmiHeader;
    const uint64_t rows = static_cast<uint64_t>(in.biHeight < 0 ? -int64_t{in.biHeight} : in.biHeight);
    const uint32_t stride = DibStride(in.biWidth, in.biBitCount);
    const uint64_t bytes = uint64_t{stride} * rows;
    if (bytes > kMaxPixelBytes) return 0;

    auto dib = std::make_shared<DibSection>();
    dib->header = in;
    dib->header.biSize = sizeof(BITMAPINFOHEADER);
    dib->header.biSizeImage = static_cast<uint32_t>(bytes);
    dib->colors.assign(info->bmiColors, info->bmiColors + DibColorCount(in));
    dib->bits = platform::memory::Block::Make(bytes, row == nullptr);
    if (!dib->bits) return 0;
    if (row) platform::memory::RepeatRow(dib->bits.data(), row, stride, rows);
    void* first = dib->bits.data();
    const HBITMAP handle = h::Issue(h::Kind::Bitmap, std::move(dib));
    if (handle != 0 && bits) *bits = first;
    return handle;
}

}  // namespace

HBITMAP CreateDIBSection(uint32_t dc, const BITMAPINFO* info, uint32_t usage, void** bits, uint32_t section,
                         uint32_t offset) {
    (void)dc, (void)offset;
    return MakeSection(info, usage, bits, section, nullptr);
}

HBITMAP CreateDIBSectionOfRow(const BITMAPINFO* info, const void* row, void** bits) {
    return MakeSection(info, DIB_RGB_COLORS, bits, 0, row);
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
    auto dib = h::Find<DibSection>(object, h::Kind::Bitmap);
    if (!dib) return 0;
    if (!out) return sizeof(DIBSECTION);
    BITMAP bm{};
    bm.bmWidth = dib->header.biWidth;
    bm.bmHeight = dib->header.biHeight < 0 ? -dib->header.biHeight : dib->header.biHeight;
    bm.bmWidthBytes = static_cast<int32_t>(DibStride(dib->header.biWidth, dib->header.biBitCount));
    bm.bmPlanes = 1;
    bm.bmBitsPixel = dib->header.biBitCount;
    bm.bmBits = dib->bits.data();
    if (size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = dib->header;
        std::memcpy(out, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    if (size >= static_cast<int>(sizeof(BITMAP))) {
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    return 0;
}

uint32_t GetDIBSectionColorTable(HBITMAP bitmap, uint32_t start, uint32_t count, RGBQUAD* colors) {
    auto dib = h::Find<DibSection>(bitmap, h::Kind::Bitmap);
    if (!dib || !colors || start >= dib->colors.size()) return 0;
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(dib->colors.size()) - start);
    std::memcpy(colors, dib->colors.data() + start, n * sizeof(RGBQUAD));
    return n;
}

bool DeleteObject(HGDIOBJ object) {
    if (h::Close<DibSection>(object, h::Kind::Bitmap)) return true;
    return DeleteRegion(object);
}

}  // namespace platform::gdi
