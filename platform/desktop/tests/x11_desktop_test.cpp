// The model mirrored on Xvfb with openbox: xprop reads our titles and icons,
// xwininfo our shapes, ImageMagick our pixels; xdotool clicks reach the
// window procedure; _NET_WORKAREA gives the taskbar.
#include "platform/desktop/x11_desktop.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "platform/loop/loop.h"
#include "rbtest/desktop_peers.h"

namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

struct Got {
    desktop::UINT msg;
    desktop::LPARAM l;
};
std::vector<Got> gGot;
struct Keyed {
    desktop::UINT msg;
    desktop::WPARAM w;
};
std::vector<Keyed> gKeys;

desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == desktop::WM_LBUTTONDOWN || m == desktop::WM_LBUTTONUP || m == desktop::WM_CLOSE) gGot.push_back({m, l});
    if (m == desktop::WM_KEYDOWN || m == desktop::WM_KEYUP || m == desktop::WM_CHAR) gKeys.push_back({m, w});
    if (m == desktop::WM_CLOSE) return 0;
    return desktop::DefWindowProcA(h, m, w, l);
}

#define NEED RBTEST_NEED

std::string Missing() {
    return rbtest::MissingTool({"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xprop", "/usr/bin/xwininfo",
                                "/usr/bin/xdotool", "/usr/bin/import"});
}

class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Proc, 0, 0, 0, 0, 0, 0, nullptr, "X11Test", 0};
            return desktop::RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        desktop::ResetDesktopForTesting();
        gGot.clear();
        gKeys.clear();
        NEED(Missing());
    }
    // The server (the screen as Xvfb takes it, dpi 0: its own), openbox
    // when asked, and the mirror on the loop.
    // A server another test's start-up turns away is replaced by a new one.
    void Begin(bool windowManager = true, const std::string& screen = "1024x768x24", int dpi = 0) {
        std::string failed;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string why = x.Start(screen, dpi);
            ASSERT_EQ(why, "");
            if (windowManager) ASSERT_EQ(x.StartWindowManager(), "");
            display = x.display();
            desktop::AttachLoop(&loop);
            if (desktop::x11::Start(&loop, &failed)) return;
            std::fprintf(stderr, "attempt %d: %s; starting another server\n", attempt + 1, failed.c_str());
        }
        FAIL() << failed;
    }
    void TearDown() override {
        desktop::x11::Stop();
        desktop::DispatchPostedMessages();
        for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
        desktop::AttachLoop(nullptr);
        desktop::ResetDesktopForTesting();
        x.Stop();
    }
    std::string Tool(const std::vector<std::string>& argv) {
        return rbtest::RunTool(argv, {}, [&] { loop.runOnce(10); });
    }
    bool Until(const std::function<bool()>& done) {
        return rbtest::WaitFor(done, [&] {
            desktop::x11::Sync();
            loop.runOnce(20);
        });
    }

    rbtest::XServer x;
    std::string display;
    platform::loop::Loop loop;
};

TEST_F(X11Desktop, WindowsShowTheirTitleIconShapeAndPixelsAndTakeClicks) {
    Begin();
    const desktop::HWND hwnd =
        desktop::CreateWindowExA(0, "X11Test", "Gr\xc3\xbc\xc3\x9f" "e", desktop::WS_VISIBLE, 100, 120, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0u);
    // An L shape: the left half, and the right half's lower part.
    const gdi::HRGN a = gdi::CreateRectRgn(0, 0, 100, 100), b = gdi::CreateRectRgn(100, 50, 200, 100);
    gdi::CombineRgn(a, a, b, gdi::RGN_OR);
    gdi::DeleteObject(b);
    ASSERT_NE(desktop::SetWindowRgn(hwnd, a, true), 0);
    gdi::IconImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0x80FF2010u, 0xFF0000FEu};
    const gdi::HICON icon = gdi::CreateIconFromImage(image);
    desktop::SendMessageA(hwnd, desktop::WM_SETICON, 1, icon);
    gdi::BITMAPINFO bi{};
    bi.bmiHeader = gdi::BITMAPINFOHEADER{40, 200, -100, 1, 32, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const gdi::HBITMAP surface = gdi::CreateDIBSection(0, &bi, gdi::DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(surface, 0u);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 200 * 100; ++i) px[i] = 0x00336699;
    ASSERT_TRUE(desktop::SetWindowSurface(hwnd, surface));
    desktop::x11::Sync();
    const uint32_t xid = desktop::x11::XWindowOf(hwnd);
    ASSERT_NE(xid, 0u);
    const std::string id = std::to_string(xid);

    EXPECT_EQ(Tool({"/usr/bin/xprop", "-id", id, "_NET_WM_NAME"}), "_NET_WM_NAME(UTF8_STRING) = \"Gr\xc3\xbc\xc3\x9f" "e\"\n");
    EXPECT_EQ(Tool({"/usr/bin/xprop", "-id", id, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}),
              "_NET_WM_ICON = 2, 1, 2164203536, 4278190334\n");
    const std::string shape = Tool({"/usr/bin/xwininfo", "-shape", "-id", id});
    // The bounding shape's extents: the whole 200 x 100 (what it leaves out
    // is checked by a click below).
    EXPECT_NE(shape.find("Window shape extents:  200x100+0+0"), std::string::npos) << shape;
    EXPECT_EQ(shape.find("No window shape defined"), std::string::npos) << shape;
    // The window manager maps it in its own time.
    ASSERT_TRUE(Until([&] { return Tool({"/usr/bin/xwininfo", "-id", id}).find("IsViewable") != std::string::npos; }));
    // The surface's colour inside the shape.
    EXPECT_TRUE(Until([&] {
        return Tool({"/usr/bin/import", "-window", id, "-crop", "1x1+10+10", "-depth", "8", "txt:-"}).find("#336699") !=
               std::string::npos;
    }));

    // A click where the shape leaves a hole reaches whatever is below; one
    // inside reaches the procedure at window coordinates.
    EXPECT_EQ(Tool({"/usr/bin/xdotool", "mousemove", "--window", id, "150", "10", "click", "1"}), "");
    EXPECT_EQ(Tool({"/usr/bin/xdotool", "mousemove", "--window", id, "30", "40", "click", "1"}), "");
    ASSERT_TRUE(Until([] { return gGot.size() >= 2; }));
    ASSERT_EQ(gGot.size(), 2u);  // the click in the hole never came
    EXPECT_EQ(gGot[0].msg, desktop::WM_LBUTTONDOWN);
    EXPECT_EQ(gGot[0].l, 30 | (40 << 16));
    EXPECT_EQ(gGot[1].msg, desktop::WM_LBUTTONUP);

    // A new title and a hidden window follow.
    desktop::SetWindowTextA(hwnd, "second");
    desktop::x11::Sync();
    EXPECT_EQ(Tool({"/usr/bin/xprop", "-id", id, "_NET_WM_NAME"}), "_NET_WM_NAME(UTF8_STRING) = \"second\"\n");
    desktop::ShowWindow(hwnd, 0);
    desktop::x11::Sync();
    EXPECT_NE(Tool({"/usr/bin/xwininfo", "-id", id}).find("IsUnMapped"), std::string::npos);
    desktop::DestroyWindow(hwnd);
    desktop::x11::Sync();
    EXPECT_EQ(desktop::x11::XWindowOf(hwnd), 0u);
    gdi::DeleteObject(surface);
    gdi::DestroyIcon(icon);
}

TEST_F(X11Desktop, TheScreenAndTaskbarComeFromTheRootWindow) {
    Begin();
    // A 40-pixel panel at the top, as a window manager would sum its struts.
    EXPECT_EQ(Tool({"/usr/bin/xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 40, 1024, 728"}),
              "");
    ASSERT_TRUE(Until([] { return desktop::TaskbarState().edge == desktop::ABE_TOP; }));
    EXPECT_EQ(desktop::TaskbarState().thickness, 40);
    EXPECT_EQ(desktop::ScreenSize().x, 1024);
    EXPECT_EQ(desktop::ScreenSize().y, 768);
    const desktop::RECT work = desktop::WorkArea();
    EXPECT_EQ(work.top, 40);
    EXPECT_EQ(work.bottom, 768);
}

// A connection of the test's own, standing in for a panel or a colour
// manager: it sets root properties and makes dock windows.
struct Client {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    ~Client() { xcb_disconnect(c); }
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    void Flush() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
    // A mapped dock window with these struts (left, right, top, bottom).
    xcb_window_t Dock(const std::vector<uint32_t>& strut) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        SetStrut(w, strut);
        xcb_map_window(c, w);
        Flush();
        return w;
    }
    void SetStrut(xcb_window_t w, std::vector<uint32_t> strut) {
        strut.resize(12, 0);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                            strut.data());
        Flush();
    }
};

TEST_F(X11Desktop, ScreenSizeDpiAndMetricsComeFromTheServer) {
    NEED(rbtest::MissingTool({"/usr/bin/xdpyinfo"}));
    struct Case {
        const char* screen;
        int serverDpi;  // what xdpyinfo reads from the same millimetres
        int dpi;        // the nearest of Windows' scaling steps
        int32_t width, height, icon, caption;
    };
    const Case cases[] = {{"1280x1024x24", 144, 144, 1280, 1024, 48, 35},
                          {"800x600x24", 96, 96, 800, 600, 32, 23},
                          {"1024x768x24", 100, 96, 1024, 768, 32, 23},  // Xvfb's own
                          {"1600x1200x24", 125, 120, 1600, 1200, 40, 29},
                          {"640x480x24", 75, 96, 640, 480, 32, 23}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.screen);
        Begin(false, k.screen, k.serverDpi);
        const std::string info = Tool({"/usr/bin/xdpyinfo"});
        const std::string dpi = std::to_string(k.serverDpi);
        EXPECT_NE(info.find("resolution:    " + dpi + "x" + dpi + " dots per inch"), std::string::npos) << info;
        EXPECT_EQ(desktop::ScreenDpi(), k.dpi);
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CXSCREEN), k.width);
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CYSCREEN), k.height);
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CXVIRTUALSCREEN), k.width);
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CXICON), k.icon);
        EXPECT_EQ(desktop::GetSystemMetrics(4), k.caption);  // SM_CYCAPTION
        EXPECT_EQ(desktop::GetSystemMetrics(5), 1);          // borders stay one pixel
        const desktop::RECT work = desktop::WorkArea();
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CXFULLSCREEN), work.right - work.left);
        EXPECT_EQ(desktop::GetSystemMetrics(desktop::SM_CYFULLSCREEN), work.bottom - work.top - k.caption);
        desktop::x11::Stop();
        desktop::ResetDesktopForTesting();
        x.Stop();
    }
}

TEST_F(X11Desktop, TheColourProfileIsTheRootWindowsIccProfile) {
    const char* file = "/usr/share/color/icc/sRGB.icc";  // icc-profiles-free
    NEED(rbtest::MissingTool({"/usr/bin/xprop"}) + (access(file, R_OK) ? std::string(file) + " is missing" : ""));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 128u);
    Begin(false);
    const std::string before = desktop::DisplayColorProfilePath();
    Client panel;
    xcb_change_property(panel.c, XCB_PROP_MODE_REPLACE, panel.screen->root, panel.Atom("_ICC_PROFILE"),
                        XCB_ATOM_CARDINAL, 8, static_cast<uint32_t>(bytes.size()), bytes.data());
    panel.Flush();
    // xprop sees it set on the root window.
    EXPECT_EQ(Tool({"/usr/bin/xprop", "-root", "-len", "0", "_ICC_PROFILE"}).find("no such atom"), std::string::npos);
    std::string path;
    ASSERT_TRUE(Until([&] {
        path = desktop::DisplayColorProfilePath();
        return path != before && !path.empty();
    }));
    std::ifstream written(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>()), bytes);
    // The display DC names the same file.
    char16_t buffer[300] = {};
    uint32_t count = 300;
    const uint32_t dc = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(desktop::GetICMProfileW(dc, &count, buffer), 0);
    EXPECT_EQ(std::string(buffer, buffer + count - 1), path);
    gdi::DeleteDC(dc);
    // Gone from the root: the profile is the XDG folders' again.
    xcb_delete_property(panel.c, panel.screen->root, panel.Atom("_ICC_PROFILE"));
    panel.Flush();
    ASSERT_TRUE(Until([&] { return desktop::DisplayColorProfilePath() == before; }));
    desktop::x11::Stop();
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // our copy is removed
}

TEST_F(X11Desktop, TheTaskbarFollowsThePanelsStruts) {
    struct Case {
        bool windowManager;  // openbox sums the struts into _NET_WORKAREA
        std::vector<uint32_t> first, second;
        uint32_t firstEdge, secondEdge;
        int32_t firstThickness, secondThickness;
    };
    const Case cases[] = {
        {false, {0, 0, 0, 36}, {50, 0, 0, 0}, desktop::ABE_BOTTOM, desktop::ABE_LEFT, 36, 50},
        {true, {0, 0, 28, 0}, {0, 44, 0, 0}, desktop::ABE_TOP, desktop::ABE_RIGHT, 28, 44},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.windowManager ? "with openbox" : "without a window manager");
        Begin(k.windowManager);
        if (!k.windowManager)  // nobody publishes a work area
            EXPECT_NE(Tool({"/usr/bin/xprop", "-root", "_NET_WORKAREA"}).find("not found"), std::string::npos);
        Client panel;
        const xcb_window_t dock = panel.Dock(k.first);
        EXPECT_TRUE(Until([&] {
            const desktop::Taskbar t = desktop::TaskbarState();
            return t.edge == k.firstEdge && t.thickness == k.firstThickness;
        })) << desktop::TaskbarState().edge << " " << desktop::TaskbarState().thickness;
        panel.SetStrut(dock, k.second);
        EXPECT_TRUE(Until([&] {
            const desktop::Taskbar t = desktop::TaskbarState();
            return t.edge == k.secondEdge && t.thickness == k.secondThickness;
        })) << desktop::TaskbarState().edge << " " << desktop::TaskbarState().thickness;
        const desktop::RECT work = desktop::WorkArea();
        if (k.secondEdge == desktop::ABE_LEFT) EXPECT_EQ(work.left, k.secondThickness);
        if (k.secondEdge == desktop::ABE_RIGHT) EXPECT_EQ(work.right, 1024 - k.secondThickness);
        desktop::x11::Stop();
        desktop::ResetDesktopForTesting();
        x.Stop();
    }
}

TEST_F(X11Desktop, KeysTypedWithXdotoolReachTheFocusedWindow) {
    Begin();
    const desktop::HWND hwnd =
        desktop::CreateWindowExA(0, "X11Test", "Keys", desktop::WS_VISIBLE, 100, 120, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0u);
    desktop::x11::Sync();
    const std::string id = std::to_string(desktop::x11::XWindowOf(hwnd));
    ASSERT_TRUE(Until([&] { return Tool({"/usr/bin/xwininfo", "-id", id}).find("IsViewable") != std::string::npos; }));
    EXPECT_EQ(Tool({"/usr/bin/xdotool", "windowfocus", "--sync", id}), "");
    EXPECT_EQ(Tool({"/usr/bin/xdotool", "type", "--delay", "1", "aB1;"}), "");
    EXPECT_EQ(Tool({"/usr/bin/xdotool", "key", "--delay", "1", "Return", "Left", "ctrl+c", "KP_Add"}), "");
    const std::vector<desktop::WPARAM> chars{'a', 'B', '1', ';', 13, 3, '+'};
    // Down: A, Shift, B, 1, the semicolon key, Return, Left, Control, C, the keypad's plus.
    const std::vector<desktop::WPARAM> downs{0x41, 0x10, 0x42, 0x31, 0xBA, 0x0D, 0x25, 0x11, 0x43, 0x6B};
    auto of = [](desktop::UINT m) {
        std::vector<desktop::WPARAM> out;
        for (const Keyed& k : gKeys)
            if (k.msg == m) out.push_back(k.w);
        return out;
    };
    EXPECT_TRUE(Until([&] { return of(desktop::WM_KEYUP).size() >= downs.size(); }));
    EXPECT_EQ(of(desktop::WM_CHAR), chars);
    EXPECT_EQ(of(desktop::WM_KEYDOWN), downs);
    // Each key's WM_CHAR comes after its WM_KEYDOWN.
    ASSERT_GE(gKeys.size(), 2u);
    EXPECT_EQ(gKeys[0].msg, desktop::WM_KEYDOWN);
    EXPECT_EQ(gKeys[1].msg, desktop::WM_CHAR);
    desktop::DestroyWindow(hwnd);
}

}  // namespace
