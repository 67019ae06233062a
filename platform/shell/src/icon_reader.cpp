// Icon directories and PE resources. Layout of this file: checked reading,
// image decoding (DIB and PNG), choosing an entry, .ico files, PE files.
#include "platform/shell/icon_reader.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace platform::shell {
namespace {

constexpr int32_t kMaxSide = 1024;

// Little-endian reads that fail instead of running off the end.
struct Bytes {
    std::span<const uint8_t> b;
    bool has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
    uint16_t u16(size_t at) const { return has(at, 2) ? uint16_t(b[at] | (b[at + 1] << 8)) : 0; }
    uint32_t u32(size_t at) const {
        return has(at, 4) ? uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                                (uint32_t(b[at + 3]) << 24)
                          : 0;
    }
    std::span<const uint8_t> sub(size_t at, size_t n) const { return has(at, n) ? b.subspan(at, n) : std::span<const uint8_t>(); }
};

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::optional<IconBitmap> DecodePng(std::span<const uint8_t> data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;
    IconBitmap out;
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::optional<IconBitmap> DecodeDib(std::span<const uint8_t> data) {
    const Bytes r{data};
    const uint32_t headerSize = r.u32(0);
    if (headerSize < 40 || !r.has(0, headerSize)) return std::nullopt;
    const int32_t width = static_cast<int32_t>(r.u32(4));
    const int32_t doubled = static_cast<int32_t>(r.u32(8));
    const uint16_t planes = r.u16(12), bits = r.u16(14);
    const uint32_t compression = r.u32(16), used = r.u32(32);
    if (width <= 0 || width > kMaxSide || doubled <= 0 || doubled > 2 * kMaxSide || planes != 1 || compression != 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    const int32_t height = doubled / 2;
    if (height <= 0) return std::nullopt;
    const uint32_t colours = bits <= 8 ? (used == 0 || used > (1u << bits) ? (1u << bits) : used) : 0;
    const size_t palette = headerSize;
    const size_t xorAt = palette + size_t{colours} * 4;
    const size_t xorStride = (size_t(width) * bits + 31) / 32 * 4;
    const size_t andStride = (size_t(width) + 31) / 32 * 4;
    const size_t andAt = xorAt + xorStride * height;
    if (!r.has(xorAt, xorStride * height)) return std::nullopt;
    const bool hasMask = r.has(andAt, andStride * height);  // some files end after the colours
    IconBitmap out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = xorAt + size_t(height - 1 - y) * xorStride;  // stored bottom-up
        for (int32_t x = 0; x < width; ++x) {
            uint32_t px;
            switch (bits) {
                case 32: px = r.u32(row + 4 * size_t(x)); break;
                case 24: px = r.b[row + 3 * x] | (r.b[row + 3 * x + 1] << 8) | (r.b[row + 3 * x + 2] << 16); break;
                default: {
                    const size_t bit = size_t(x) * bits;
                    const uint32_t index = (r.b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    px = index < colours ? (r.u32(palette + 4 * index) & 0xFFFFFF) : 0;
                }
            }
            if (bits == 32 && (px >> 24)) anyAlpha = true;
            out.pixels[size_t(y) * width + x] = px;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = andAt + size_t(height - 1 - y) * andStride;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& px = out.pixels[size_t(y) * width + x];
            if (anyAlpha) continue;  // the colours carry their own alpha
            const bool transparent = hasMask && ((r.b[row + x / 8] >> (7 - x % 8)) & 1);
            px = transparent ? 0 : (px & 0xFFFFFF) | 0xFF000000u;
        }
    }
    return out;
}

// A directory entry as both formats describe it.
struct Entry {
    int32_t width, height;  // 0 in the directory means 256
    uint16_t bits;
    std::span<const uint8_t> image;
};

std::optional<IconBitmap> Best(const std::vector<Entry>& entries, int32_t side) {
    // Exact size with most colours first, then the nearest larger, then the largest.
    std::vector<const Entry*> order;
    for (const Entry& e : entries) order.push_back(&e);
    auto rank = [side](const Entry* e) {
        const int32_t w = e->width;
        const int group = w == side ? 0 : w > side ? 1 : 2;
        const int32_t distance = group == 1 ? w - side : group == 2 ? side - w : 0;
        return std::make_tuple(group, distance, -int(e->bits));
    };
    std::stable_sort(order.begin(), order.end(), [&](const Entry* a, const Entry* b) { return rank(a) < rank(b); });
    for (const Entry* e : order)
        if (auto img = DecodeIconImage(e->image)) {
            if (img->width == side && img->height == side) return img;
            return ScaleIcon(*img, side, side);
        }
    return std::nullopt;
}

// --- .ico ---

bool IsIco(const Bytes& r) { return r.u16(0) == 0 && r.u16(2) == 1 && r.u16(4) > 0 && r.has(6, size_t{r.u16(4)} * 16); }

std::vector<Entry> IcoEntries(const Bytes& r) {
    std::vector<Entry> out;
    for (uint16_t i = 0; i < r.u16(4); ++i) {
        const size_t at = 6 + size_t{i} * 16;
        const int32_t w = r.b[at] ? r.b[at] : 256, h = r.b[at + 1] ? r.b[at + 1] : 256;
        const auto image = r.sub(r.u32(at + 12), r.u32(at + 8));
        if (!image.empty()) out.push_back(Entry{w, h, r.u16(at + 6), image});
    }
    return out;
}

// --- PE ---

struct Section {
    uint32_t va, size, raw, rawSize;
};

struct Pe {
    Bytes r;
    std::vector<Section> sections;
    uint32_t resourceRva = 0;
    size_t resourceAt = 0;  // file offset of the resource directory
    bool ok = false;

    explicit Pe(std::span<const uint8_t> file) : r{file} {
        if (r.u16(0) != 0x5A4D) return;
        const size_t pe = r.u32(0x3C);
        if (r.u32(pe) != 0x00004550) return;
        const size_t coff = pe + 4;
        const uint16_t count = r.u16(coff + 2), optSize = r.u16(coff + 16);
        const size_t opt = coff + 20;
        const uint16_t magic = r.u16(opt);
        size_t dirs, rvaCount;
        if (magic == 0x10B) dirs = opt + 96, rvaCount = r.u32(opt + 92);
        else if (magic == 0x20B) dirs = opt + 112, rvaCount = r.u32(opt + 108);
        else return;
        if (count == 0 || count > 96 || !r.has(opt + optSize, size_t{count} * 40)) return;
        for (uint16_t i = 0; i < count; ++i) {
            const size_t s = opt + optSize + size_t{i} * 40;
            sections.push_back(Section{r.u32(s + 12), r.u32(s + 8), r.u32(s + 20), r.u32(s + 16)});
        }
        ok = true;
        if (rvaCount <= 2 || dirs + 3 * 8 > opt + optSize) return;
        resourceRva = r.u32(dirs + 2 * 8);
        if (!Offset(resourceRva, 16, &resourceAt)) resourceRva = 0;
    }

    // The file offset of `n` bytes at `rva`, inside one section's raw data.
    bool Offset(uint32_t rva, uint32_t n, size_t* at) const {
        for (const Section& s : sections) {
            const uint64_t extent = std::min(std::max(s.size, s.rawSize), s.rawSize);
            if (rva >= s.va && uint64_t{rva} - s.va + n <= extent) {
                *at = size_t{s.raw} + (rva - s.va);
                return r.has(*at, n);
            }
        }
        return false;
    }

    struct DirEntry {
        uint32_t id;  // named entries carry the high bit
        uint32_t target;
    };
    // The entries of the directory at `offset` in the resource section.
    std::vector<DirEntry> Directory(uint32_t offset) const {
        std::vector<DirEntry> out;
        const size_t at = resourceAt + offset;
        if (!r.has(at, 16)) return out;
        const uint32_t n = uint32_t{r.u16(at + 12)} + r.u16(at + 14);
        for (uint32_t i = 0; i < n && i < 4096 && r.has(at + 16 + i * 8, 8); ++i)
            out.push_back(DirEntry{r.u32(at + 16 + i * 8), r.u32(at + 20 + i * 8)});
        return out;
    }
    // The data of the first language of a resource (a level-2 entry).
    std::span<const uint8_t> Data(const DirEntry& e) const {
        if (!(e.target & 0x80000000u)) return {};
        const auto languages = Directory(e.target & 0x7FFFFFFF);
        if (languages.empty() || (languages[0].target & 0x80000000u)) return {};
        const size_t entry = resourceAt + languages[0].target;
        if (!r.has(entry, 16)) return {};
        size_t at;
        const uint32_t size = r.u32(entry + 4);
        if (!Offset(r.u32(entry), size, &at)) return {};
        return r.sub(at, size);
    }
    std::vector<DirEntry> OfType(uint32_t type) const {
        for (const DirEntry& t : Directory(0))
            if (t.id == type && (t.target & 0x80000000u)) return Directory(t.target & 0x7FFFFFFF);
        return {};
    }
};

constexpr uint32_t RT_ICON = 3, RT_GROUP_ICON = 14;

}  // namespace

IconBitmap ScaleIcon(const IconBitmap& image, int32_t w, int32_t h) {
    IconBitmap out;
    if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = static_cast<int32_t>((int64_t{y} * image.height + image.height / 2) / h);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = static_cast<int32_t>((int64_t{x} * image.width + image.width / 2) / w);
            out.pixels[size_t(y) * w + x] =
                image.pixels[size_t(std::min(sy, image.height - 1)) * image.width + std::min(sx, image.width - 1)];
        }
    }
    return out;
}

std::optional<IconBitmap> DecodeIconImage(std::span<const uint8_t> image) {
    if (image.size() >= 8 && std::memcmp(image.data(), kPngSignature, 8) == 0) return DecodePng(image);
    return DecodeDib(image);
}

IconFileKind SniffIconFile(std::span<const uint8_t> bytes) {
    const Bytes r{bytes};
    if (IsIco(r)) return IconFileKind::Ico;
    if (Pe(bytes).ok) return IconFileKind::Executable;
    return IconFileKind::NotIcons;
}

int IconCount(std::span<const uint8_t> file) {
    const Bytes r{file};
    if (IsIco(r)) return 1;
    const Pe pe(file);
    if (!pe.ok || !pe.resourceRva) return 0;
    return static_cast<int>(pe.OfType(RT_GROUP_ICON).size());
}

std::optional<IconBitmap> ExtractIconImage(std::span<const uint8_t> file, int32_t index, int32_t side) {
    const Bytes r{file};
    if (IsIco(r)) return index == 0 ? Best(IcoEntries(r), side) : std::nullopt;
    const Pe pe(file);
    if (!pe.ok || !pe.resourceRva) return std::nullopt;
    const auto groups = pe.OfType(RT_GROUP_ICON);
    const Pe::DirEntry* group = nullptr;
    if (index >= 0) {
        if (static_cast<size_t>(index) < groups.size()) group = &groups[static_cast<size_t>(index)];
    } else {
        for (const auto& g : groups)
            if (!(g.id & 0x80000000u) && int64_t{g.id} == -int64_t{index}) group = &g;
    }
    if (!group) return std::nullopt;
    const Bytes dir{pe.Data(*group)};
    if (dir.u16(2) != 1 || !dir.has(6, size_t{dir.u16(4)} * 14)) return std::nullopt;
    const auto images = pe.OfType(RT_ICON);
    std::vector<Entry> entries;
    for (uint16_t i = 0; i < dir.u16(4); ++i) {
        const size_t at = 6 + size_t{i} * 14;
        const uint16_t id = dir.u16(at + 12);
        for (const auto& img : images)
            if (img.id == id) {
                const auto data = pe.Data(img);
                if (!data.empty())
                    entries.push_back(Entry{dir.b[at] ? dir.b[at] : 256, dir.b[at + 1] ? dir.b[at + 1] : 256,
                                            dir.u16(at + 6), data});
            }
    }
    return Best(entries, side);
}

}  // namespace platform::shell
