// The model mirrored on Xvfb with openbox: xprop reads our titles and icons,
// xwininfo our shapes, ImageMagick our pixels; xdotool clicks reach the
// window procedure; _NET_WORKAREA gives the taskbar.
#include "platform/desktop/x11_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == desktop::WM_LBUTTONDOWN || m == desktop::WM_LBUTTONUP || m == desktop::WM_CLOSE) gGot.push_back({m, l});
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
        NEED(Missing());
    }
    // The server (the screen as Xvfb takes it, dpi 0: its own), openbox
    // when asked, and the mirror on the loop.
    void Begin(bool windowManager = true, const std::string& screen = "1024x768x24", int dpi = 0) {
        const std::string why = x.Start(screen, dpi);
        ASSERT_EQ(why, "");
        if (windowManager) ASSERT_EQ(x.StartWindowManager(), "");
        display = x.display();
        desktop::AttachLoop(&loop);
        std::string failed;
        ASSERT_TRUE(desktop::x11::Start(&loop, &failed)) << failed;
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

}  // namespace
