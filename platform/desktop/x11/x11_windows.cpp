// The model's top-level windows as X windows. The model is the truth: each
// sync compares it with what the server was last told and sends the
// differences; X input goes back as posted messages.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/desktop/x11_desktop.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/icon.h"

namespace platform::desktop::x11 {
namespace {

struct Mirror {
    xcb_window_t xid = 0;
    RECT rect{};
    std::string title;
    bool visible = false;
    bool hasRegion = false;
    std::vector<RECT> region;
    HICON smallIcon = 0, bigIcon = 0;
    uint32_t surface = 0;
    bool pushed = false;   // the server has the pixels last shown
    bool exposed = false;  // the server asked for the contents again
    // The MIT-SHM segment holding the frame last shown (compared with the
    // surface to see a change), else `last` holds it.
    xcb_shm_seg_t seg = 0;
    uint8_t* shm = nullptr;
    size_t shmSize = 0;
    bool inFlight = false;  // the server may still read the segment
    std::vector<uint8_t> last;

    void DropShm(xcb_connection_t* c) {
        if (seg) xcb_shm_detach(c, seg);
        if (shm) shmdt(shm);
        seg = 0;
        shm = nullptr;
        shmSize = 0;
    }
};

struct Server {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    platform::loop::Loop* loop = nullptr;
    platform::loop::HandleId watch = 0, timer = 0;
    xcb_gcontext_t gc = 0;
    std::map<HWND, Mirror> windows;
    std::map<xcb_window_t, HWND> byXid;
    xcb_atom_t netWmName = 0, utf8 = 0, netWmIcon = 0, protocols = 0, deleteWindow = 0, workArea = 0;
    bool shape = false;
    bool haveShm = false;
    bool followScreen = true;
    uint32_t buttons = 0;  // MK_ flags held
    bool exposed = false;  // some window awaits its pixels

    ~Server() {
        if (c) xcb_disconnect(c);
    }
};

Server* gServer = nullptr;  // the host thread's

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

struct Surface {
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    size_t stride = 0;
    bool bottomUp = false;
    const uint8_t* Row(int32_t y) const { return bits + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y); }
};

// The surface: a 32-bit DIB section whose BGRX bytes the server's
// little-endian 24-bit visual takes as they are.
bool SurfaceOf(uint32_t bitmap, Surface* out) {
    gdi::DIBSECTION ds{};
    if (!bitmap || gdi::GetObjectA(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32)
        return false;
    out->bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    out->width = ds.dsBm.bmWidth;
    out->height = ds.dsBm.bmHeight;
    out->stride = static_cast<size_t>(ds.dsBm.bmWidthBytes);
    out->bottomUp = ds.dsBmih.biHeight > 0;
    return true;
}

// Copies the surface top-down into `frame`; false when it held these pixels already.
bool CopyFrame(const Surface& f, uint8_t* frame) {
    bool changed = false;
    for (int32_t y = 0; y < f.height; ++y) {
        uint8_t* to = frame + f.stride * static_cast<size_t>(y);
        const uint8_t* from = f.Row(y);
        if (!changed && std::memcmp(to, from, f.stride) == 0) continue;
        changed = true;
        std::memcpy(to, from, f.stride);
    }
    return changed;
}

void RoundTrip(Server& s) { free(xcb_get_input_focus_reply(s.c, xcb_get_input_focus(s.c), nullptr)); }

bool ShmFor(Server& s, Mirror& m, size_t size) {
    if (!s.haveShm) return false;
    if (m.shm && m.shmSize == size) return true;
    m.DropShm(s.c);
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    m.seg = xcb_generate_id(s.c);
    xcb_generic_error_t* err = xcb_request_check(s.c, xcb_shm_attach_checked(s.c, m.seg, static_cast<uint32_t>(id), 1));
    shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
    m.shm = static_cast<uint8_t*>(addr);
    m.shmSize = size;
    if (err) {
        free(err);
        m.seg = 0;
        m.DropShm(s.c);
        s.haveShm = false;
        return false;
    }
    std::memset(m.shm, 0, size);
    m.pushed = false;
    return true;
}

void PutPixels(Server& s, Mirror& m, bool force) {
    Surface f;
    if (!SurfaceOf(m.surface, &f)) return;
    const size_t size = f.stride * static_cast<size_t>(f.height);
    if (ShmFor(s, m, size)) {
        if (m.inFlight) {
            RoundTrip(s);  // the server is done reading the last frame
            m.inFlight = false;
        }
        const bool changed = CopyFrame(f, m.shm);
        if (!changed && m.pushed && !force) return;
        xcb_shm_put_image(s.c, m.xid, s.gc, static_cast<uint16_t>(f.stride / 4), static_cast<uint16_t>(f.height), 0, 0,
                          static_cast<uint16_t>(f.width), static_cast<uint16_t>(f.height), 0, 0, s.screen->root_depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m.seg, 0);
        m.inFlight = true;
        m.pushed = true;
        return;
    }
    if (m.last.size() != size) {
        m.last.assign(size, 0);
        m.pushed = false;
    }
    const bool changed = CopyFrame(f, m.last.data());
    if (!changed && m.pushed && !force) return;
    m.pushed = true;
    // Whole rows per request, under the server's request limit.
    const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(s.c)) * 4 - 64;
    const int32_t rowsPer = std::max<int32_t>(1, static_cast<int32_t>(maxBytes / f.stride));
    for (int32_t y = 0; y < f.height; y += rowsPer) {
        const int32_t n = std::min(rowsPer, f.height - y);
        xcb_put_image(s.c, XCB_IMAGE_FORMAT_Z_PIXMAP, m.xid, s.gc, static_cast<uint16_t>(f.stride / 4),
                      static_cast<uint16_t>(n), 0, static_cast<int16_t>(y), 0, s.screen->root_depth,
                      static_cast<uint32_t>(f.stride * static_cast<size_t>(n)), m.last.data() + f.stride * static_cast<size_t>(y));
    }
}

void SetIcon(Server& s, Mirror& m) {
    std::vector<uint32_t> data;
    for (HICON icon : {m.bigIcon, m.smallIcon}) {
        gdi::IconImage image;
        if (!icon || !gdi::GetIconImage(icon, &image)) continue;
        data.push_back(static_cast<uint32_t>(image.width));
        data.push_back(static_cast<uint32_t>(image.height));
        data.insert(data.end(), image.pixels.begin(), image.pixels.end());  // 0xAARRGGBB, as _NET_WM_ICON wants
    }
    if (data.empty())
        xcb_delete_property(s.c, m.xid, s.netWmIcon);
    else
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, s.netWmIcon, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(data.size()), data.data());
}

void SetShape(Server& s, Mirror& m) {
    if (!s.shape) return;
    if (!m.hasRegion) {
        xcb_shape_mask(s.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, m.xid, 0, 0, XCB_NONE);
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    for (const RECT& r : m.region)
        rects.push_back(xcb_rectangle_t{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                                        static_cast<uint16_t>(r.right - r.left), static_cast<uint16_t>(r.bottom - r.top)});
    xcb_shape_rectangles(s.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, m.xid, 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
}

void SetPlacementHints(Server& s, const Mirror& m) {
    // WM_NORMAL_HINTS: the program asks for this place and size (USPosition | USSize).
    uint32_t hints[18] = {};
    hints[0] = 1 | 2;
    hints[1] = static_cast<uint32_t>(m.rect.left);
    hints[2] = static_cast<uint32_t>(m.rect.top);
    hints[3] = static_cast<uint32_t>(m.rect.right - m.rect.left);
    hints[4] = static_cast<uint32_t>(m.rect.bottom - m.rect.top);
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void Create(Server& s, HWND hwnd, const WindowInfo& w) {
    Mirror m;
    m.xid = xcb_generate_id(s.c);
    m.rect = w.rect;
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {s.screen->black_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    const uint16_t width = static_cast<uint16_t>(std::max<int32_t>(1, w.rect.right - w.rect.left));
    const uint16_t height = static_cast<uint16_t>(std::max<int32_t>(1, w.rect.bottom - w.rect.top));
    xcb_create_window(s.c, XCB_COPY_FROM_PARENT, m.xid, s.screen->root, static_cast<int16_t>(w.rect.left),
                      static_cast<int16_t>(w.rect.top), width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s.screen->root_visual, mask, values);
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, s.protocols, XCB_ATOM_ATOM, 32, 1, &s.deleteWindow);
    const char wmClass[] = "rbhost\0RBHost";
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    SetPlacementHints(s, m);
    m.title = "\x01";  // differs from every title: set on the first sync
    s.byXid[m.xid] = hwnd;
    s.windows[hwnd] = std::move(m);
}

void Update(Server& s, Mirror& m, const WindowInfo& w) {
    if (w.title != m.title) {
        m.title = w.title;
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, s.netWmName, s.utf8, 8,
                            static_cast<uint32_t>(w.title.size()), w.title.data());
        // WM_NAME is Latin-1 text; titles beyond ASCII go there as UTF8_STRING.
        const bool ascii = std::all_of(w.title.begin(), w.title.end(), [](char ch) { return (ch & 0x80) == 0; });
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, m.xid, XCB_ATOM_WM_NAME, ascii ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : s.utf8, 8,
                            static_cast<uint32_t>(w.title.size()), w.title.data());
    }
    if (std::memcmp(&w.rect, &m.rect, sizeof(RECT)) != 0) {
        m.rect = w.rect;
        const uint32_t v[] = {static_cast<uint32_t>(w.rect.left), static_cast<uint32_t>(w.rect.top),
                              static_cast<uint32_t>(std::max<int32_t>(1, w.rect.right - w.rect.left)),
                              static_cast<uint32_t>(std::max<int32_t>(1, w.rect.bottom - w.rect.top))};
        xcb_configure_window(s.c, m.xid,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
        SetPlacementHints(s, m);
        m.pushed = false;
    }
    if (w.hasRegion != m.hasRegion || w.region.size() != m.region.size() ||
        !std::equal(w.region.begin(), w.region.end(), m.region.begin(),
                    [](const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof a) == 0; })) {
        m.hasRegion = w.hasRegion;
        m.region = w.region;
        SetShape(s, m);
    }
    if (w.smallIcon != m.smallIcon || w.bigIcon != m.bigIcon) {
        m.smallIcon = w.smallIcon;
        m.bigIcon = w.bigIcon;
        SetIcon(s, m);
    }
    if (w.visible != m.visible) {
        m.visible = w.visible;
        if (w.visible)
            xcb_map_window(s.c, m.xid);
        else
            xcb_unmap_window(s.c, m.xid);
    }
    if (w.surface != m.surface) {
        m.surface = w.surface;
        m.pushed = false;
    }
    if (m.visible) {
        PutPixels(s, m, m.exposed);
        m.exposed = false;
    }
}

void Reconcile(Server& s) {
    s.exposed = false;
    std::map<HWND, bool> seen;
    for (const WindowInfo& w : Windows()) {
        if (!w.topLevel || w.messageOnly) continue;
        seen[w.hwnd] = true;
        if (!s.windows.count(w.hwnd)) Create(s, w.hwnd, w);
        Update(s, s.windows[w.hwnd], w);
    }
    for (auto it = s.windows.begin(); it != s.windows.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        xcb_destroy_window(s.c, it->second.xid);
        it->second.DropShm(s.c);
        s.byXid.erase(it->second.xid);
        it = s.windows.erase(it);
    }
    xcb_flush(s.c);
}

LPARAM Point(int32_t x, int32_t y) {
    return static_cast<LPARAM>(static_cast<uint16_t>(x)) | (static_cast<LPARAM>(static_cast<uint16_t>(y)) << 16);
}

// The screen and the taskbar from the root window: its size, and the largest
// gap _NET_WORKAREA leaves at an edge (the panels' struts, as the window
// manager sums them).
void ReadScreen(Server& s) {
    const int32_t sw = s.screen->width_in_pixels, sh = s.screen->height_in_pixels;
    SetScreen(sw, sh);
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        s.c, xcb_get_property(s.c, 0, s.screen->root, s.workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        const int32_t x = static_cast<int32_t>(v[0]), y = static_cast<int32_t>(v[1]);
        const int32_t w = static_cast<int32_t>(v[2]), h = static_cast<int32_t>(v[3]);
        const int32_t gaps[4] = {x, y, sw - (x + w), sh - (y + h)};  // left, top, right, bottom
        const uint32_t edges[4] = {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM};
        int best = -1;
        for (int i = 0; i < 4; ++i)
            if (gaps[i] > 0 && (best < 0 || gaps[i] > gaps[best])) best = i;
        if (best >= 0) {
            Taskbar t = TaskbarState();
            t.edge = edges[best];
            t.thickness = gaps[best];
            SetTaskbar(t);
        }
    }
    free(r);
}

void HandleEvent(Server& s, xcb_generic_event_t* e) {
    const uint8_t type = e->response_type & 0x7F;
    auto find = [&](xcb_window_t xid) -> HWND {
        auto it = s.byXid.find(xid);
        return it == s.byXid.end() ? 0 : it->second;
    };
    switch (type) {
        case XCB_EXPOSE: {
            auto* ev = reinterpret_cast<xcb_expose_event_t*>(e);
            if (HWND h = find(ev->window)) {
                s.windows[h].exposed = true;
                s.exposed = true;
            }
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* ev = reinterpret_cast<xcb_button_press_event_t*>(e);
            const HWND h = find(ev->event);
            if (!h || ev->detail < 1 || ev->detail > 3) break;
            static const UINT downs[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
            static const uint32_t flags[] = {0x0001, 0x0010, 0x0002};  // MK_LBUTTON, MK_MBUTTON, MK_RBUTTON
            const bool down = type == XCB_BUTTON_PRESS;
            if (down)
                s.buttons |= flags[ev->detail - 1];
            else
                s.buttons &= ~flags[ev->detail - 1];
            SetCursorPos(ev->root_x, ev->root_y);
            PostMessageA(h, downs[ev->detail - 1] + (down ? 0 : 1), s.buttons, Point(ev->event_x, ev->event_y));
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_motion_notify_event_t*>(e);
            if (HWND h = find(ev->event)) {
                SetCursorPos(ev->root_x, ev->root_y);
                PostMessageA(h, WM_MOUSEMOVE, s.buttons, Point(ev->event_x, ev->event_y));
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            const HWND h = find(ev->window);
            if (!h) break;
            Mirror& m = s.windows[h];
            // Synthetic events (from the window manager) carry root coordinates.
            const bool synthetic = (e->response_type & 0x80) != 0;
            RECT r = m.rect;
            if (synthetic) {
                r.left = ev->x;
                r.top = ev->y;
            }
            r.right = r.left + ev->width;
            r.bottom = r.top + ev->height;
            if (std::memcmp(&r, &m.rect, sizeof r) != 0) {
                m.rect = r;  // the model follows, and is not told back
                MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* ev = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (ev->type == s.protocols && ev->data.data32[0] == s.deleteWindow)
                if (HWND h = find(ev->window)) PostMessageA(h, WM_CLOSE, 0, 0);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (s.followScreen && ev->window == s.screen->root && ev->atom == s.workArea) ReadScreen(s);
            break;
        }
        default: break;
    }
}

void Pump(Server& s) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(s.c)) {
        HandleEvent(s, e);
        free(e);
    }
}

}  // namespace

bool DisplayReachable(std::string* why) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        if (why) *why = "DISPLAY is not set";
        return false;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    if (!ok && why) *why = std::string("cannot connect to X display ") + d;
    return ok;
}

bool Start(platform::loop::Loop* loop, std::string* why, bool followScreen) {
    Stop();
    int screenNumber = 0;
    auto s = std::make_unique<Server>();
    s->c = xcb_connect(nullptr, &screenNumber);
    if (!s->c || xcb_connection_has_error(s->c)) {
        if (why) *why = "cannot connect to the X display";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(s->c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    s->screen = it.data;
    s->loop = loop;
    s->netWmName = Atom(s->c, "_NET_WM_NAME");
    s->utf8 = Atom(s->c, "UTF8_STRING");
    s->netWmIcon = Atom(s->c, "_NET_WM_ICON");
    s->protocols = Atom(s->c, "WM_PROTOCOLS");
    s->deleteWindow = Atom(s->c, "WM_DELETE_WINDOW");
    s->workArea = Atom(s->c, "_NET_WORKAREA");
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(s->c, &xcb_shape_id);
    s->shape = shape && shape->present;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(s->c, &xcb_shm_id);
    s->haveShm = shm && shm->present && !std::getenv("RB_X11_NO_SHM");
    s->gc = xcb_generate_id(s->c);
    xcb_create_gc(s->c, s->gc, s->screen->root, 0, nullptr);
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(s->c, s->screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    s->followScreen = followScreen;
    if (followScreen) ReadScreen(*s);
    gServer = s.release();
    if (loop) {
        // Input is handled as it comes; the model is compared with the
        // server on the timer, or at once when the server asked for pixels.
        gServer->watch = loop->addWatch(xcb_get_file_descriptor(gServer->c), platform::loop::kReadable, [](uint32_t) {
            if (!gServer) return;
            Pump(*gServer);
            if (gServer->exposed) Reconcile(*gServer);
        });
        gServer->timer = loop->addTimer(20, 20, [] {
            if (!gServer) return;
            Pump(*gServer);
            Reconcile(*gServer);
        });
    }
    Reconcile(*gServer);
    return true;
}

void Stop() {
    if (!gServer) return;
    if (gServer->loop) {
        gServer->loop->remove(gServer->watch);
        gServer->loop->remove(gServer->timer);
    }
    for (auto& [hwnd, m] : gServer->windows) {
        xcb_destroy_window(gServer->c, m.xid);
        m.DropShm(gServer->c);
    }
    xcb_flush(gServer->c);
    delete gServer;
    gServer = nullptr;
}

bool Running() { return gServer != nullptr; }

void Sync() {
    if (!gServer) return;
    // Twice: the first round trip brings the window manager's expose and
    // configure answers, the second pass paints what they asked for.
    for (int pass = 0; pass < 2; ++pass) {
        Pump(*gServer);
        Reconcile(*gServer);
        free(xcb_get_input_focus_reply(gServer->c, xcb_get_input_focus(gServer->c), nullptr));
    }
    Pump(*gServer);
}

void Refresh() {
    if (!gServer) return;
    Pump(*gServer);
    Reconcile(*gServer);
    RoundTrip(*gServer);
}

uint32_t XWindowOf(HWND hwnd) {
    if (!gServer) return 0;
    auto it = gServer->windows.find(hwnd);
    return it == gServer->windows.end() ? 0 : it->second.xid;
}

}  // namespace platform::desktop::x11
