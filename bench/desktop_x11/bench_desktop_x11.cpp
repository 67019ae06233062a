// The X11 mirror against bare xcb on the same server ($DISPLAY, Xvfb in
// run.sh):
//   show: a 1920 × 1080 window's surface changed and shown 100 times
//         (x11::Refresh) against a bare MIT-SHM put of the same frames with
//         a round trip each;
//   input: button events sent to the window turned into posted
//          WM_LBUTTONDOWN messages and dispatched to its procedure, against
//          a bare loop that only reads the same events.
// Prints "name<TAB>count<TAB>seconds".
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/gdi/dib.h"
#include "platform/loop/loop.h"

namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1920, kH = 1080, kFrames = 100, kEvents = 200000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Report(const char* name, long count, double seconds) { std::printf("%s\t%ld\t%.6f\n", name, count, seconds); }

int64_t gDowns = 0;
desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == desktop::WM_LBUTTONDOWN) ++gDowns;
    return desktop::DefWindowProcA(h, m, w, l);
}

void Paint(uint32_t* px, int frame) {
    // A band that moves: every frame differs from the one before.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px[y * kW + x] = ((x + frame) & 64) ? 0x00336699u : 0x00FFCC00u;
}

void SendButtons(xcb_connection_t* c, xcb_window_t to, int n) {
    xcb_button_press_event_t ev{};
    ev.response_type = XCB_BUTTON_PRESS;
    ev.detail = 1;
    ev.event = to;
    ev.event_x = 5;
    ev.event_y = 6;
    for (int i = 0; i < n; ++i)
        xcb_send_event(c, 0, to, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

int BareShow(uint32_t* frame) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, s->root, 0, 0, kW, kH, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, 0, nullptr);
    xcb_map_window(c, win);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, win, 0, nullptr);
    const size_t size = static_cast<size_t>(kW) * kH * 4;
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    auto* shm = static_cast<uint8_t*>(shmat(id, nullptr, 0));
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_shm_attach(c, seg, static_cast<uint32_t>(id), 1);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    shmctl(id, IPC_RMID, nullptr);
    const auto t = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        Paint(frame, f);
        std::memcpy(shm, frame, size);
        xcb_shm_put_image(c, win, gc, kW, kH, 0, 0, kW, kH, 0, 0, s->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg, 0);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    Report("show_bare_shm", kFrames, Seconds(t));
    // Bare input: read the same events off the connection.
    const uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(c, win, XCB_CW_EVENT_MASK, &mask);
    xcb_connection_t* sender = xcb_connect(nullptr, nullptr);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto ti = Clock::now();
    SendButtons(sender, win, kEvents);
    int got = 0;
    while (got < kEvents) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e) break;
        if ((e->response_type & 0x7F) == XCB_BUTTON_PRESS) ++got;
        free(e);
    }
    Report("input_bare_xcb", got, Seconds(ti));
    xcb_disconnect(sender);
    xcb_shm_detach(c, seg);
    shmdt(shm);
    xcb_disconnect(c);
    return 0;
}

int Mirrored() {
    platform::loop::Loop loop;
    desktop::AttachLoop(&loop);
    desktop::WNDCLASSEXA wc{sizeof wc, 0, &Proc, 0, 0, 0, 0, 0, 0, nullptr, "BenchX11", 0};
    desktop::RegisterClassExA(&wc);
    std::string why;
    if (!desktop::x11::Start(&loop, &why)) {
        std::fprintf(stderr, "bench_desktop_x11: %s\n", why.c_str());
        return 1;
    }
    const desktop::HWND hwnd = desktop::CreateWindowExA(0, "BenchX11", "bench", desktop::WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
    gdi::BITMAPINFO bi{};
    bi.bmiHeader = gdi::BITMAPINFOHEADER{40, kW, -kH, 1, 32, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const gdi::HBITMAP surface = gdi::CreateDIBSection(0, &bi, gdi::DIB_RGB_COLORS, &bits, 0, 0);
    desktop::SetWindowSurface(hwnd, surface);
    desktop::x11::Sync();
    const auto t = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        Paint(static_cast<uint32_t*>(bits), f);
        desktop::x11::Refresh();
    }
    Report("show_mirror", kFrames, Seconds(t));
    xcb_connection_t* sender = xcb_connect(nullptr, nullptr);
    const auto ti = Clock::now();
    SendButtons(sender, desktop::x11::XWindowOf(hwnd), kEvents);
    while (gDowns < kEvents) loop.runOnce(-1);
    Report("input_mirror", static_cast<long>(gDowns), Seconds(ti));
    xcb_disconnect(sender);
    desktop::x11::Stop();
    desktop::DestroyWindow(hwnd);
    gdi::DeleteObject(surface);
    desktop::AttachLoop(nullptr);
    return 0;
}

}  // namespace

int main() {
    std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_desktop_x11: DISPLAY is not set (run.sh starts Xvfb)\n");
        return 2;
    }
    if (BareShow(frame.data()) != 0) return 1;
    return Mirrored();
}
