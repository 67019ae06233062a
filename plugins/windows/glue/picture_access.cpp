// Picture access and the two icon constructions of the library.
#include "glue/picture_access.h"

#include <string>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "glue/shell.h"
#include "platform/gdi/dib.h"
#include "rbsdk/entries.h"

namespace windows {
namespace {

using DrawPictureFn = void (*)(HostGraphics, HostPicture, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, int32_t);

constexpr const char* kDrawPicture =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, sx as Integer, sy as "
    "Integer, sw as Integer, sh as Integer )";

}  // namespace

bool PictureAccess::Open(HostPicture picture) {
    PictureDescription desc{};
    if (!bridge::REALLockPictureDescription(picture, &desc, rbsdk::kPictureDIBSection)) return false;
    platform::gdi::DIBSECTION ds{};
    if (desc.kind == rbsdk::kPictureDIBSection && desc.handle != 0 &&
        platform::gdi::GetObjectA(desc.handle, sizeof ds, &ds) == static_cast<int>(sizeof ds) &&
        ds.dsBm.bmBitsPixel == 32) {
        view_ = PixelView{ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmWidthBytes, static_cast<uint8_t*>(ds.dsBm.bmBits),
                          ds.dsBmih.biHeight > 0, desc.handle};
        picture_ = picture;
        bridge::REALLockObject(picture);
        open_ = true;
        return true;
    }
    bridge::unlockPictureDescription(picture);
    return false;
}

PictureAccess::PictureAccess(HostPicture picture, bool convert) {
    if (!picture || Open(picture) || !convert) return;
    int32_t width = 0, height = 0;
    if (!bridge::REALGetPropValueInt(picture, "Width", &width) ||
        !bridge::REALGetPropValueInt(picture, "Height", &height) || width <= 0 || height <= 0)
        return;
    HostPicture copy = bridge::newPicture(width, height, 32);
    if (!copy) return;
    bool drawn = false;
    if (HostGraphics g = bridge::pluginPictureGraphicsGetter(copy)) {
        if (auto draw = reinterpret_cast<DrawPictureFn>(bridge::REALLoadObjectMethod(g, kDrawPicture))) {
            draw(g, picture, 0, 0, width, height, 0, 0, width, height);
            drawn = true;
        }
        bridge::REALUnlockObject(g);
    }
    if (drawn) Open(copy);
    bridge::REALUnlockObject(copy);
}

PictureAccess::~PictureAccess() {
    if (!open_) return;
    bridge::unlockPictureDescription(picture_);
    bridge::REALUnlockObject(picture_);
}

uint32_t IconFromPictures(HostPicture icon, HostPicture mask) {
    if (!icon || !mask) return 0;
    PictureAccess a(icon, true), b(mask, true);
    if (!a.ok() || !b.ok()) return 0;
    return IconFromPixels(a.view(), b.view());
}

uint32_t IconFromFolderItem(HostFolderItem file, int32_t index) {
    if (!file) return 0;
    bridge::StringRef path(bridge::REALpathFromFolderItem(file));
    if (!path.get()) return 0;
    std::optional<std::u16string> wide;
    std::optional<std::string> ansi;
    if (Shell().extractIconW) {
        bridge::StringRef w(bridge::REALConvertString(path.get(), rbsdk::kEncodingUTF16));
        if (w.get()) {
            const std::string_view bytes = bridge::StringBytes(w.get());
            wide = std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        }
    }
    if (Shell().extractIconA) {
        bridge::StringRef a(bridge::REALConvertString(path.get(), rbsdk::kEncodingWindowsLatin1));
        if (a.get()) ansi = std::string(bridge::StringBytes(a.get()));
    }
    return IconFromFile(Shell(), wide ? &*wide : nullptr, ansi ? &*ansi : nullptr, index);
}

}  // namespace windows
