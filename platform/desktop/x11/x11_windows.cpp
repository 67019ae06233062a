// The model's top-level windows as X windows. The model is the truth: each
// sync compares it with what the server was last told and sends the
// differences; X input goes back as posted messages.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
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
    xcb_atom_t strut = 0, strutPartial = 0, clientList = 0, iccProfile = 0;
    // The keyboard mapping: `perCode` keysyms for each code from `minCode`.
    std::vector<xcb_keysym_t> keysyms;
    uint8_t minCode = 8;
    uint8_t perCode = 0;
    // Root children whose struts we follow (their property changes).
    std::set<xcb_window_t> watched;
    // Where the root window's colour profile was written, and its bytes.
    std::string iccFolder;
    std::vector<uint8_t> icc;
    bool shape = false;
    bool haveShm = false;
    bool followScreen = true;
    uint32_t buttons = 0;  // MK_ flags held
    bool exposed = false;  // some window awaits its pixels

    ~Server() {
        if (!iccFolder.empty()) {
            unlink((iccFolder + "/display.icc").c_str());
            rmdir(iccFolder.c_str());
            SetDisplayColorProfile("");
        }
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

// The taskbar is the largest gap the panels leave at an edge (left, top,
// right, bottom); none leaves the model's as it was.
void TaskbarFromGaps(const int32_t gaps[4]) {
    const uint32_t edges[4] = {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM};
    int best = -1;
    for (int i = 0; i < 4; ++i)
        if (gaps[i] > 0 && (best < 0 || gaps[i] > gaps[best])) best = i;
    if (best < 0) return;
    Taskbar t = TaskbarState();
    t.edge = edges[best];
    t.thickness = gaps[best];
    SetTaskbar(t);
}

std::vector<uint32_t> Cardinals(Server& s, xcb_window_t w, xcb_atom_t property, uint32_t count) {
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(s.c, xcb_get_property(s.c, 0, w, property, XCB_ATOM_ANY, 0, count), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

bool Ours(Server& s, xcb_window_t w) { return s.byXid.count(w) != 0; }

// Without _NET_WORKAREA (no window manager, or one that does not publish
// it) the panels' own struts: the clients the manager lists, else the
// mapped children of the root. Each edge takes the widest strut there.
void GapsFromStruts(Server& s, int32_t gaps[4]) {
    std::vector<xcb_window_t> windows;
    for (uint32_t w : Cardinals(s, s.screen->root, s.clientList, 4096)) windows.push_back(w);
    const bool listed = !windows.empty();
    if (!listed) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(s.c, xcb_query_tree(s.c, s.screen->root), nullptr);
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            windows.assign(kids, kids + xcb_query_tree_children_length(tree));
        }
        free(tree);
    }
    for (xcb_window_t w : windows) {
        if (Ours(s, w)) continue;
        if (!listed) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(s.c, xcb_get_window_attributes(s.c, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect;
            free(a);
            if (!viewable) continue;
        }
        if (s.watched.insert(w).second) {
            // Its strut may come or change later.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(s.c, w, XCB_CW_EVENT_MASK, &events);
        }
        std::vector<uint32_t> v = Cardinals(s, w, s.strutPartial, 12);
        if (v.size() < 4) v = Cardinals(s, w, s.strut, 4);
        if (v.size() < 4) continue;
        // The property's order: left, right, top, bottom.
        const int32_t edge[4] = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[2]), static_cast<int32_t>(v[1]),
                                 static_cast<int32_t>(v[3])};
        for (int i = 0; i < 4; ++i) gaps[i] = std::max(gaps[i], edge[i]);
    }
}

// Dots per inch from the screen's size in millimetres, as the nearest of
// Windows' scaling steps (96, 120, 144 ...: 25 % each, never below 96), so
// a server's 100 or 93 leaves the 96-DPI sizes (96 when unknown).
int32_t DpiOf(const xcb_screen_t* sc) {
    if (!sc->width_in_millimeters) return 96;
    const int32_t measured =
        (sc->width_in_pixels * 254 + sc->width_in_millimeters * 5) / (sc->width_in_millimeters * 10);
    return std::max<int32_t>(96, (measured + 12) / 24 * 24);
}

// The root window's _ICC_PROFILE bytes written to a file of our own (a
// fresh private folder), which the model then names as the display's.
void ReadColorProfile(Server& s) {
    std::vector<uint8_t> bytes;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        s.c, xcb_get_property(s.c, 0, s.screen->root, s.iccProfile, XCB_ATOM_ANY, 0, 16u << 20), nullptr);
    if (r && r->format == 8) {
        const auto* v = static_cast<const uint8_t*>(xcb_get_property_value(r));
        bytes.assign(v, v + xcb_get_property_value_length(r));
    }
    free(r);
    // Only what is an ICC profile ("acsp" at byte 36) counts.
    if (bytes.size() < 128 || std::memcmp(bytes.data() + 36, "acsp", 4) != 0) bytes.clear();
    if (bytes == s.icc) return;
    s.icc = bytes;
    if (bytes.empty()) {
        SetDisplayColorProfile("");
        return;
    }
    if (s.iccFolder.empty()) {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        if (!base || !*base || access(base, W_OK) != 0) base = std::getenv("TMPDIR");
        if (!base || !*base) base = "/tmp";
        std::string tmpl = std::string(base) + "/rbhost-display-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        s.iccFolder = tmpl;
    }
    const std::string path = s.iccFolder + "/display.icc";
    const std::string part = path + ".new";
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != bytes.size() || rename(part.c_str(), path.c_str()) != 0) {
        unlink(part.c_str());
        return;
    }
    SetDisplayColorProfile(path);
}

// The screen, its DPI and the taskbar from the root window: its size, and
// the largest gap _NET_WORKAREA leaves at an edge (the panels' struts as the
// window manager sums them), else the struts themselves.
void ReadScreen(Server& s) {
    const int32_t sw = s.screen->width_in_pixels, sh = s.screen->height_in_pixels;
    SetScreen(sw, sh);
    SetScreenDpi(DpiOf(s.screen));
    int32_t gaps[4] = {0, 0, 0, 0};
    const std::vector<uint32_t> v = Cardinals(s, s.screen->root, s.workArea, 4);
    if (v.size() >= 4) {
        const int32_t x = static_cast<int32_t>(v[0]), y = static_cast<int32_t>(v[1]);
        const int32_t w = static_cast<int32_t>(v[2]), h = static_cast<int32_t>(v[3]);
        gaps[0] = x;
        gaps[1] = y;
        gaps[2] = sw - (x + w);
        gaps[3] = sh - (y + h);
    } else {
        GapsFromStruts(s, gaps);
    }
    TaskbarFromGaps(gaps);
}

// --- keys ---

void ReadKeyboard(Server& s) {
    const xcb_setup_t* setup = xcb_get_setup(s.c);
    s.minCode = setup->min_keycode;
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(s.c, xcb_get_keyboard_mapping(s.c, s.minCode, count), nullptr);
    s.keysyms.clear();
    s.perCode = 0;
    if (r) {
        const xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(r);
        s.keysyms.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(r));
        s.perCode = r->keysyms_per_keycode;
    }
    free(r);
}

xcb_keysym_t KeysymAt(const Server& s, uint8_t code, int column) {
    if (code < s.minCode || !s.perCode || column >= s.perCode) return 0;
    const size_t at = static_cast<size_t>(code - s.minCode) * s.perCode + static_cast<size_t>(column);
    return at < s.keysyms.size() ? s.keysyms[at] : 0;
}

bool Keypad(xcb_keysym_t k) { return k >= 0xFF80 && k <= 0xFFBD; }

// The virtual-key code of an unshifted keysym; 0 for keys Windows has none for.
uint32_t VirtualKey(xcb_keysym_t k) {
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == ' ') return k;
    if (k >= 0xFFB0 && k <= 0xFFB9) return 0x60 + (k - 0xFFB0);  // VK_NUMPAD0..9
    if (k >= 0xFFBE && k <= 0xFFD5) return 0x70 + (k - 0xFFBE);  // VK_F1..F24
    static const struct {
        xcb_keysym_t sym;
        uint32_t vk;
    } table[] = {
        {0xFF08, 0x08}, {0xFF09, 0x09}, {0xFF0D, 0x0D}, {0xFF8D, 0x0D}, {0xFF13, 0x13}, {0xFF14, 0x91},
        {0xFF1B, 0x1B}, {0xFF50, 0x24}, {0xFF51, 0x25}, {0xFF52, 0x26}, {0xFF53, 0x27}, {0xFF54, 0x28},
        {0xFF55, 0x21}, {0xFF56, 0x22}, {0xFF57, 0x23}, {0xFF61, 0x2C}, {0xFF63, 0x2D}, {0xFF67, 0x5D},
        {0xFF7F, 0x90}, {0xFFFF, 0x2E}, {0xFFE1, 0x10}, {0xFFE2, 0x10}, {0xFFE3, 0x11}, {0xFFE4, 0x11},
        {0xFFE5, 0x14}, {0xFFE9, 0x12}, {0xFFEA, 0x12}, {0xFFE7, 0x12}, {0xFFE8, 0x12}, {0xFFEB, 0x5B},
        {0xFFEC, 0x5C}, {0xFFAA, 0x6A}, {0xFFAB, 0x6B}, {0xFFAC, 0x6C}, {0xFFAD, 0x6D}, {0xFFAE, 0x6E},
        {0xFFAF, 0x6F}, {0xFF95, 0x24}, {0xFF96, 0x25}, {0xFF97, 0x26}, {0xFF98, 0x27}, {0xFF99, 0x28},
        {0xFF9A, 0x21}, {0xFF9B, 0x22}, {0xFF9C, 0x23}, {0xFF9E, 0x2D}, {0xFF9F, 0x2E},
        {';', 0xBA}, {'=', 0xBB}, {',', 0xBC}, {'-', 0xBD}, {'.', 0xBE}, {'/', 0xBF}, {'`', 0xC0},
        {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
    };
    for (const auto& e : table)
        if (e.sym == k) return e.vk;
    return 0;
}

// The character a keysym types (a code point), 0 for none.
uint32_t CharOf(xcb_keysym_t k) {
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return k;
    if (k >= 0x01000100 && k <= 0x0110FFFF) return k - 0x01000000;
    if (k >= 0xFFB0 && k <= 0xFFB9) return '0' + (k - 0xFFB0);
    switch (k) {
        case 0xFF08: return 8;
        case 0xFF09: return 9;
        case 0xFF0D: case 0xFF8D: return 13;
        case 0xFF1B: return 27;
        case 0xFF80: return ' ';
        case 0xFFAA: return '*';
        case 0xFFAB: return '+';
        case 0xFFAD: return '-';
        case 0xFFAE: return '.';
        case 0xFFAF: return '/';
        default: return 0;
    }
}

void Key(Server& s, const xcb_key_press_event_t* ev, bool down) {
    auto it = s.byXid.find(ev->event);
    if (it == s.byXid.end()) return;
    const HWND h = it->second;
    const xcb_keysym_t base = KeysymAt(s, ev->detail, 0);
    xcb_keysym_t shifted = KeysymAt(s, ev->detail, 1);
    if (!shifted) shifted = base;
    bool shift = (ev->state & XCB_MOD_MASK_SHIFT) != 0;
    const bool letter = base >= 'a' && base <= 'z' && shifted >= 'A' && shifted <= 'Z';
    if (letter && (ev->state & XCB_MOD_MASK_LOCK)) shift = !shift;
    if (Keypad(shifted) && (ev->state & XCB_MOD_MASK_2)) shift = !shift;  // Num Lock
    const xcb_keysym_t typed = shift ? shifted : base;
    uint32_t vk = VirtualKey(Keypad(typed) ? typed : base);
    if (!vk) vk = VirtualKey(shifted);
    // Repeat count 1, the scan code (the X code less 8), and for a release
    // the previous-state and transition bits.
    LPARAM l = 1 | (static_cast<LPARAM>((ev->detail - 8) & 0xFF) << 16);
    if (!down) l |= (1u << 30) | (1u << 31);
    if (vk) PostMessageA(h, down ? WM_KEYDOWN : WM_KEYUP, vk, l);
    if (!down) return;
    uint32_t ch = CharOf(typed);
    if (ev->state & XCB_MOD_MASK_CONTROL) {
        if (vk >= 'A' && vk <= 'Z')
            ch = vk - 'A' + 1;
        else if (ch != 8 && ch != 9 && ch != 13 && ch != 27)
            ch = 0;
    }
    if (ch) PostMessageA(h, WM_CHAR, ch, l);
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
            if (!h || ev->event != ev->window) break;  // not the root's copy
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
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: Key(s, reinterpret_cast<xcb_key_press_event_t*>(e), type == XCB_KEY_PRESS); break;
        case XCB_MAPPING_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_mapping_notify_event_t*>(e);
            if (ev->request == XCB_MAPPING_KEYBOARD || ev->request == XCB_MAPPING_MODIFIER) ReadKeyboard(s);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (!s.followScreen) break;
            if (ev->window == s.screen->root && ev->atom == s.iccProfile) ReadColorProfile(s);
            else if (ev->window == s.screen->root ? (ev->atom == s.workArea || ev->atom == s.clientList)
                                                  : (ev->atom == s.strut || ev->atom == s.strutPartial))
                ReadScreen(s);
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            // A panel came or went (the root's children, seen without a
            // window manager's client list).
            auto* ev = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
            if (ev->event != s.screen->root || Ours(s, ev->window) || !s.followScreen) break;
            if (type == XCB_DESTROY_NOTIFY) s.watched.erase(ev->window);
            ReadScreen(s);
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
    if (const int err = s->c ? xcb_connection_has_error(s->c) : XCB_CONN_ERROR) {
        const char* d = std::getenv("DISPLAY");
        if (why) *why = std::string("cannot connect to the X display ") + (d ? d : "(DISPLAY unset)") +
                        " (xcb error " + std::to_string(err) + ")";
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
    s->strut = Atom(s->c, "_NET_WM_STRUT");
    s->strutPartial = Atom(s->c, "_NET_WM_STRUT_PARTIAL");
    s->clientList = Atom(s->c, "_NET_CLIENT_LIST");
    s->iccProfile = Atom(s->c, ("_ICC_PROFILE" + (screenNumber ? "_" + std::to_string(screenNumber) : std::string())).c_str());
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(s->c, &xcb_shape_id);
    s->shape = shape && shape->present;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(s->c, &xcb_shm_id);
    s->haveShm = shm && shm->present && !std::getenv("RB_X11_NO_SHM");
    s->gc = xcb_generate_id(s->c);
    xcb_create_gc(s->c, s->gc, s->screen->root, 0, nullptr);
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(s->c, s->screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    ReadKeyboard(*s);
    s->followScreen = followScreen;
    if (followScreen) {
        ReadScreen(*s);
        ReadColorProfile(*s);
    }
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
