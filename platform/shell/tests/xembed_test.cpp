// Without a StatusNotifierWatcher but with an X system tray (trayer on
// Xvfb), tray icons dock by XEmbed: trayer reparents the icon's window, and
// a click on it gives the version's notifications.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/shell/notify_icon.h"
#include "platform/shell/status_notifier.h"
#include "rbtest/desktop_peers.h"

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

TEST(XEmbed, IconsDockInTheSystemTrayWithoutAWatcherAndTakeClicks) {
    desktop::ResetDesktopForTesting();
    ResetNotificationAreaForTesting();
    NEED(Missing());
    rbtest::PrivateBus bus;  // a session bus with no watcher on it
    NEED(bus.Start());
    rbtest::XServer x;
    rbtest::Peer trayer;
    ASSERT_EQ(x.Start(), "");
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ASSERT_TRUE(trayer.Spawn({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                              "120", "--height", "24"},
                             {}));
    ASSERT_TRUE(rbtest::WaitFor([] { return xembed::Available(); }, [] { usleep(20000); })) << "trayer took no tray";
    platform::loop::Loop loop;
    desktop::AttachLoop(&loop);
    std::string why;
    ASSERT_TRUE(sni::Start(&loop, &why)) << why;
    EXPECT_TRUE(xembed::Running());

    desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "XEmbedTest", 0};
    ASSERT_NE(desktop::RegisterClassExA(&wc), 0);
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

}  // namespace
