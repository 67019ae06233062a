// Pictures: size, depth, pixel access and PNG files.
#include "builtin_picture.h"

#include <png.h>

#include <cstring>

#include "builtin_folderitem.h"
#include "builtin_classes.h"

namespace rbhost {
namespace {

ClassInfo* gPictureClass = nullptr;
constexpr int32_t kMaxSide = 32768;

PictureState& StateOf(const Value& self) {
    auto* st = BuiltinOf<PictureState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a Picture");
    return *st;
}

bool ValidSize(int32_t w, int32_t h, int32_t depth) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
           (depth == 32 || depth == 24 || depth == 16 || depth == 8 || depth == 1);
}

void Resize(PictureState& st, int32_t w, int32_t h, int32_t depth) {
    st.width = w;
    st.height = h;
    st.depth = depth;
    st.pixels.assign(static_cast<size_t>(w) * h, 0x00FFFFFF);  // new pictures are white
}

uint32_t& PixelAt(const Value& self, const Value& x, const Value& y) {
    PictureState& st = StateOf(self);
    int64_t px = x.asInt64(), py = y.asInt64();
    if (px < 0 || py < 0 || px >= st.width || py >= st.height)
        Runtime::current().raise("OutOfBoundsException", "pixel outside the picture");
    return st.pixels[static_cast<size_t>(py) * st.width + px];
}

std::string PathOfItem(const Value& item) {
    auto* st = BuiltinOf<FolderItemState>(item.object());
    if (!st) Runtime::current().raise("NilObjectException", "no FolderItem");
    return st->path;
}

}  // namespace

HostObjectRecord* NewPicture(int32_t width, int32_t height, int32_t depth) {
    if (!ValidSize(width, height, depth)) return nullptr;
    HostObjectRecord* o = AllocateObject(gPictureClass);
    if (o) Resize(*static_cast<PictureState*>(o->builtin.get()), width, height, depth);
    return o;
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
                         Resize(StateOf(self), w, h, d);
                         return Value();
                     });
    AddBuiltinProperty(pic, "Width as Integer", [](const Value& self) { return Value::Integer(StateOf(self).width); });
    AddBuiltinProperty(pic, "Height as Integer", [](const Value& self) { return Value::Integer(StateOf(self).height); });
    AddBuiltinProperty(pic, "Depth as Integer", [](const Value& self) { return Value::Integer(StateOf(self).depth); });
    AddBuiltinMethod(
        pic, "Pixel(x as Integer, y as Integer) as Color",
        [](const Value& self, std::vector<Value>& a) { return Value::Color(PixelAt(self, a[0], a[1])); },
        [](const Value& self, std::vector<Value>& a) {
            PixelAt(self, a[0], a[1]) = static_cast<uint32_t>(a[2].asInt64()) & 0x00FFFFFF;
            return Value();
        });
    AddBuiltinMethod(pic, "Save(f as FolderItem)", [](const Value& self, std::vector<Value>& a) {
        PictureState& st = StateOf(self);
        const std::string path = PathOfItem(a[0]);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(st.width);
        image.height = static_cast<png_uint_32>(st.height);
        image.format = PNG_FORMAT_BGRA;  // little-endian 0x00RRGGBB words, alpha set below
        std::vector<uint32_t> rows(st.pixels);
        for (auto& p : rows) p |= 0xFF000000u;
        if (!png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr))
            Runtime::current().raise("IOException", std::string("cannot write ") + path + ": " + image.message);
        return Value();
    });
    AddSharedMethod(pic, "Open(f as FolderItem) as Picture", [](const Value&, std::vector<Value>& a) {
        const std::string path = PathOfItem(a[0]);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return Value();
        image.format = PNG_FORMAT_BGRA;
        if (!ValidSize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 32)) {
            png_image_free(&image);
            return Value();
        }
        HostObjectRecord* o = NewPicture(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 32);
        Value result = Value::Object(Obj::Adopt(o));
        auto* st = static_cast<PictureState*>(o->builtin.get());
        if (!png_image_finish_read(&image, nullptr, st->pixels.data(), 0, nullptr)) return Value();
        for (auto& p : st->pixels) p &= 0x00FFFFFF;
        return result;
    });
}

}  // namespace rbhost
