// CreateBitmap and icons. Icons keep their own copy of the mask and colour
// pixels, taken when the icon is made, so deleting the bitmaps afterwards
// (as every caller does) leaves the icon intact.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/files/files.h"
#include "platform/gdi/icon.h"
#include "platform/handles/handles.h"

namespace platform::gdi {
namespace {

namespace h = platform::handles;

struct IconData {
    int32_t width = 0;
    int32_t height = 0;  // of the image (a monochrome mask holds twice as many rows)
    bool fIcon = true;
    bool monochrome = false;
    std::vector<uint8_t> andMask;   // one byte per pixel: 1 transparent
    std::vector<uint8_t> xorMask;   // monochrome icons: 1 white
    std::vector<uint32_t> colour;   // BGRA as stored, top byte kept
};

struct Icon {
    std::shared_ptr<const IconData> data;
};

// Reads pixels of a DIB section top-down whatever its row order.
struct BitmapView {
    DIBSECTION ds{};
    RGBQUAD colors[2]{};
    bool ok = false;

    explicit BitmapView(HBITMAP bitmap) {
        ok = GetObjectA(bitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits;
        if (ok && ds.dsBm.bmBitsPixel == 1) GetDIBSectionColorTable(bitmap, 0, 2, colors);
    }
    int32_t width() const { return ds.dsBm.bmWidth; }
    int32_t height() const { return ds.dsBm.bmHeight; }
    const uint8_t* row(int32_t y) const {
        const int32_t stored = ds.dsBmih.biHeight < 0 ? y : height() - 1 - y;
        return static_cast<const uint8_t*>(ds.dsBm.bmBits) + static_cast<size_t>(stored) * ds.dsBm.bmWidthBytes;
    }
    // 1-bit bitmaps: the bit itself (index into the colour table).
    bool bit(int32_t x, int32_t y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    // BGRA of any depth we make (1, 24, 32 bits).
    uint32_t pixel(int32_t x, int32_t y) const {
        const uint8_t* r = row(y);
        switch (ds.dsBm.bmBitsPixel) {
            case 32: {
                uint32_t v;
                std::memcpy(&v, r + 4 * x, 4);
                return v;
            }
            case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
            case 1: {
                const RGBQUAD& c = colors[bit(x, y)];
                return c.rgbBlue | (c.rgbGreen << 8) | (c.rgbRed << 16);
            }
            default: return 0;
        }
    }
};

HICON IssueIcon(std::shared_ptr<const IconData> data) {
    auto icon = std::make_shared<Icon>();
    icon->data = std::move(data);
    return h::Issue(h::Kind::Icon, std::move(icon));
}

}  // namespace

HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<uint16_t>(bitsPerPixel),
                                   BI_RGB, 0, 0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* pixels = nullptr;
    const HBITMAP bmp = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, 0, 0);
    if (!bmp || !bits) return bmp;
    const size_t inStride = (static_cast<size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    const size_t outStride = DibStride(width, bitsPerPixel);
    const size_t copy = std::min(inStride, outStride);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + y * outStride, static_cast<const uint8_t*>(bits) + y * inStride,
                    copy);
    return bmp;
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BitmapView mask(info->hbmMask);
    const BitmapView colour(info->hbmColor);
    const bool mono = info->hbmColor == 0;
    if (!mask.ok || (!mono && (!colour.ok || colour.width() != mask.width() || colour.height() != mask.height())) ||
        (mono && mask.height() % 2 != 0)) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto data = std::make_shared<IconData>();
    data->width = mask.width();
    data->height = mono ? mask.height() / 2 : mask.height();
    data->fIcon = info->fIcon != 0;
    data->monochrome = mono;
    const size_t n = static_cast<size_t>(data->width) * data->height;
    data->andMask.resize(n);
    if (mono) data->xorMask.resize(n);
    else data->colour.resize(n);
    auto maskBit = [&](int32_t x, int32_t y) {
        // A 1-bit mask reads its bit; a deeper one counts white as set.
        return mask.ds.dsBm.bmBitsPixel == 1 ? mask.bit(x, y) : (mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    };
    for (int32_t y = 0; y < data->height; ++y)
        for (int32_t x = 0; x < data->width; ++x) {
            const size_t i = static_cast<size_t>(y) * data->width + x;
            data->andMask[i] = maskBit(x, y);
            if (mono) data->xorMask[i] = maskBit(x, y + data->height);
            else data->colour[i] = colour.pixel(x, y);
        }
    return IssueIcon(std::move(data));
}

HICON CreateIconFromImage(const IconImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return 0;
    auto data = std::make_shared<IconData>();
    data->width = image.width;
    data->height = image.height;
    data->fIcon = image.fIcon;
    data->colour = image.pixels;
    data->andMask.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i) data->andMask[i] = (image.pixels[i] >> 24) == 0;
    return IssueIcon(std::move(data));
}

HICON CopyIcon(HICON icon) {
    auto found = h::Find<Icon>(icon, h::Kind::Icon);
    if (!found) {
        files::SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return 0;
    }
    return IssueIcon(found->data);
}

bool DestroyIcon(HICON icon) {
    if (h::Close<Icon>(icon, h::Kind::Icon)) return true;
    files::SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return false;
}

bool GetIconImage(HICON icon, IconImage* out) {
    auto found = h::Find<Icon>(icon, h::Kind::Icon);
    if (!found || !out) return false;
    const IconData& d = *found->data;
    out->width = d.width;
    out->height = d.height;
    out->fIcon = d.fIcon;
    out->pixels.assign(static_cast<size_t>(d.width) * d.height, 0);
    bool anyAlpha = false;
    for (uint32_t p : d.colour) anyAlpha |= (p >> 24) != 0;
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        if (d.monochrome) {
            // AND 1 + XOR 0: transparent; AND 1 + XOR 1 inverts, shown black here.
            out->pixels[i] = d.andMask[i] ? 0u : (d.xorMask[i] ? 0xFFFFFFFFu : 0xFF000000u);
        } else if (anyAlpha) {
            out->pixels[i] = d.colour[i];
        } else {
            out->pixels[i] = d.andMask[i] ? 0u : (d.colour[i] | 0xFF000000u);
        }
    }
    return true;
}

}  // namespace platform::gdi
