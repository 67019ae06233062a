// BMP files as Windows and other tools write them: core (OS/2) and info
// headers of every version, 1, 4, 8, 16, 24 and 32 bits, BI_RGB, BI_RLE8,
// BI_RLE4, BI_BITFIELDS and BI_ALPHABITFIELDS, either row order. Every read
// is bounds-checked; a short file is refused.
#include <algorithm>
#include <bit>
#include <cstring>

#include "picture_codecs.h"

namespace rbhost::codecs {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr size_t kFileHeader = 14;

class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    bool Has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    uint16_t U16(size_t at) const { return Has(at, 2) ? uint16_t(b_[at] | b_[at + 1] << 8) : 0; }
    uint32_t U32(size_t at) const { return Has(at, 4) ? uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16 : 0; }
    uint8_t U8(size_t at) const { return at < b_.size() ? b_[at] : 0; }
    size_t size() const { return b_.size(); }

private:
    std::span<const uint8_t> b_;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        const int width = std::min(static_cast<int>(std::bit_width(m >> shift)), 31);
        max = (1u << width) - 1;
    }
    uint32_t Of(uint32_t v) const { return max ? uint32_t(uint64_t((v & mask) >> shift) * 255 / max) & 0xFF : 0; }
};

struct Layout {
    int32_t width = 0, height = 0;  // height > 0 here; topDown says the order
    bool topDown = false;
    uint16_t bits = 0;
    uint32_t compression = kRgb;
    Channel red, green, blue;
    std::vector<uint32_t> palette;
    size_t pixelsAt = 0;
};

std::optional<Layout> ReadLayout(const Reader& r, uint64_t maxPixels) {
    Layout l;
    const uint32_t headerSize = r.U32(kFileHeader);
    const size_t h = kFileHeader;
    if (!r.Has(h, headerSize) || headerSize < 12) return std::nullopt;
    int64_t height = 0;
    size_t paletteAt = h + headerSize, entrySize = 4;
    uint32_t colorsUsed = 0;
    if (headerSize == 12) {
        l.width = r.U16(h + 4);
        height = r.U16(h + 6);
        if (r.U16(h + 8) != 1) return std::nullopt;
        l.bits = r.U16(h + 10);
        entrySize = 3;
    } else {
        if (headerSize < 40) return std::nullopt;
        l.width = static_cast<int32_t>(r.U32(h + 4));
        height = static_cast<int32_t>(r.U32(h + 8));
        if (r.U16(h + 12) != 1) return std::nullopt;
        l.bits = r.U16(h + 14);
        l.compression = r.U32(h + 16);
        colorsUsed = r.U32(h + 32);
        if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
            // Masks sit in the header from version 2 on, else right after it.
            size_t masksAt = h + 40;
            if (headerSize == 40) paletteAt += l.compression == kBitFields ? 12 : 16;
            if (!r.Has(masksAt, 12)) return std::nullopt;
            l.red = Channel(r.U32(masksAt));
            l.green = Channel(r.U32(masksAt + 4));
            l.blue = Channel(r.U32(masksAt + 8));
        }
    }
    l.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (!AcceptableSize(l.width, height, maxPixels)) return std::nullopt;
    l.height = static_cast<int32_t>(height);

    switch (l.compression) {
        case kRgb:
            if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
                return std::nullopt;
            if (l.bits == 16) l.red = Channel(0x7C00), l.green = Channel(0x03E0), l.blue = Channel(0x001F);
            if (l.bits == 32) l.red = Channel(0xFF0000), l.green = Channel(0xFF00), l.blue = Channel(0xFF);
            break;
        case kRle8:
        case kRle4:
            if (l.bits != (l.compression == kRle8 ? 8 : 4) || l.topDown) return std::nullopt;
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (l.bits != 16 && l.bits != 32) return std::nullopt;
            break;
        default: return std::nullopt;
    }
    if (l.bits <= 8) {
        const uint32_t full = 1u << l.bits;
        const uint32_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        l.palette.assign(full, 0);
        for (uint32_t i = 0; i < count && r.Has(paletteAt + i * entrySize, entrySize); ++i) {
            const size_t at = paletteAt + i * entrySize;
            l.palette[i] = uint32_t(r.U8(at + 2)) << 16 | uint32_t(r.U8(at + 1)) << 8 | r.U8(at);
        }
    }
    l.pixelsAt = r.U32(10);
    if (l.pixelsAt == 0 || l.pixelsAt >= r.size()) return std::nullopt;
    return l;
}

// Index of pixel x in a row of 1, 4 or 8 bits.
uint32_t IndexAt(const uint8_t* row, int32_t x, uint16_t bits) {
    const uint32_t bit = static_cast<uint32_t>(x) * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

bool ReadRows(const Reader& r, std::span<const uint8_t> bytes, const Layout& l, Image& image) {
    const size_t stride = (static_cast<size_t>(l.width) * l.bits + 31) / 32 * 4;
    if (!r.Has(l.pixelsAt, stride * l.height)) return false;
    for (int32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = bytes.data() + l.pixelsAt + stride * y;
        uint32_t* out = image.pixels.data() + size_t(l.topDown ? y : l.height - 1 - y) * l.width;
        for (int32_t x = 0; x < l.width; ++x) {
            uint32_t v;
            switch (l.bits) {
                case 24: v = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
                case 16:
                case 32: {
                    uint32_t px = l.bits == 16 ? uint32_t(row[2 * x] | row[2 * x + 1] << 8)
                                               : uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 |
                                                     uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 3]) << 24;
                    v = l.red.Of(px) << 16 | l.green.Of(px) << 8 | l.blue.Of(px);
                    break;
                }
                default: v = l.palette[IndexAt(row, x, l.bits)];
            }
            out[x] = v;
        }
    }
    return true;
}

// Run-length rows, bottom-up; pixels the runs skip keep colour index 0.
bool ReadRunLengths(const Reader& r, const Layout& l, Image& image) {
    std::vector<uint8_t> index(static_cast<size_t>(l.width) * l.height, 0);
    int64_t x = 0, y = 0;  // y counts stored rows from the bottom
    size_t at = l.pixelsAt;
    auto put = [&](uint32_t value) {
        if (x < l.width && y < l.height) index[size_t(y) * l.width + size_t(x)] = static_cast<uint8_t>(value);
        ++x;
    };
    const bool four = l.compression == kRle4;
    while (true) {
        if (!r.Has(at, 2)) return false;  // ran out before the end-of-bitmap mark
        const uint8_t count = r.U8(at), value = r.U8(at + 1);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!r.Has(at, 2)) return false;
            x += r.U8(at), y += r.U8(at + 1);
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (!r.Has(at, bytes)) return false;
            for (int i = 0; i < value; ++i) {
                const uint8_t b = r.U8(at + (four ? i / 2 : i));
                put(four ? (i % 2 ? b & 0xF : b >> 4) : b);
            }
            at += (bytes + 1) / 2 * 2;  // absolute runs end on a word
        }
        if (y >= l.height) break;
    }
    for (int32_t row = 0; row < l.height; ++row)
        for (int32_t col = 0; col < l.width; ++col)
            image.pixels[size_t(l.height - 1 - row) * l.width + col] = l.palette[index[size_t(row) * l.width + col]];
    return true;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, uint16_t(v));
    Put16(out, uint16_t(v >> 16));
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const uint8_t> bytes, uint64_t maxPixels) {
    Reader r(bytes);
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    auto layout = ReadLayout(r, maxPixels);
    if (!layout) return std::nullopt;
    Image image;
    image.width = layout->width;
    image.height = layout->height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    const bool ok = layout->compression == kRle8 || layout->compression == kRle4
                        ? ReadRunLengths(r, *layout, image)
                        : ReadRows(r, bytes, *layout, image);
    if (!ok) return std::nullopt;
    return image;
}

std::vector<uint8_t> EncodeBmp(const Image& image) {
    if (!AcceptableSize(image.width, image.height, UINT64_MAX)) return {};
    const uint32_t stride = (uint32_t(image.width) * 24 + 31) / 32 * 4;
    const uint64_t pixelBytes = uint64_t{stride} * uint32_t(image.height);
    if (pixelBytes > 0x7FFFFFFF - 54) return {};
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(54 + pixelBytes));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height));  // bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, kRgb);
    Put32(out, uint32_t(pixelBytes));
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint32_t* row = image.pixels.data() + size_t(y) * image.width;
        for (int32_t x = 0; x < image.width; ++x) {
            out.push_back(uint8_t(row[x]));
            out.push_back(uint8_t(row[x] >> 8));
            out.push_back(uint8_t(row[x] >> 16));
        }
        out.resize(out.size() + (stride - uint32_t(image.width) * 3), 0);
    }
    return out;
}

}  // namespace rbhost::codecs
