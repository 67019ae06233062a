// The real power source against dbusmock's logind and upower on a private
// bus standing in for the system bus: sleep and resume reach the windows in
// order, the delay inhibitor is held while a window exists and let go after
// SUSPEND, and UPower's property changes reach status change and battery low.
#include "platform/power/login_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/power/power.h"
#include "rbtest/desktop_peers.h"

namespace {

using namespace platform::power;
namespace desktop = platform::desktop;

std::vector<desktop::WPARAM> gGot;

desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == desktop::WM_POWERBROADCAST) gGot.push_back(w);
    return desktop::DefWindowProcA(h, m, w, l);
}

#define NEED RBTEST_NEED

class LoginManager : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Proc, 0, 0, 0, 0, 0, 0, nullptr, "LoginTest", 0};
            return desktop::RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        ResetPowerForTesting();
        gGot.clear();
        NEED(bus.Start());
        NEED(rbtest::StartMock(logind, bus, true, "logind", "org.freedesktop.login1"));
        NEED(rbtest::StartMock(upower, bus, true, "upower", "org.freedesktop.UPower"));
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
        std::string why;
        ASSERT_TRUE(logind::Start(&loop, &why)) << why;
    }
    void TearDown() override {
        logind::Stop();
        for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // Turns the loop until `done` holds.
    bool Until(const std::function<bool()>& done) {
        return rbtest::WaitFor(done, [&] {
            loop.runOnce(20);
        });
    }
    // The inhibitors logind's mock holds, as "what/who/mode".
    std::vector<std::string> Inhibitors() {
        std::vector<std::string> out;
        sd_bus_error e = SD_BUS_ERROR_NULL;
        sd_bus_message* r = nullptr;
        if (sd_bus_call_method(bus.Client(), "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "ListInhibitors", &e, &r, "") >= 0 &&
            sd_bus_message_enter_container(r, 'a', "(ssssuu)") >= 0) {
            const char *what, *who, *why, *mode;
            uint32_t uid, pid;
            while (sd_bus_message_read(r, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) > 0)
                out.push_back(std::string(what) + "/" + who + "/" + mode);
        }
        sd_bus_message_unref(r);
        sd_bus_error_free(&e);
        return out;
    }
    void PrepareForSleep(bool starting) {
        sd_bus_error e = SD_BUS_ERROR_NULL;
        ASSERT_GE(sd_bus_call_method(bus.Client(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.DBus.Mock", "EmitSignal", &e, nullptr, "sssav",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1, "b", starting ? 1 : 0),
                  0)
            << (e.message ? e.message : "");
        sd_bus_error_free(&e);
    }

    rbtest::PrivateBus bus;
    rbtest::Peer logind, upower;
    platform::loop::Loop loop;
};

const std::vector<std::string> kHeld{"sleep/rbhost/delay"};

TEST_F(LoginManager, SleepIsAnnouncedAndResumedInOrderWithTheDelayInhibitorAroundIt) {
    EXPECT_FALSE(logind::SleepDelayHeld());  // no window receives power events yet
    EXPECT_TRUE(Inhibitors().empty());
    const desktop::HWND w = desktop::CreateWindowExA(0, "LoginTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(logind::SleepDelayHeld());
    EXPECT_EQ(Inhibitors(), kHeld);

    PrepareForSleep(true);
    ASSERT_TRUE(Until([] { return !gGot.empty(); }));
    EXPECT_EQ(gGot, (std::vector<desktop::WPARAM>{PBT_APMSUSPEND}));  // announced, never queried
    EXPECT_EQ(PowerState(), State::Suspended);
    EXPECT_FALSE(logind::SleepDelayHeld());
    EXPECT_TRUE(Until([&] { return Inhibitors().empty(); })) << "the inhibitor was not let go";

    PrepareForSleep(false);
    ASSERT_TRUE(Until([] { return gGot.size() >= 3; }));
    EXPECT_EQ(gGot, (std::vector<desktop::WPARAM>{PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}));
    EXPECT_EQ(PowerState(), State::Running);
    EXPECT_TRUE(logind::SleepDelayHeld());  // taken again for the next sleep
    EXPECT_EQ(Inhibitors(), kHeld);

    desktop::DestroyWindow(w);
    EXPECT_FALSE(logind::SleepDelayHeld());
    EXPECT_TRUE(Until([&] { return Inhibitors().empty(); }));
}

TEST_F(LoginManager, UPowerChangesReachStatusChangeAndBatteryLowOnce) {
    ASSERT_NE(desktop::CreateWindowExA(0, "LoginTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
    sd_bus* c = bus.Client();
    auto set = [&](const char* path, const char* iface, const char* name, const char* type, auto value) {
        sd_bus_error e = SD_BUS_ERROR_NULL;
        const int r = sd_bus_set_property(c, "org.freedesktop.UPower", path, iface, name, &e, type, value);
        EXPECT_GE(r, 0) << name << ": " << (e.message ? e.message : "");
        sd_bus_error_free(&e);
    };
    const char* dev = "/org/freedesktop/UPower/devices/DisplayDevice";
    const char* devIface = "org.freedesktop.UPower.Device";
    struct Step {
        std::function<void()> change;
        std::vector<desktop::WPARAM> adds;
    };
    const std::vector<Step> steps{
        {[&] { set("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery", "b", 1); }, {PBT_APMPOWERSTATUSCHANGE}},
        {[&] { set(dev, devIface, "Percentage", "d", 9.0); }, {PBT_APMPOWERSTATUSCHANGE}},
        {[&] { set(dev, devIface, "WarningLevel", "u", 3u); }, {PBT_APMPOWERSTATUSCHANGE, PBT_APMBATTERYLOW}},
        {[&] { set(dev, devIface, "WarningLevel", "u", 4u); }, {PBT_APMPOWERSTATUSCHANGE}},  // still low: no second
        {[&] { set(dev, devIface, "Percentage", "d", 9.0); }, {}},  // the same value: no change
        {[&] { set("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery", "b", 0); }, {PBT_APMPOWERSTATUSCHANGE}},
    };
    std::vector<desktop::WPARAM> want;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        want.insert(want.end(), steps[i].adds.begin(), steps[i].adds.end());
        // The unchanged step is checked by the step after it.
        if (steps[i].adds.empty()) continue;
        ASSERT_TRUE(Until([&] { return gGot.size() >= want.size(); })) << "step " << i;
        EXPECT_EQ(gGot, want) << "step " << i;
    }
}

}  // namespace
