// Balloons as freedesktop notifications, against dbusmock's
// notification_daemon on a private session bus: each shown balloon is a
// Notify call with its texts, icon, urgency and time-out; the server's
// NotificationClosed and ActionInvoked come back as the balloon's end; a
// balloon the model ends is closed on the server.
#include "platform/shell/desktop_notifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/shell/notify_icon.h"
#include "rbtest/desktop_peers.h"
#include "shell_backend_end.h"

namespace {

using namespace platform::shell;
namespace desktop = platform::desktop;

constexpr uint32_t kCallback = 0x5354;
std::vector<int64_t> gCodes;

desktop::LRESULT Catch(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == kCallback) gCodes.push_back(l);
    return desktop::DefWindowProcA(h, m, w, l);
}

struct NotifyArgs {
    std::string app, icon, summary, body;
    uint32_t replaces = 0;
    std::vector<std::string> actions;
    int urgency = -1;
    int32_t timeout = 0;
};

#define NEED RBTEST_NEED

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::ResetDesktopForTesting();
        ResetNotificationAreaForTesting();
        static const desktop::ATOM atom = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "BalloonTest", 0};
            return desktop::RegisterClassExA(&wc);
        }();
        ASSERT_NE(atom, 0);
        gCodes.clear();
        NEED(bus.Start());
        NEED(rbtest::StartMock(daemon, bus, false, "notification_daemon", "org.freedesktop.Notifications"));
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        desktop::AttachLoop(&loop);
        std::string why;
        ASSERT_TRUE(notifications::Start(&loop, &why)) << why;
        hwnd = desktop::CreateWindowExA(0, "BalloonTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        NOTIFYICONDATAW d = Record(NIF_MESSAGE);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
        d.uTimeoutOrVersion = NOTIFYICON_VERSION;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    }
    void TearDown() override { shelltest::EndBackendTest(&notifications::Stop); }
    NOTIFYICONDATAW Record(uint32_t flags) {
        NOTIFYICONDATAW d{};
        d.cbSize = 952;
        d.hWnd = hwnd;
        d.uID = 7;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        return d;
    }
    void Balloon(const std::u16string& title, const std::u16string& text, uint32_t flags, uint32_t timeout) {
        NOTIFYICONDATAW d = Record(NIF_INFO);
        std::copy(title.begin(), title.end(), d.szInfoTitle);
        std::copy(text.begin(), text.end(), d.szInfo);
        d.dwInfoFlags = flags;
        d.uTimeoutOrVersion = timeout;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    }
    bool Until(const std::function<bool()>& done) {
        return rbtest::WaitFor(done, [&] { loop.runOnce(20); });
    }
    // What the mock logged for `method`, each call's arguments as variants.
    template <typename Read>
    size_t Calls(const char* method, Read read) {
        sd_bus_error e = SD_BUS_ERROR_NULL;
        sd_bus_message* r = nullptr;
        size_t n = 0;
        if (sd_bus_call_method(bus.Client(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                               "org.freedesktop.DBus.Mock", "GetMethodCalls", &e, &r, "s", method) >= 0 &&
            sd_bus_message_enter_container(r, 'a', "(tav)") > 0) {
            while (sd_bus_message_enter_container(r, 'r', "tav") > 0) {
                uint64_t t;
                sd_bus_message_read(r, "t", &t);
                sd_bus_message_enter_container(r, 'a', "v");
                read(r);
                sd_bus_message_exit_container(r);
                sd_bus_message_exit_container(r);
                ++n;
            }
        }
        sd_bus_message_unref(r);
        sd_bus_error_free(&e);
        return n;
    }
    std::vector<NotifyArgs> Notifies() {
        std::vector<NotifyArgs> out;
        Calls("Notify", [&](sd_bus_message* r) {
            NotifyArgs a;
            const char *app, *icon, *summary, *body;
            sd_bus_message_read(r, "v", "s", &app);
            sd_bus_message_read(r, "v", "u", &a.replaces);
            sd_bus_message_read(r, "v", "s", &icon);
            sd_bus_message_read(r, "v", "s", &summary);
            sd_bus_message_read(r, "v", "s", &body);
            a.app = app, a.icon = icon, a.summary = summary, a.body = body;
            char** actions = nullptr;
            sd_bus_message_enter_container(r, 'v', "as");
            sd_bus_message_read_strv(r, &actions);
            sd_bus_message_exit_container(r);
            for (char** p = actions; p && *p; ++p) {
                a.actions.push_back(*p);
                free(*p);
            }
            free(actions);
            sd_bus_message_enter_container(r, 'v', "a{sv}");
            sd_bus_message_enter_container(r, 'a', "{sv}");
            while (sd_bus_message_enter_container(r, 'e', "sv") > 0) {
                const char* key;
                sd_bus_message_read(r, "s", &key);
                uint8_t u = 0;
                if (std::string(key) == "urgency" && sd_bus_message_read(r, "v", "y", &u) >= 0)
                    a.urgency = u;
                else
                    sd_bus_message_skip(r, "v");
                sd_bus_message_exit_container(r);
            }
            sd_bus_message_exit_container(r);
            sd_bus_message_exit_container(r);
            sd_bus_message_read(r, "v", "i", &a.timeout);
            out.push_back(a);
        });
        return out;
    }
    void Emit(const char* name, const char* sig, uint32_t id, uint32_t reason, const char* key) {
        sd_bus_error e = SD_BUS_ERROR_NULL;
        const int r = key ? sd_bus_call_method(bus.Client(), "org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock",
                                               "EmitSignal", &e, nullptr, "sssav", "org.freedesktop.Notifications",
                                               name, sig, 2, "u", id, "s", key)
                          : sd_bus_call_method(bus.Client(), "org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock",
                                               "EmitSignal", &e, nullptr, "sssav", "org.freedesktop.Notifications",
                                               name, sig, 2, "u", id, "u", reason);
        EXPECT_GE(r, 0) << (e.message ? e.message : "");
        sd_bus_error_free(&e);
    }

    rbtest::PrivateBus bus;
    rbtest::Peer daemon;
    platform::loop::Loop loop;
    desktop::HWND hwnd = 0;
};

TEST_F(Notifications, BalloonsAreNotifiedAndTheServersAnswersEndThem) {
    struct Case {
        uint32_t flags;
        const char* icon;
        int urgency;
        const char* signal;  // what the server says
        uint32_t reason;
        const char* action;
        int64_t ending;
    };
    const Case cases[] = {
        {NIIF_ERROR, "dialog-error", 2, "NotificationClosed", 1, nullptr, NIN_BALLOONTIMEOUT},  // expired
        {NIIF_INFO, "dialog-information", 1, "ActionInvoked", 0, "default", NIN_BALLOONUSERCLICK},
        {NIIF_WARNING, "dialog-warning", 1, "NotificationClosed", 2, nullptr, NIN_BALLOONHIDE},  // dismissed
        {NIIF_NONE, "", 0, "NotificationClosed", 3, nullptr, NIN_BALLOONHIDE},  // closed by someone
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE(n);
        gCodes.clear();
        Balloon(u"Title " + std::u16string(1, char16_t(u'0' + n)), u"Body \u00fc", c.flags, 15000 + n);
        ASSERT_TRUE(Until([&] { return Notifies().size() == n; }));
        ASSERT_TRUE(Until([] { return !gCodes.empty(); }));
        EXPECT_EQ(gCodes, (std::vector<int64_t>{NIN_BALLOONSHOW}));
        const NotifyArgs a = Notifies().back();
        EXPECT_EQ(a.app, "rbhost");
        EXPECT_EQ(a.replaces, 0u);
        EXPECT_EQ(a.icon, c.icon);
        EXPECT_EQ(a.summary, "Title " + std::to_string(n));
        EXPECT_EQ(a.body, "Body \xc3\xbc");
        EXPECT_EQ(a.actions, (std::vector<std::string>{"default", ""}));
        EXPECT_EQ(a.urgency, c.urgency);
        EXPECT_EQ(a.timeout, static_cast<int32_t>(15000 + n));
        // The mock numbers its notifications from 1.
        Emit(c.signal, c.action ? "us" : "uu", n, c.reason, c.action);
        ASSERT_TRUE(Until([] { return gCodes.size() >= 2; }));
        EXPECT_EQ(gCodes, (std::vector<int64_t>{NIN_BALLOONSHOW, c.ending}));
        EXPECT_FALSE(TrayIcons().back().hasBalloon);
    }
    // A late close of an ended notification changes nothing; a balloon the
    // model ends itself is closed on the server.
    gCodes.clear();
    Emit("NotificationClosed", "uu", 2, 2, nullptr);
    Balloon(u"Mine", u"ended here", NIIF_INFO, 20000);
    ASSERT_TRUE(Until([] { return !gCodes.empty(); }));
    ASSERT_TRUE(TimeOutBalloon());
    ASSERT_TRUE(Until([&] {
        uint32_t closed = 0;
        Calls("CloseNotification", [&](sd_bus_message* r) {
            if (sd_bus_message_read(r, "v", "u", &closed) < 0) sd_bus_message_read(r, "v", "i", &closed);
        });
        return closed == 5;
    }));
    desktop::DispatchPostedMessages();
    EXPECT_EQ(gCodes, (std::vector<int64_t>{NIN_BALLOONSHOW, NIN_BALLOONTIMEOUT}));
}

}  // namespace
