// Tray icons docked in an X system tray (XEmbed), for desktops without a
// StatusNotifierWatcher: one 16 × 16 window per icon, asked to dock with
// _NET_SYSTEM_TRAY_OPCODE; a click on it is the model's click at the pointer.
// When the tray names a 32-bit visual (_NET_SYSTEM_TRAY_VISUAL) the window
// has that visual and the icon's alpha; otherwise its pixels are the icon's
// over black.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/shell/status_notifier.h"

namespace platform::shell::xembed {
namespace {

struct Docked {
    xcb_window_t xid = 0;
    bool argb = false;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
};

struct Tray {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t selection = 0, opcode = 0, info = 0, trayVisual = 0;
    xcb_gcontext_t gc = 0;
    // For 32-bit icon windows: their colormap and a GC of that depth.
    xcb_colormap_t argbColormap = 0;
    xcb_gcontext_t argbGc = 0;
    platform::loop::Loop* loop = nullptr;
    platform::loop::HandleId watch = 0;
    std::map<std::pair<HWND, uint32_t>, Docked> icons;
    ~Tray() {
        if (c) xcb_disconnect(c);
    }
};

Tray* gTray = nullptr;  // the host thread's

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

xcb_window_t Owner(Tray& t) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(t.c, xcb_get_selection_owner(t.c, t.selection), nullptr);
    const xcb_window_t w = r ? r->owner : 0;
    free(r);
    return w;
}

// The visual the tray asks icons to use, when it is a 32-bit one of the screen.
xcb_visualid_t ArgbVisual(Tray& t, xcb_window_t owner) {
    if (!owner) return 0;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(t.c, xcb_get_property(t.c, 0, owner, t.trayVisual, XCB_ATOM_ANY, 0, 1), nullptr);
    xcb_visualid_t id = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        id = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    free(r);
    if (!id) return 0;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(t.screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 32) continue;
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return id;
    }
    return 0;
}

void Draw(Tray& t, const Docked& d) {
    if (d.width <= 0) return;
    std::vector<uint32_t> px(d.pixels.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = d.pixels[i], a = p >> 24;
        auto ch = [&](int s) { return ((p >> s) & 0xFF) * a / 255; };  // premultiplied: over black when opaque
        px[i] = (d.argb ? a << 24 : 0) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
    xcb_put_image(t.c, XCB_IMAGE_FORMAT_Z_PIXMAP, d.xid, d.argb ? t.argbGc : t.gc, static_cast<uint16_t>(d.width),
                  static_cast<uint16_t>(d.height), 0, 0, 0, d.argb ? 32 : t.screen->root_depth,
                  static_cast<uint32_t>(px.size() * 4), reinterpret_cast<const uint8_t*>(px.data()));
}

void Dock(Tray& t, const TrayIconInfo& i) {
    Docked d;
    d.xid = xcb_generate_id(t.c);
    const xcb_window_t owner = Owner(t);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
    if (const xcb_visualid_t visual = ArgbVisual(t, owner)) {
        if (!t.argbColormap) {
            t.argbColormap = xcb_generate_id(t.c);
            xcb_create_colormap(t.c, XCB_COLORMAP_ALLOC_NONE, t.argbColormap, t.screen->root, visual);
        }
        // A window of another depth than its parent names its border and
        // colormap; its background is clear.
        const uint32_t values[] = {0, 0, events, t.argbColormap};
        xcb_create_window(t.c, 32, d.xid, t.screen->root, 0, 0, 16, 16, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
        if (!t.argbGc) {
            t.argbGc = xcb_generate_id(t.c);
            xcb_create_gc(t.c, t.argbGc, d.xid, 0, nullptr);
        }
        d.argb = true;
    } else {
        const uint32_t values[] = {t.screen->black_pixel, events};
        xcb_create_window(t.c, XCB_COPY_FROM_PARENT, d.xid, t.screen->root, 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, t.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
    }
    // The tray sizes its socket from the icon's size hints: at least 16 × 16.
    uint32_t hints[18] = {};
    hints[0] = 8 | 16;  // PSize | PMinSize
    hints[3] = hints[4] = hints[5] = hints[6] = 16;
    xcb_change_property(t.c, XCB_PROP_MODE_REPLACE, d.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const uint32_t info[] = {0, 1};  // XEmbed version 0, mapped
    xcb_change_property(t.c, XCB_PROP_MODE_REPLACE, d.xid, t.info, t.info, 32, 2, info);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = owner;
    ev.type = t.opcode;
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 0;  // SYSTEM_TRAY_REQUEST_DOCK
    ev.data.data32[2] = d.xid;
    xcb_send_event(t.c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    d.pixels = i.icon.pixels;
    d.width = i.hasIcon ? i.icon.width : 0;
    d.height = i.hasIcon ? i.icon.height : 0;
    t.icons[{i.hwnd, i.id}] = std::move(d);
}

void Follow() {
    if (!gTray) return;
    Tray& t = *gTray;
    const std::vector<TrayIconInfo> icons = TrayIcons();
    for (auto it = t.icons.begin(); it != t.icons.end();) {
        bool still = false;
        for (const auto& i : icons) still = still || std::make_pair(i.hwnd, i.id) == it->first;
        if (still) {
            ++it;
            continue;
        }
        xcb_destroy_window(t.c, it->second.xid);
        it = t.icons.erase(it);
    }
    for (const auto& i : icons) {
        auto it = t.icons.find({i.hwnd, i.id});
        if (it == t.icons.end()) {
            Dock(t, i);
            continue;
        }
        if (it->second.pixels != i.icon.pixels) {
            it->second.pixels = i.icon.pixels;
            it->second.width = i.hasIcon ? i.icon.width : 0;
            it->second.height = i.hasIcon ? i.icon.height : 0;
            Draw(t, it->second);
        }
    }
    xcb_flush(t.c);
}

void Pump(Tray& t) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(t.c)) {
        const uint8_t type = e->response_type & 0x7F;
        auto find = [&](xcb_window_t w) -> const std::pair<HWND, uint32_t>* {
            for (const auto& [key, d] : t.icons)
                if (d.xid == w) return &key;
            return nullptr;
        };
        if (type == XCB_EXPOSE) {
            auto* ev = reinterpret_cast<xcb_expose_event_t*>(e);
            if (auto* key = find(ev->window)) Draw(t, t.icons[*key]);
        } else if (type == XCB_BUTTON_RELEASE) {
            auto* ev = reinterpret_cast<xcb_button_release_event_t*>(e);
            const auto* key = find(ev->event);
            const int button = ev->detail == 1 ? 0 : ev->detail == 3 ? 1 : ev->detail == 2 ? 2 : -1;
            if (key && button >= 0) {
                const auto k = *key;
                ClickTrayIconAt(k.first, k.second, button, ev->root_x, ev->root_y);
            }
        }
        free(e);
    }
    xcb_flush(t.c);
}

}  // namespace

bool Available() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return false;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    bool owned = false;
    if (c && !xcb_connection_has_error(c)) {
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        const xcb_atom_t a = Atom(c, name.c_str());
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
        owned = r && r->owner;
        free(r);
    }
    if (c) xcb_disconnect(c);
    return owned;
}

bool Start(platform::loop::Loop* loop) {
    Stop();
    int screen = 0;
    auto t = std::make_unique<Tray>();
    t->c = xcb_connect(nullptr, &screen);
    if (!t->c || xcb_connection_has_error(t->c)) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(t->c));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    t->screen = it.data;
    t->selection = Atom(t->c, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
    t->opcode = Atom(t->c, "_NET_SYSTEM_TRAY_OPCODE");
    t->info = Atom(t->c, "_XEMBED_INFO");
    t->trayVisual = Atom(t->c, "_NET_SYSTEM_TRAY_VISUAL");
    if (!Owner(*t)) return false;
    t->gc = xcb_generate_id(t->c);
    xcb_create_gc(t->c, t->gc, t->screen->root, 0, nullptr);
    t->loop = loop;
    gTray = t.release();
    if (loop)
        gTray->watch = loop->addWatch(xcb_get_file_descriptor(gTray->c), platform::loop::kReadable, [](uint32_t) {
            if (gTray) Pump(*gTray);
        });
    SetTrayListener([] { Follow(); });
    Follow();
    return true;
}

void Stop() {
    if (!gTray) return;
    SetTrayListener(nullptr);
    if (gTray->loop) gTray->loop->remove(gTray->watch);
    delete gTray;
    gTray = nullptr;
}

bool Running() { return gTray != nullptr; }

uint32_t IconWindow(HWND hwnd, uint32_t id) {
    if (!gTray) return 0;
    auto it = gTray->icons.find({hwnd, id});
    return it == gTray->icons.end() ? 0 : it->second.xid;
}

void Sync() {
    if (!gTray) return;
    Pump(*gTray);
    free(xcb_get_input_focus_reply(gTray->c, xcb_get_input_focus(gTray->c), nullptr));
    Pump(*gTray);
}

}  // namespace platform::shell::xembed
