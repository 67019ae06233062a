// Pictures: DIB storage, the Picture class (size, depth, Pixel, files) and
// the picture descriptions plug-ins lock.
#include "builtin_picture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "builtin_classes.h"
#include "builtin_folderitem.h"
#include "picture_codecs.h"
#include "picture_pixels.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/memory/global_memory.h"
#include "platform/memory/pixel_blocks.h"

namespace rbhost {
namespace {

namespace gdi = platform::gdi;
namespace mem = platform::memory;

ClassInfo* gPictureClass = nullptr;
constexpr int32_t kMaxSide = 32768;
constexpr uint32_t kWhite = 0x00FFFFFF;

bool ValidSize(int32_t w, int32_t h, int32_t depth) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
           (depth == 32 || depth == 24 || depth == 16 || depth == 8 || depth == 1);
}

// The header and colour table of a picture's DIB.
struct DibInfo {
    gdi::BITMAPINFOHEADER header{};
    gdi::RGBQUAD colors[256]{};
    uint32_t colorCount = 0;
};

DibInfo MakeDibInfo(int32_t w, int32_t h, int32_t depth, bool topDown) {
    DibInfo info;
    info.header.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = topDown ? -h : h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<uint16_t>(depth);
    info.header.biCompression = gdi::BI_RGB;
    info.header.biSizeImage = gdi::DibStride(w, depth) * static_cast<uint32_t>(h);
    info.colorCount = FillColorTable(info.colors, depth);
    info.header.biClrUsed = info.colorCount;
    return info;
}

// The pixel rows of a picture while it is held; locks a packed DIB's block.
class PixelAccess {
public:
    explicit PixelAccess(const PictureState& st) : st_(st), stride_(gdi::DibStride(st.width, st.depth)) {
        if (st.packed) {
            auto* base = static_cast<uint8_t*>(mem::GlobalLock(st.block));
            const uint32_t colors = base ? gdi::DibColorCount(*reinterpret_cast<gdi::BITMAPINFOHEADER*>(base)) : 0;
            bits_ = base ? base + sizeof(gdi::BITMAPINFOHEADER) + colors * sizeof(gdi::RGBQUAD) : nullptr;
        } else {
            gdi::DIBSECTION ds{};
            if (gdi::GetObjectA(st.bitmap, sizeof ds, &ds) == sizeof ds) bits_ = static_cast<uint8_t*>(ds.dsBm.bmBits);
        }
        if (!bits_) Runtime::current().raise("OutOfMemoryException", "picture storage is gone");
    }
    ~PixelAccess() {
        if (st_.packed) mem::GlobalUnlock(st_.block);
    }
    PixelAccess(const PixelAccess&) = delete;
    PixelAccess& operator=(const PixelAccess&) = delete;

    // Row y as displayed (0 is the top), whatever the storage order.
    uint8_t* Row(int32_t y) const {
        const int32_t stored = st_.topDown ? y : st_.height - 1 - y;
        return bits_ + static_cast<size_t>(stored) * stride_;
    }

private:
    const PictureState& st_;
    uint32_t stride_;
    uint8_t* bits_ = nullptr;
};

void FreeStorage(PictureState& st) {
    if (st.bitmap) gdi::DeleteObject(st.bitmap);
    if (st.block) mem::GlobalFree(st.block);
    st.bitmap = st.block = 0;
}

// Makes the DIB for a picture of that size in the storage the host options
// choose, every pixel `fill`, in one pass over the rows; false when memory
// runs out.
bool MakeStorage(PictureState& st, int32_t w, int32_t h, int32_t depth, uint32_t fill) {
    const Options& options = Runtime::current().options();
    FreeStorage(st);
    st.width = w, st.height = h, st.depth = depth;
    st.topDown = options.topDownPictures;
    st.packed = options.packedPictures;
    const DibInfo info = MakeDibInfo(w, h, depth, st.topDown);
    std::vector<uint8_t> row(gdi::DibStride(w, depth), 0);
    for (int32_t x = 0; x < w; ++x) WritePixel(row.data(), x, depth, fill);
    if (!st.packed) {
        st.bitmap = gdi::CreateDIBSectionOfRow(reinterpret_cast<const gdi::BITMAPINFO*>(&info), row.data(), nullptr);
        return st.bitmap != 0;
    }
    const size_t headerBytes = sizeof info.header + info.colorCount * sizeof(gdi::RGBQUAD);
    st.block = mem::GlobalAlloc(mem::GMEM_MOVEABLE, headerBytes + info.header.biSizeImage);
    if (!st.block) return false;
    auto* base = static_cast<uint8_t*>(mem::GlobalLock(st.block));
    std::memcpy(base, &info.header, sizeof info.header);
    std::memcpy(base + sizeof info.header, info.colors, info.colorCount * sizeof(gdi::RGBQUAD));
    mem::RepeatRow(base + headerBytes, row.data(), row.size(), static_cast<size_t>(h));
    mem::GlobalUnlock(st.block);
    return true;
}

PictureState& StateOf(const Value& self) {
    auto* st = BuiltinOf<PictureState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a Picture");
    return *st;
}

void CheckInside(const PictureState& st, const Value& x, const Value& y) {
    const int64_t px = x.asInt64(), py = y.asInt64();
    if (px < 0 || py < 0 || px >= st.width || py >= st.height)
        Runtime::current().raise("OutOfBoundsException", "pixel outside the picture");
}

std::string PathOfItem(const Value& item) {
    auto* st = BuiltinOf<FolderItemState>(item.object());
    if (!st) Runtime::current().raise("NilObjectException", "no FolderItem");
    return st->path;
}

codecs::Image ImageOf(const PictureState& st) {
    codecs::Image image;
    image.width = st.width;
    image.height = st.height;
    image.pixels.resize(static_cast<size_t>(st.width) * st.height);
    PixelAccess px(st);
    for (int32_t y = 0; y < st.height; ++y) {
        const uint8_t* row = px.Row(y);
        uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * st.width;
        for (int32_t x = 0; x < st.width; ++x) out[x] = ReadPixel(row, x, st.depth);
    }
    return image;
}

Value PictureFromImage(const codecs::Image& image) {
    HostObjectRecord* o = NewPicture(image.width, image.height, 32);
    if (!o) return Value();
    Value result = Value::Object(Obj::Adopt(o));
    const auto& st = *static_cast<PictureState*>(o->builtin.get());
    PixelAccess px(st);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = px.Row(y);
        const uint32_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int32_t x = 0; x < image.width; ++x) WritePixel(row, x, 32, in[x]);
    }
    return result;
}

void SaveAs(const PictureState& st, const std::string& path, const std::string& format, int quality) {
    const codecs::Image image = ImageOf(st);
    std::vector<uint8_t> bytes;
    if (EqualsNoCase(format, "png")) bytes = codecs::EncodePng(image);
    else if (EqualsNoCase(format, "bmp")) bytes = codecs::EncodeBmp(image);
    else if (EqualsNoCase(format, "jpeg") || EqualsNoCase(format, "jpg")) bytes = codecs::EncodeJpeg(image, quality);
    else Runtime::current().raise("InvalidArgumentException", "unknown picture format " + format);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (bytes.empty() || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
        !out.flush())
        Runtime::current().raise("IOException", "cannot write " + path);
}

Value OpenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Value();
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = codecs::DecodeImage(bytes);
    return image ? PictureFromImage(*image) : Value();
}

// A picture's DIB as a bitmap handle of any depth: the colours through its
// own colour table.
uint32_t ColorOfIndex(const std::vector<gdi::RGBQUAD>& table, uint32_t index) {
    if (index >= table.size()) return 0;
    return uint32_t(table[index].rgbRed) << 16 | uint32_t(table[index].rgbGreen) << 8 | table[index].rgbBlue;
}

uint32_t ReadForeignPixel(const uint8_t* row, int32_t x, int32_t bits, const std::vector<gdi::RGBQUAD>& table) {
    if (bits > 8) return ReadPixel(row, x, bits);
    const uint32_t bit = static_cast<uint32_t>(x) * bits;
    return ColorOfIndex(table, (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
}

// One row of a source DIB into a picture row: whole rows where the layouts
// agree (a frame a row at a time, not a pixel at a time), the reserved
// byte and the unused 16-bit bit cleared as WritePixel leaves them.
void CopyRow(uint8_t* out, const uint8_t* in, int32_t w, int32_t bits, int32_t depth, bool sameLayout,
             const std::vector<gdi::RGBQUAD>& table) {
    if (!sameLayout) {
        for (int32_t x = 0; x < w; ++x) WritePixel(out, x, depth, ReadForeignPixel(in, x, bits, table));
        return;
    }
    switch (depth) {
        case 32:
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, in + 4 * size_t(x), 4);
                v &= 0x00FFFFFFu;  // little-endian B,G,R,0
                std::memcpy(out + 4 * size_t(x), &v, 4);
            }
            return;
        case 16:
            for (int32_t x = 0; x < w; ++x) {
                out[2 * x] = in[2 * x];
                out[2 * x + 1] = in[2 * x + 1] & 0x7F;
            }
            return;
        case 1: {
            const size_t whole = size_t(w) / 8;
            std::memcpy(out, in, whole);
            if (const int rest = w % 8) {
                const uint8_t mask = uint8_t(0xFF00 >> rest);
                out[whole] = uint8_t((out[whole] & ~mask) | (in[whole] & mask));
            }
            return;
        }
        default: std::memcpy(out, in, size_t(w) * size_t(depth / 8)); return;  // 24 and 8 bits
    }
}

}  // namespace

PictureState::~PictureState() { FreeStorage(*this); }

HostObjectRecord* NewPicture(int32_t width, int32_t height, int32_t depth) {
    if (!ValidSize(width, height, depth)) return nullptr;
    HostObjectRecord* o = AllocateObject(gPictureClass);
    if (!o) return nullptr;
    if (!MakeStorage(*static_cast<PictureState*>(o->builtin.get()), width, height, depth, kWhite)) {
        ReleaseObject(o);
        return nullptr;
    }
    return o;
}

bool LockPictureDescription(HostPicture pic, PictureDescription* desc, int32_t kind, bool anyKind) {
    auto* st = BuiltinOf<PictureState>(pic);
    if (!st || !desc || (!st->bitmap && !st->block)) return false;
    const int32_t storedKind = st->packed ? rbsdk::kPicturePackedDIB : rbsdk::kPictureDIBSection;
    // A DIB section is handed out only as kind 7, a packed DIB only as another kind.
    if (!anyKind && (kind == rbsdk::kPictureDIBSection) != (storedKind == rbsdk::kPictureDIBSection)) return false;
    desc->kind = storedKind;
    desc->handle = st->packed ? st->block : st->bitmap;
    desc->width = st->width;
    desc->height = st->height;
    desc->depth = st->depth;
    desc->transparent = 0;
    ++st->descriptionLocks;
    return true;
}

void UnlockPictureDescription(HostPicture pic) {
    auto* st = BuiltinOf<PictureState>(pic);
    if (st && st->descriptionLocks > 0) --st->descriptionLocks;
}

HostPicture BuildPictureFromDIB(uint32_t bitmap, bool handOver) {
    gdi::DIBSECTION ds{};
    if (gdi::GetObjectA(bitmap, sizeof ds, &ds) != sizeof ds) return nullptr;
    const int32_t w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, bits = ds.dsBm.bmBitsPixel;
    std::vector<gdi::RGBQUAD> table(gdi::DibColorCount(ds.dsBmih));
    table.resize(gdi::GetDIBSectionColorTable(bitmap, 0, static_cast<uint32_t>(table.size()), table.data()));
    const int32_t depth = bits == 4 ? 8 : bits;
    HostObjectRecord* o = NewPicture(w, h, depth);
    if (!o) return nullptr;
    gdi::RGBQUAD own[256];
    const uint32_t ownCount = FillColorTable(own, depth);
    const bool sameTable = bits == depth && (depth > 8 || (table.size() == ownCount &&
                                                           std::memcmp(own, table.data(), ownCount * sizeof own[0]) == 0));
    {
        const auto& st = *static_cast<PictureState*>(o->builtin.get());
        PixelAccess px(st);
        const bool sourceTopDown = ds.dsBmih.biHeight < 0;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* in = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                                static_cast<size_t>(sourceTopDown ? y : h - 1 - y) * ds.dsBm.bmWidthBytes;
            CopyRow(px.Row(y), in, w, bits, depth, sameTable, table);
        }
    }
    if (handOver) gdi::DeleteObject(bitmap);
    return o;
}

void DrawPictureIntoDC(uint32_t dc, HostPicture pic, const int32_t* rect, int32_t flags) {
    auto* st = BuiltinOf<PictureState>(pic);
    if (!st || !rect || (!st->bitmap && !st->block)) return;
    const int32_t top = rect[0], left = rect[1], bottom = rect[2], right = rect[3];
    if (right <= left || bottom <= top) return;
    // DCs blit 24- and 32-bit sections; a packed DIB or another depth is
    // blitted from a 32-bit section copy of it.
    const bool copy = st->packed || (st->depth != 24 && st->depth != 32);
    uint32_t source = st->bitmap;
    if (copy) {
        const DibInfo info = MakeDibInfo(st->width, st->height, 32, true);
        void* bits = nullptr;
        source = gdi::CreateDIBSection(0, reinterpret_cast<const gdi::BITMAPINFO*>(&info), gdi::DIB_RGB_COLORS, &bits,
                                       0, 0);
        if (!source || !bits) return;
        PixelAccess px(*st);
        const size_t stride = gdi::DibStride(st->width, 32);
        for (int32_t y = 0; y < st->height; ++y) {
            const uint8_t* in = px.Row(y);
            uint8_t* out = static_cast<uint8_t*>(bits) + stride * size_t(y);
            for (int32_t x = 0; x < st->width; ++x) WritePixel(out, x, 32, ReadPixel(in, x, st->depth));
        }
    }
    const gdi::HDC from = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ old = from ? gdi::SelectObject(from, source) : 0;
    if (from && !(flags & 1)) {
        gdi::StretchBlt(dc, left, top, right - left, bottom - top, from, 0, 0, st->width, st->height, gdi::SRCCOPY);
    } else if (from) {
        // Transparent: each destination pixel's source pixel, white ones left out.
        const int32_t w = right - left, h = bottom - top;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const gdi::COLORREF c = gdi::GetPixel(from, int32_t(int64_t(x) * st->width / w),
                                                      int32_t(int64_t(y) * st->height / h));
                if (c != 0xFFFFFF && c != 0xFFFFFFFF) gdi::SetPixel(dc, left + x, top + y, c);
            }
    }
    if (old) gdi::SelectObject(from, old);
    if (from) gdi::DeleteDC(from);
    if (copy) gdi::DeleteObject(source);
}

void RegisterPictureClass(Runtime::Impl& impl) {
    ClassInfo* pic = NewBuiltinClass(impl, "Picture", "Object");
    gPictureClass = pic;
    pic->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<PictureState>(); };
    AddBuiltinMethod(pic, "Constructor(width as Integer, height as Integer, depth as Integer = 32)",
                     [](const Value& self, std::vector<Value>& a) {
                         int32_t w = a[0].asInteger(), h = a[1].asInteger(), d = a[2].asInteger();
                         if (!ValidSize(w, h, d))
                             Runtime::current().raise("InvalidArgumentException", "bad picture size or depth");
                         PictureState& st = StateOf(self);
                         if (st.descriptionLocks > 0)
                             Runtime::current().raise("UnsupportedOperationException", "picture is locked");
                         if (!MakeStorage(st, w, h, d, kWhite))
                             Runtime::current().raise("OutOfMemoryException", "no memory for the picture");
                         return Value();
                     });
    AddBuiltinProperty(pic, "Width as Integer", [](const Value& self) { return Value::Integer(StateOf(self).width); });
    AddBuiltinProperty(pic, "Height as Integer", [](const Value& self) { return Value::Integer(StateOf(self).height); });
    AddBuiltinProperty(pic, "Depth as Integer", [](const Value& self) { return Value::Integer(StateOf(self).depth); });
    AddBuiltinMethod(
        pic, "Pixel(x as Integer, y as Integer) as Color",
        [](const Value& self, std::vector<Value>& a) {
            PictureState& st = StateOf(self);
            CheckInside(st, a[0], a[1]);
            PixelAccess px(st);
            return Value::Color(ReadPixel(px.Row(a[1].asInteger()), a[0].asInteger(), st.depth));
        },
        [](const Value& self, std::vector<Value>& a) {
            PictureState& st = StateOf(self);
            CheckInside(st, a[0], a[1]);
            PixelAccess px(st);
            WritePixel(px.Row(a[1].asInteger()), a[0].asInteger(), st.depth,
                       static_cast<uint32_t>(a[2].asInt64()) & 0x00FFFFFF);
            return Value();
        });
    AddBuiltinMethod(pic, "Save(f as FolderItem)", [](const Value& self, std::vector<Value>& a) {
        SaveAs(StateOf(self), PathOfItem(a[0]), "png", 0);
        return Value();
    });
    AddBuiltinMethod(pic, "Save(f as FolderItem, format as String, quality as Integer = 90)",
                     [](const Value& self, std::vector<Value>& a) {
                         SaveAs(StateOf(self), PathOfItem(a[0]), std::string(a[1].asStr().bytes()),
                                a[2].asInteger());
                         return Value();
                     });
    AddSharedMethod(pic, "Open(f as FolderItem) as Picture",
                    [](const Value&, std::vector<Value>& a) { return OpenFile(PathOfItem(a[0])); });
}

}  // namespace rbhost
