// Without a StatusNotifierWatcher but with an X system tray (trayer on
// Xvfb), tray icons dock by XEmbed: trayer reparents the icon's window, and
// a click on it gives the version's notifications.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/shell/notify_icon.h"
#include "platform/shell/status_notifier.h"
#include "rbtest/desktop_peers.h"
#include "shell_backend_end.h"

namespace {

using namespace platform::shell;
namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

constexpr uint32_t kCallback = 0x5354;
std::vector<int64_t> gCodes;

desktop::LRESULT Catch(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == kCallback) gCodes.push_back(l);
    return desktop::DefWindowProcA(h, m, w, l);
}

#define NEED RBTEST_NEED

std::string Missing() {
    return rbtest::MissingTool({"/usr/bin/Xvfb", "/usr/bin/trayer", "/usr/bin/xwininfo", "/usr/bin/xdotool"});
}

// A 32-bit TrueColor visual of the screen, 0 when none.
uint32_t ArgbVisual() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    uint32_t id = 0;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem && !id; xcb_depth_next(&d))
        if (d.data->depth == 32)
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem && !id; xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) id = v.data->visual_id;
    xcb_disconnect(c);
    return id;
}

// The window owning the tray selection (trayer's manager window).
std::string TrayOwner() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a ? a->atom : 0), nullptr);
    const uint32_t owner = r ? r->owner : 0;
    free(r);
    free(a);
    xcb_disconnect(c);
    return std::to_string(owner);
}

// trayer on the display, holding the system tray. It now and then finds a
// fresh display closed to it and ends: started again then.
std::string StartTrayer(rbtest::Peer& trayer) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        trayer.Kill();
        if (!trayer.Spawn({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                           "120", "--height", "24"},
                          {}))
            return "cannot start trayer";
        rbtest::WaitFor([&] { return xembed::Available() || waitpid(trayer.pid(), nullptr, WNOHANG) != 0; },
                        [] { usleep(20000); });
        if (xembed::Available()) return "";
    }
    return "trayer took no tray";
}

// A fresh X server with trayer on it. Now and then a server that took a
// first client turns every later one away (servers starting at once
// elsewhere on the machine): another server is started then.
std::string StartServerWithTray(rbtest::XServer& x, rbtest::Peer& trayer) {
    std::string why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        trayer.Kill();
        why = x.Start();
        if (why.empty()) why = StartTrayer(trayer);
        if (why.empty()) return "";
    }
    return why;
}

class XEmbed : public ::testing::TestWithParam<bool> {};

// Without the tray's visual the icon window is the screen's 24-bit one;
// with a 32-bit _NET_SYSTEM_TRAY_VISUAL on the tray's window it has that
// visual, so the tray can show the icon's alpha.
TEST_P(XEmbed, IconsDockInTheSystemTrayWithoutAWatcherAndTakeClicks) {
    const bool argb = GetParam();
    desktop::ResetDesktopForTesting();
    ResetNotificationAreaForTesting();
    NEED(Missing());
    rbtest::PrivateBus bus;  // a session bus with no watcher on it
    NEED(bus.Start());
    rbtest::XServer x;
    rbtest::Peer trayer;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ASSERT_EQ(StartServerWithTray(x, trayer), "");
    uint32_t visual = 0;
    if (argb) {
        // trayer names no visual itself: we set it on its window, as a
        // compositing tray would.
        visual = ArgbVisual();
        ASSERT_NE(visual, 0u) << "Xvfb has no 32-bit visual";
        ASSERT_EQ(rbtest::RunTool({"/usr/bin/xprop", "-id", TrayOwner(), "-f", "_NET_SYSTEM_TRAY_VISUAL", "32c", "-set",
                                   "_NET_SYSTEM_TRAY_VISUAL", std::to_string(visual)},
                                  {}, [] { usleep(5000); }),
                  "");
    }
    platform::loop::Loop loop;
    desktop::AttachLoop(&loop);
    std::string why;
    ASSERT_TRUE(sni::Start(&loop, &why)) << why;
    EXPECT_TRUE(xembed::Running());

    static const desktop::ATOM atom = [] {
        desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "XEmbedTest", 0};
        return desktop::RegisterClassExA(&wc);
    }();
    ASSERT_NE(atom, 0);
    gCodes.clear();
    const desktop::HWND hwnd = desktop::CreateWindowExA(0, "XEmbedTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    gdi::IconImage image;
    image.width = image.height = 16;
    image.pixels.assign(256, 0xFFFF0000u);
    const gdi::HICON icon = gdi::CreateIconFromImage(image);
    NOTIFYICONDATAW d{};
    d.cbSize = 952;
    d.hWnd = hwnd;
    d.uID = 4;
    d.uFlags = NIF_MESSAGE | NIF_ICON;
    d.uCallbackMessage = kCallback;
    d.hIcon = icon;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    d.uTimeoutOrVersion = NOTIFYICON_VERSION;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    EXPECT_TRUE(sni::Items().empty());
    const uint32_t xid = xembed::IconWindow(hwnd, 4);
    ASSERT_NE(xid, 0u);
    const std::string id = std::to_string(xid);
    auto step = [&] {
        xembed::Sync();
        loop.runOnce(20);
    };
    // Docked: trayer took the window in (its parent is no longer the root) and shows it.
    std::string info;
    EXPECT_TRUE(rbtest::WaitFor(
        [&] {
            info = rbtest::RunTool({"/usr/bin/xwininfo", "-children", "-id", id}, {}, step);
            const size_t at = info.find("Parent window id:");
            return at != std::string::npos && info.find("(the root window)", at) > info.find('\n', at);
        },
        step))
        << info;
    EXPECT_TRUE(rbtest::WaitFor(
        [&] { return rbtest::RunTool({"/usr/bin/xwininfo", "-id", id}, {}, step).find("IsViewable") != std::string::npos; },
        step));
    info = rbtest::RunTool({"/usr/bin/xwininfo", "-id", id}, {}, step);
    EXPECT_NE(info.find(argb ? "Depth: 32" : "Depth: 24"), std::string::npos) << info;
    if (argb) {
        char hex[32];
        snprintf(hex, sizeof hex, "Visual: 0x%x", visual);
        EXPECT_NE(info.find(hex), std::string::npos) << info;
    }
    EXPECT_EQ(rbtest::RunTool({"/usr/bin/xdotool", "mousemove", "--window", id, "8", "8", "click", "1"}, {}, step), "");
    EXPECT_TRUE(rbtest::WaitFor([] { return gCodes.size() >= 3; }, [&] {
        step();
        desktop::DispatchPostedMessages();
    }));
    EXPECT_EQ(gCodes, (std::vector<int64_t>{desktop::WM_LBUTTONDOWN, desktop::WM_LBUTTONUP, NIN_SELECT}));

    sni::Stop();
    desktop::DispatchPostedMessages();
    desktop::DestroyWindow(hwnd);
    gdi::DestroyIcon(icon);
    ResetNotificationAreaForTesting();
    desktop::AttachLoop(nullptr);
    trayer.Kill();
    x.Stop();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

INSTANTIATE_TEST_SUITE_P(Visuals, XEmbed, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Argb" : "ScreenVisual"; });

// A watcher that appears moves the docked icon to a StatusNotifierItem
// registered with it; when it goes, the icon docks in the tray again.
TEST(XEmbedAndWatcher, TheIconMovesBetweenTheTrayAndTheWatcher) {
    desktop::ResetDesktopForTesting();
    ResetNotificationAreaForTesting();
    NEED(Missing());
    rbtest::PrivateBus bus;
    NEED(bus.Start());
    rbtest::XServer x;
    rbtest::Peer trayer, watcher;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ASSERT_EQ(StartServerWithTray(x, trayer), "");
    platform::loop::Loop loop;
    desktop::AttachLoop(&loop);
    struct Done {  // also when an assertion ends the test early
        ~Done() { shelltest::EndBackendTest(&sni::Stop); }
    } done;
    std::string why;
    ASSERT_TRUE(sni::Start(&loop, &why)) << why;
    static const desktop::ATOM atom = [] {
        desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "XEmbedMoves", 0};
        return desktop::RegisterClassExA(&wc);
    }();
    ASSERT_NE(atom, 0);
    const desktop::HWND hwnd = desktop::CreateWindowExA(0, "XEmbedMoves", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    NOTIFYICONDATAW d{};
    d.cbSize = 952;
    d.hWnd = hwnd;
    d.uID = 9;
    d.uFlags = NIF_MESSAGE;
    d.uCallbackMessage = kCallback;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    auto until = [&](const std::function<bool()>& done) {
        return rbtest::WaitFor(done, [&] {
            xembed::Sync();
            loop.runOnce(20);
        });
    };
    EXPECT_NE(xembed::IconWindow(hwnd, 9), 0u);
    EXPECT_TRUE(sni::Items().empty());

    NEED(rbtest::StartWatcher(watcher, bus));
    EXPECT_TRUE(until([&] { return !xembed::Running() && sni::Items().size() == 1 && sni::Items()[0].registered; }));
    EXPECT_EQ(xembed::IconWindow(hwnd, 9), 0u);
    // The watcher saw our item's name.
    const std::string calls = rbtest::RunTool({"/usr/bin/busctl", "--address=" + bus.address(), "call",
                                               "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                               "org.freedesktop.DBus.Mock", "GetMethodCalls", "s",
                                               "RegisterStatusNotifierItem"},
                                              {}, [&] { loop.runOnce(10); });
    ASSERT_EQ(sni::Items().size(), 1u);
    EXPECT_NE(calls.find(sni::Items()[0].busName), std::string::npos) << calls;

    watcher.Kill();
    EXPECT_TRUE(until([&] { return xembed::IconWindow(hwnd, 9) != 0; }));
    EXPECT_TRUE(sni::Items().empty());
}

}  // namespace
