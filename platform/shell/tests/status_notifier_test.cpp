// Tray icons as StatusNotifierItems on a private session bus with a watcher
// (a dbusmock object): the item registers, busctl reads its pixmap (network
// order ARGB32) and tool tip, and the panel's Activate, ContextMenu and
// SecondaryActivate at (x, y) give each version's notifications there.
#include "platform/shell/status_notifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "tray_notes.h"
#include "platform/shell/notify_icon.h"
#include "rbtest/desktop_peers.h"
#include "shell_backend_end.h"

namespace {

using namespace platform::shell;
namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

using namespace shelltest;

#define NEED RBTEST_NEED

class StatusNotifier : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::ResetDesktopForTesting();
        ResetNotificationAreaForTesting();
        static const desktop::ATOM atom = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "SniTest", 0};
            return desktop::RegisterClassExA(&wc);
        }();
        ASSERT_NE(atom, 0);
        gNotes.clear();
        if (!rbtest::HaveExecutable("/usr/bin/busctl")) NEED("busctl is missing (package systemd)");
        NEED(bus.Start());
        if (WatcherFirst()) {
            StartWatcher();
            if (HasFatalFailure() || IsSkipped()) return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        unsetenv("DISPLAY");  // no X tray to fall back on
        desktop::AttachLoop(&loop);
        std::string why;
        ASSERT_TRUE(sni::Start(&loop, &why)) << why;
        hwnd = desktop::CreateWindowExA(0, "SniTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    }
    virtual bool WatcherFirst() const { return true; }
    // A watcher on the bus: a dbusmock object that takes registrations.
    void StartWatcher() { NEED(rbtest::StartWatcher(watcher, bus)); }
    bool Until(const std::function<bool()>& done) { return rbtest::WaitFor(done, [&] { loop.runOnce(20); }); }
    void TearDown() override { shelltest::EndBackendTest(&sni::Stop); }
    bool AddIcon(uint32_t id, uint32_t version, const char16_t* tip, gdi::HICON icon) {
        NOTIFYICONDATAW d{};
        d.cbSize = 952;
        d.hWnd = hwnd;
        d.uID = id;
        d.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
        d.uCallbackMessage = kCallback;
        d.hIcon = icon;
        std::u16string t(tip);
        std::copy(t.begin(), t.end(), d.szTip);
        if (!Shell_NotifyIconW(NIM_ADD, &d)) return false;
        d.uTimeoutOrVersion = version;
        return version == 0 || Shell_NotifyIconW(NIM_SETVERSION, &d);
    }
    std::string Busctl(std::vector<std::string> args) {
        std::vector<std::string> argv{"/usr/bin/busctl", "--address=" + bus.address()};
        argv.insert(argv.end(), args.begin(), args.end());
        return rbtest::RunTool(argv, {}, [&] { loop.runOnce(20); });
    }
    std::vector<std::string> Registered() {
        std::vector<std::string> names;
        sd_bus_error e = SD_BUS_ERROR_NULL;
        sd_bus_message* r = nullptr;
        if (sd_bus_call_method(bus.Client(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.freedesktop.DBus.Mock", "GetMethodCalls", &e, &r, "s",
                               "RegisterStatusNotifierItem") >= 0 &&
            sd_bus_message_enter_container(r, 'a', "(tav)") > 0) {
            while (sd_bus_message_enter_container(r, 'r', "tav") > 0) {
                uint64_t t;
                const char* name = nullptr;
                sd_bus_message_read(r, "t", &t);
                sd_bus_message_enter_container(r, 'a', "v");
                if (sd_bus_message_read(r, "v", "s", &name) >= 0) names.push_back(name);
                sd_bus_message_exit_container(r);
                sd_bus_message_exit_container(r);
            }
        }
        sd_bus_message_unref(r);
        sd_bus_error_free(&e);
        return names;
    }

    rbtest::PrivateBus bus;
    rbtest::Peer watcher;
    platform::loop::Loop loop;
    desktop::HWND hwnd = 0;
};

TEST_F(StatusNotifier, TheItemRegistersAndShowsItsPixmapAndToolTip) {
    gdi::IconImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0x80FF2010u, 0xFF0000FEu};
    const gdi::HICON icon = gdi::CreateIconFromImage(image);
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(AddIcon(1, 4, u"Tip \u00fc", icon));
    const auto items = sni::Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].registered);
    EXPECT_EQ(Registered(), std::vector<std::string>{items[0].busName});
    const std::string name = items[0].busName;
    // A, R, G, B of each pixel, as the panel reads it.
    EXPECT_EQ(Busctl({"get-property", name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconPixmap"}),
              "a(iiay) 1 2 1 8 128 255 32 16 255 0 0 254\n");
    // busctl writes the UTF-8 bytes in octal, or as they are in a UTF-8 locale.
    const std::string tip = Busctl({"get-property", name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ToolTip"});
    EXPECT_TRUE(tip == "(sa(iiay)ss) \"\" 0 \"Tip \\303\\274\" \"\"\n" ||
                tip == "(sa(iiay)ss) \"\" 0 \"Tip \xc3\xbc\" \"\"\n")
        << tip;
    EXPECT_EQ(Busctl({"get-property", name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Status"}),
              "s \"Active\"\n");
    // Removing the icon takes the item off the bus.
    NOTIFYICONDATAW d{};
    d.cbSize = 952;
    d.hWnd = hwnd;
    d.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_TRUE(sni::Items().empty());
    gdi::DestroyIcon(icon);
}

TEST_F(StatusNotifier, PanelClicksGiveEachVersionsNotificationsAtTheirPosition) {
    struct Case {
        uint32_t version;
        const char* method;
        std::vector<int64_t> codes;
    };
    const Case cases[] = {
        {3, "Activate", {desktop::WM_LBUTTONDOWN, desktop::WM_LBUTTONUP, NIN_SELECT}},
        {3, "ContextMenu", {desktop::WM_RBUTTONDOWN, desktop::WM_RBUTTONUP, desktop::WM_CONTEXTMENU}},
        {3, "SecondaryActivate", {desktop::WM_MBUTTONDOWN, desktop::WM_MBUTTONUP}},
        {4, "Activate", {desktop::WM_LBUTTONDOWN, desktop::WM_LBUTTONUP, NIN_SELECT}},
        {0, "Activate", {desktop::WM_LBUTTONDOWN, desktop::WM_LBUTTONUP}},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.method);
        ASSERT_TRUE(AddIcon(++id, c.version, u"clickable", 0));
        const std::string name = sni::Items().back().busName;
        const int32_t x = 300 + static_cast<int32_t>(id), y = 20;
        gNotes.clear();
        EXPECT_EQ(Busctl({"call", name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", c.method, "ii",
                          std::to_string(x), std::to_string(y)}),
                  "");
        desktop::DispatchPostedMessages();
        std::vector<int64_t> codes;
        for (const Note& n : gNotes) {
            codes.push_back(c.version == 4 ? (n.l & 0xFFFF) : n.l);
            EXPECT_EQ(n.pos, static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16));  // GetMessagePos
            if (c.version == 4) {
                EXPECT_EQ(n.w, static_cast<uint64_t>(x) | (static_cast<uint64_t>(y) << 16));
                EXPECT_EQ(n.l >> 16, id);
            } else {
                EXPECT_EQ(n.w, id);
            }
        }
        EXPECT_EQ(codes, c.codes);
    }
}

// A watcher that comes after the icon: the item registers with it then, and
// again with the next one after it went away.
class LateWatcher : public StatusNotifier {
protected:
    bool WatcherFirst() const override { return false; }
};

TEST_F(LateWatcher, TheItemRegistersWhenAWatcherAppears) {
    ASSERT_TRUE(AddIcon(1, 4, u"Late", 0));
    ASSERT_EQ(sni::Items().size(), 1u);
    EXPECT_FALSE(sni::Items()[0].registered);
    const std::string name = sni::Items()[0].busName;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        StartWatcher();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Until([] { return sni::Items().size() == 1 && sni::Items()[0].registered; }));
        EXPECT_EQ(Registered(), std::vector<std::string>{name});
        watcher.Kill();
        EXPECT_TRUE(Until([] { return sni::Items().size() == 1 && !sni::Items()[0].registered; }));
    }
}

}  // namespace
