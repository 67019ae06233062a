// Power sequences with a denying and a granting window, the modern sequence,
// resume, and who receives broadcasts.
#include "platform/power/power.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::power;
namespace desktop = platform::desktop;

struct Got {
    desktop::HWND hwnd;
    desktop::WPARAM w;
    desktop::LPARAM l;
};
std::vector<Got> gGot;
desktop::HWND gDenier = 0;

desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == desktop::WM_POWERBROADCAST) {
        gGot.push_back({h, w, l});
        if (h == gDenier && (w == PBT_APMQUERYSUSPEND || w == PBT_APMQUERYSTANDBY)) return BROADCAST_QUERY_DENY;
    }
    return desktop::DefWindowProcA(h, m, w, l);
}

class Power : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPowerForTesting();
        static const bool registered = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Proc, 0, 0, 0, 0, 0, 0, nullptr, "PowerTest", 0};
            return desktop::RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        granter = desktop::CreateWindowExA(0, "PowerTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        denier = desktop::CreateWindowExA(0, "PowerTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        messageOnly = desktop::CreateWindowExA(0, "PowerTest", "", 0, 0, 0, 0, 0, desktop::HWND_MESSAGE, 0, 0, nullptr);
        gGot.clear();
        gDenier = 0;
    }
    void TearDown() override {
        for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
    }
    std::vector<desktop::WPARAM> Sequence(desktop::HWND h) {
        std::vector<desktop::WPARAM> out;
        for (const Got& g : gGot)
            if (g.hwnd == h) out.push_back(g.w);
        return out;
    }
    desktop::HWND granter = 0, denier = 0, messageOnly = 0;
};

TEST_F(Power, AGrantedSuspendIsQueriedThenAnnounced) {
    EXPECT_FALSE(RequestSuspend(true));
    EXPECT_EQ(Sequence(granter), (std::vector<desktop::WPARAM>{PBT_APMQUERYSUSPEND, PBT_APMSUSPEND}));
    EXPECT_EQ(gGot[0].l, 1);  // a user may be asked
    EXPECT_TRUE(Sequence(messageOnly).empty());
    EXPECT_EQ(PowerState(), State::Suspended);
    gGot.clear();
    Resume();
    EXPECT_EQ(Sequence(denier), (std::vector<desktop::WPARAM>{PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}));
    EXPECT_EQ(PowerState(), State::Running);
}

TEST_F(Power, OneDenialFailsTheQueryForEveryone) {
    gDenier = denier;
    struct Case {
        bool suspend;
        desktop::WPARAM query, failed;
    };
    for (const Case& c : {Case{true, PBT_APMQUERYSUSPEND, PBT_APMQUERYSUSPENDFAILED},
                          Case{false, PBT_APMQUERYSTANDBY, PBT_APMQUERYSTANDBYFAILED}}) {
        gGot.clear();
        EXPECT_TRUE(c.suspend ? RequestSuspend(false) : RequestStandby(false));
        const std::vector<desktop::WPARAM> want{c.query, c.failed};
        EXPECT_EQ(Sequence(granter), want);
        EXPECT_EQ(Sequence(denier), want);
        EXPECT_EQ(gGot[0].l, 0);
        EXPECT_EQ(PowerState(), State::Running);
    }
    // The modern sequence asks nobody.
    SetModernPowerSequence(true);
    gGot.clear();
    EXPECT_FALSE(RequestStandby(true));
    EXPECT_EQ(Sequence(denier), (std::vector<desktop::WPARAM>{PBT_APMSTANDBY}));
    gGot.clear();
    Resume();
    EXPECT_EQ(Sequence(denier), (std::vector<desktop::WPARAM>{PBT_APMRESUMESTANDBY}));
}

TEST_F(Power, OtherBroadcastsCarryTheirValues) {
    BatteryLow();
    PowerStatusChange();
    OEMEvent(0x1234);
    ResumeCritical();
    EXPECT_EQ(Sequence(granter), (std::vector<desktop::WPARAM>{PBT_APMBATTERYLOW, PBT_APMPOWERSTATUSCHANGE,
                                                              PBT_APMOEMEVENT, PBT_APMRESUMECRITICAL}));
    EXPECT_EQ(gGot[4].l, 0x1234);  // granter's then denier's, per broadcast
    const auto answers = PowerBroadcast(PBT_POWERSETTINGCHANGE, 0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, 1);  // DefWindowProc grants
}

}  // namespace
