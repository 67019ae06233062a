// The Window and Graphics extensions: a window region from a picture, window
// icons from a file or two pictures, a Graphics' device context and a
// stretching copy between two Graphics.
#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/window_mask.h"
#include "glue/classes.h"
#include "glue/picture_access.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

namespace windows {
namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;
using bridge::Fn;

uint32_t HandleOf(HostObject window) {
    int32_t handle = 0;
    if (!window || !bridge::REALGetPropValueInt(window, "Handle", &handle)) return 0;
    return static_cast<uint32_t>(handle);
}

bool SetWindowMask(HostObject window, HostPicture p, bool redraw, uint32_t transparentColor) {
    const uint32_t hwnd = HandleOf(window);
    if (!p) return desktop::SetWindowRgn(hwnd, 0, redraw) != 0;
    const gdi::HRGN region = gdi::CreateRectRgn(0, 0, 0, 0);
    PictureAccess access(p, true);
    if (!region || !access.ok()) {
        if (region) gdi::DeleteRegion(region);
        return false;
    }
    if (!AddMaskRuns(access.view(), MaskKey(transparentColor), region)) {
        gdi::DeleteRegion(region);
        return false;
    }
    const bool ok = desktop::SetWindowRgn(hwnd, region, redraw) != 0;
    if (!ok) gdi::DeleteRegion(region);  // the system owns it only when taken
    return ok;
}

bool SetIcon(HostObject window, int32_t type, uint32_t icon) {
    const uint32_t hwnd = HandleOf(window);
    if (!hwnd || !icon) return false;
    desktop::SendMessageA(hwnd, desktop::WM_SETICON, static_cast<desktop::WPARAM>(type), icon);
    return true;
}

bool SetWindowIconFromFile(HostObject window, int32_t type, HostFolderItem file, int32_t index) {
    if (!HandleOf(window)) return false;
    return SetIcon(window, type, IconFromFolderItem(file, index));
}

bool SetWindowIconFromPictures(HostObject window, int32_t type, HostPicture icon, HostPicture mask) {
    if (!HandleOf(window)) return false;
    return SetIcon(window, type, IconFromPictures(icon, mask));
}

int32_t GraphicsHandle(HostGraphics g) { return g ? static_cast<int32_t>(bridge::REALGraphicsDC(g)) : 0; }

bool StretchBltGraphics(HostGraphics g, int32_t x, int32_t y, int32_t w, int32_t h, HostGraphics source, int32_t sx,
                        int32_t sy, int32_t sw, int32_t sh, int32_t rop) {
    if (!g) return false;
    const uint32_t from = source ? bridge::REALGraphicsDC(source) : 0;
    return gdi::StretchBlt(bridge::REALGraphicsDC(g), x, y, w, h, from, sx, sy, sw, sh, static_cast<uint32_t>(rop));
}

MethodDefinition gWindowMethods[] = {
    {Fn(&SetWindowMask), nullptr,
     "SetWindowMaskZPX(p as picture, redraw as Boolean, transparentColor as color) as Boolean", 0},
    {Fn(&SetWindowIconFromFile), nullptr,
     "SetWindowIconZPX(Type as integer, File as FolderItem, IconID as integer) as Boolean", 0},
    {Fn(&SetWindowIconFromPictures), nullptr,
     "SetWindowIconZPX(Type as integer, Icon as Picture, Mask as Picture) as Boolean", 0},
};

MethodDefinition gGraphicsMethods[] = {
    {Fn(&GraphicsHandle), nullptr, "HandleZPX as integer", 0},
    {Fn(&StretchBltGraphics), nullptr,
     "StretchBltZPX(nXOriginDest as integer, nYOriginDest as integer, nWidthDest as integer, nHeightDest as "
     "integer, source as graphics, nXOriginSrc as integer, nYOriginSrc as integer, nWidthSrc as integer, "
     "nHeightSrc as integer, dwRop as integer) as boolean",
     0},
};

ClassExtensionDefinition gWindowExtension = bridge::MakeClassDefinition({
    .name = "Window",
    .methods = gWindowMethods,
});

ClassExtensionDefinition gGraphicsExtension = bridge::MakeClassDefinition({
    .name = "Graphics",
    .methods = gGraphicsMethods,
});

}  // namespace

void RegisterWindowExtension() { bridge::RegisterClassExtensionRecord(&gWindowExtension); }
void RegisterGraphicsExtension() { bridge::RegisterClassExtensionRecord(&gGraphicsExtension); }

}  // namespace windows
