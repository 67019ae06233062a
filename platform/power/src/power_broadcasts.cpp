// Power sequences over the desktop's broadcasts; the state only says what
// the machine would be doing (nothing is ever suspended).
#include <mutex>

#include "platform/power/power.h"

namespace platform::power {
namespace {

struct Model {
    std::mutex lock;
    State state = State::Running;
    bool modern = false;
};

Model& M() {
    static auto* m = new Model();
    return *m;
}

void SetState(State s) {
    std::lock_guard<std::mutex> g(M().lock);
    M().state = s;
}

bool Modern() {
    std::lock_guard<std::mutex> g(M().lock);
    return M().modern;
}

bool Request(desktop::WPARAM query, desktop::WPARAM failed, desktop::WPARAM done, bool prompt, State next) {
    if (!Modern()) {
        bool denied = false;
        for (const auto& a : PowerBroadcast(query, prompt ? 1 : 0))
            if (a.result == BROADCAST_QUERY_DENY) denied = true;
        if (denied) {
            PowerBroadcast(failed, 0);
            return true;
        }
    }
    PowerBroadcast(done, 0);
    SetState(next);
    return false;
}

}  // namespace

std::vector<desktop::Answer> PowerBroadcast(desktop::WPARAM wParam, desktop::LPARAM lParam) {
    return desktop::BroadcastMessage(desktop::WM_POWERBROADCAST, wParam, lParam);
}

bool RequestSuspend(bool promptUser) {
    return Request(PBT_APMQUERYSUSPEND, PBT_APMQUERYSUSPENDFAILED, PBT_APMSUSPEND, promptUser, State::Suspended);
}

bool RequestStandby(bool promptUser) {
    return Request(PBT_APMQUERYSTANDBY, PBT_APMQUERYSTANDBYFAILED, PBT_APMSTANDBY, promptUser, State::Standby);
}

void Resume() {
    const State was = PowerState();
    if (was == State::Standby) {
        PowerBroadcast(PBT_APMRESUMESTANDBY, 0);
    } else {
        PowerBroadcast(PBT_APMRESUMEAUTOMATIC, 0);
        PowerBroadcast(PBT_APMRESUMESUSPEND, 0);
    }
    SetState(State::Running);
}

void AnnounceSuspend() {
    PowerBroadcast(PBT_APMSUSPEND, 0);
    SetState(State::Suspended);
}

void ResumeCritical() {
    PowerBroadcast(PBT_APMRESUMECRITICAL, 0);
    SetState(State::Running);
}

void BatteryLow() { PowerBroadcast(PBT_APMBATTERYLOW, 0); }
void PowerStatusChange() { PowerBroadcast(PBT_APMPOWERSTATUSCHANGE, 0); }
void OEMEvent(int32_t code) { PowerBroadcast(PBT_APMOEMEVENT, code); }

void SetModernPowerSequence(bool on) {
    std::lock_guard<std::mutex> g(M().lock);
    M().modern = on;
}

State PowerState() {
    std::lock_guard<std::mutex> g(M().lock);
    return M().state;
}

void ResetPowerForTesting() {
    std::lock_guard<std::mutex> g(M().lock);
    M().state = State::Running;
    M().modern = false;
}

}  // namespace platform::power
