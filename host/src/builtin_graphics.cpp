// Graphics: drawing through a memory DC of platform/gdi with the picture's or
// the window's bitmap selected. Colours are host Colors (0x00RRGGBB) at the
// surface and COLORREFs (0x00BBGGRR) underneath.
#include <algorithm>
#include <unordered_map>

#include "builtin_classes.h"
#include "builtin_desktop.h"
#include "builtin_picture.h"
#include "platform/gdi/dc.h"

namespace rbhost {
namespace {

namespace gdi = platform::gdi;

ClassInfo* gGraphicsClass = nullptr;

struct GraphicsState : BuiltinState {
    uint32_t dc = 0;
    bool ownsDC = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t foreColor = 0;  // host Color
    Obj keepAlive;           // the picture or window drawn into

    ~GraphicsState() override {
        if (ownsDC) gdi::DeleteDC(dc);
    }
};

GraphicsState& StateOf(const Value& self) {
    auto* st = BuiltinOf<GraphicsState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a Graphics");
    return *st;
}

uint32_t ColorrefOf(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

// Draws the picture's DIB section through a DC of its own.
void Draw(GraphicsState& g, const Value& picture, int32_t x, int32_t y, int32_t dw, int32_t dh, int32_t sx,
          int32_t sy, int32_t sw, int32_t sh) {
    auto* pic = BuiltinOf<PictureState>(picture.object());
    if (!pic) Runtime::current().raise("NilObjectException", "DrawPicture of nil");
    if (pic->packed || !pic->bitmap || !g.dc) return;
    const gdi::HDC from = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ old = gdi::SelectObject(from, pic->bitmap);
    gdi::StretchBlt(g.dc, x, y, dw, dh, from, sx, sy, sw, sh, gdi::SRCCOPY);
    if (old) gdi::SelectObject(from, old);
    gdi::DeleteDC(from);
}

}  // namespace

HostObjectRecord* NewDCGraphics(uint32_t dc, int32_t width, int32_t height, HostObject keepAlive) {
    HostObjectRecord* o = AllocateObject(gGraphicsClass);
    auto* st = BuiltinOf<GraphicsState>(o);
    st->dc = dc;
    st->width = width;
    st->height = height;
    st->keepAlive = Obj::Retain(keepAlive);
    return o;
}

namespace {

// One Graphics per picture, as host code expects (`p.Graphics.ForeColor = c`
// then `p.Graphics.FillRect ...` draw with that colour). Keyed by the picture
// and its bitmap, whose handle is never reused; entries of pictures gone are
// pruned as the table grows. The Graphics holds no reference to its picture,
// so none of them keeps the other alive.
struct Cached {
    uint32_t bitmap;
    Obj graphics;
};
std::unordered_map<HostObject, Cached>& PictureGraphics() {
    static auto* m = new std::unordered_map<HostObject, Cached>();
    return *m;
}

void Prune() {
    static size_t limit = 64;
    auto& m = PictureGraphics();
    if (m.size() < limit) return;
    for (auto it = m.begin(); it != m.end();)
        it = gdi::GetObjectA(it->second.bitmap, 0, nullptr) == 0 ? m.erase(it) : std::next(it);
    limit = std::max<size_t>(64, 2 * m.size());
}

}  // namespace

HostObjectRecord* NewPictureGraphics(HostObject picture) {
    auto* pic = BuiltinOf<PictureState>(picture);
    if (!pic || pic->packed || !pic->bitmap) return nullptr;
    auto& cache = PictureGraphics();
    auto it = cache.find(picture);
    if (it != cache.end() && it->second.bitmap == pic->bitmap) {
        RetainObject(it->second.graphics.get());
        return it->second.graphics.get();
    }
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    if (!dc || !gdi::SelectObject(dc, pic->bitmap)) {
        gdi::DeleteDC(dc);
        return nullptr;
    }
    HostObjectRecord* o = NewDCGraphics(dc, pic->width, pic->height, nullptr);
    BuiltinOf<GraphicsState>(o)->ownsDC = true;
    Prune();
    cache[picture] = Cached{pic->bitmap, Obj::Retain(o)};
    return o;
}

uint32_t GraphicsDC(HostObject graphics) {
    auto* st = BuiltinOf<GraphicsState>(graphics);
    return st ? st->dc : 0;
}

void RegisterGraphicsClass(Runtime::Impl& impl) {
    ClassInfo* cls = NewBuiltinClass(impl, "Graphics", "Object");
    gGraphicsClass = cls;
    cls->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<GraphicsState>(); };
    AddBuiltinProperty(cls, "Width as Integer", [](const Value& self) { return Value::Integer(StateOf(self).width); });
    AddBuiltinProperty(cls, "Height as Integer", [](const Value& self) { return Value::Integer(StateOf(self).height); });
    AddBuiltinProperty(
        cls, "ForeColor as Color", [](const Value& self) { return Value::Color(StateOf(self).foreColor); },
        [](const Value& self, Value v) { StateOf(self).foreColor = static_cast<uint32_t>(v.asInt64()) & 0xFFFFFF; });
    AddBuiltinMethod(cls, "FillRect(x as Integer, y as Integer, width as Integer, height as Integer)",
                     [](const Value& self, std::vector<Value>& a) {
                         GraphicsState& g = StateOf(self);
                         const int32_t x = a[0].asInteger(), y = a[1].asInteger();
                         gdi::FillRectColor(g.dc, x, y, x + a[2].asInteger(), y + a[3].asInteger(),
                                            ColorrefOf(g.foreColor));
                         return Value();
                     });
    AddBuiltinMethod(
        cls, "Pixel(x as Integer, y as Integer) as Color",
        [](const Value& self, std::vector<Value>& a) {
            const gdi::COLORREF c = gdi::GetPixel(StateOf(self).dc, a[0].asInteger(), a[1].asInteger());
            return Value::Color(c == 0xFFFFFFFF ? 0 : ColorrefOf(c));
        },
        [](const Value& self, std::vector<Value>& a) {
            gdi::SetPixel(StateOf(self).dc, a[0].asInteger(), a[1].asInteger(),
                          ColorrefOf(static_cast<uint32_t>(a[2].asInt64())));
            return Value();
        });
    AddBuiltinMethod(cls, "DrawPicture(p as Picture, x as Integer, y as Integer)",
                     [](const Value& self, std::vector<Value>& a) {
                         auto* pic = BuiltinOf<PictureState>(a[0].object());
                         const int32_t w = pic ? pic->width : 0, h = pic ? pic->height : 0;
                         Draw(StateOf(self), a[0], a[1].asInteger(), a[2].asInteger(), w, h, 0, 0, w, h);
                         return Value();
                     });
    AddBuiltinMethod(cls,
                     "DrawPicture(p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
                     "sx as Integer, sy as Integer, sw as Integer, sh as Integer)",
                     [](const Value& self, std::vector<Value>& a) {
                         Draw(StateOf(self), a[0], a[1].asInteger(), a[2].asInteger(), a[3].asInteger(),
                              a[4].asInteger(), a[5].asInteger(), a[6].asInteger(), a[7].asInteger(),
                              a[8].asInteger());
                         return Value();
                     });
    // Picture.Graphics: a Graphics over the picture's pixels.
    if (ClassInfo* pic = impl.classes.count("picture") ? impl.classes["picture"] : nullptr)
        AddBuiltinProperty(pic, "Graphics as Graphics", [](const Value& self) {
            return Value::Object(Obj::Adopt(NewPictureGraphics(self.object())));
        });
}

}  // namespace rbhost
