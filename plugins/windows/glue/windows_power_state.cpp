// WindowsPowerStateZPX: a hidden top-level "static" window whose procedure
// turns power broadcasts into events. A query event that answers true denies
// the request without asking the window's own procedure. The object sits in
// the window's pointer-sized user-data slot.
#include <cstdint>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "platform/desktop/desktop.h"

namespace windows {
namespace {

namespace desktop = platform::desktop;

struct PowerData {
    uint32_t window;
    uint32_t previous;
};

extern ClassDefinition gPowerClass;

EventDefinition gEvents[] = {
    {"QuerySuspend(PromptUser as boolean) as boolean", 0},
    {"QueryStandby(PromptUser as boolean) as boolean", 0},
    {"QuerySuspendFailed", 0},
    {"QueryStandbyFailed", 0},
    {"Suspend", 0},
    {"Standby", 0},
    {"ResumeCritical", 0},
    {"ResumeSuspend", 0},
    {"ResumeStandby", 0},
    {"BatteryLow", 0},
    {"PowerStatusChange", 0},
    {"OEMEvent(eventcode as integer)", 0},
    {"ResumeAutomatic", 0},
};

constexpr desktop::LRESULT kDeny = 0x424D5144;

PowerData* Data(HostObject o) { return bridge::InstanceData<PowerData>(gPowerClass, o); }

using QueryEvent = bool (*)(HostObject, bool);
using PlainEvent = void (*)(HostObject);
using CodeEvent = void (*)(HostObject, int32_t);

// The event of a broadcast's wParam, or -1.
int EventFor(desktop::WPARAM w) {
    if (w <= 11) return static_cast<int>(w);
    if (w == 18) return 12;
    return -1;
}

desktop::LRESULT PowerProcedure(desktop::HWND hwnd, desktop::UINT msg, desktop::WPARAM w, desktop::LPARAM l) {
    auto o = reinterpret_cast<HostObject>(desktop::GetWindowLongPtrA(hwnd, desktop::GWLP_USERDATA));
    if (!o) return 1;
    PowerData* d = Data(o);
    const desktop::ProcHandle previous = d ? d->previous : 0;
    bridge::REALLockObject(o);
    if (msg == desktop::WM_POWERBROADCAST) {
        const int index = EventFor(w);
        void* fn = index >= 0 ? bridge::GetEventInstance(o, &gEvents[index]) : nullptr;
        if (fn) {
            if (index <= 1) {
                if (reinterpret_cast<QueryEvent>(fn)(o, (l & 1) != 0)) {
                    bridge::REALUnlockObject(o);
                    return kDeny;
                }
            } else if (index == 11) {
                reinterpret_cast<CodeEvent>(fn)(o, static_cast<int32_t>(l));
            } else {
                reinterpret_cast<PlainEvent>(fn)(o);
            }
        }
    }
    const desktop::LRESULT result = previous ? desktop::CallWindowProcA(previous, hwnd, msg, w, l) : 0;
    bridge::REALUnlockObject(o);
    return result;
}

void Constructor(HostObject o) {
    PowerData* d = Data(o);
    if (!d) return;
    const desktop::HWND hwnd = desktop::CreateWindowExA(0, "static", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (!hwnd) return;
    d->window = hwnd;
    d->previous = static_cast<uint32_t>(desktop::GetWindowLongA(hwnd, desktop::GWL_WNDPROC));
    desktop::SetWindowLongA(hwnd, desktop::GWL_WNDPROC,
                            static_cast<int32_t>(desktop::RegisterWindowProcedure(&PowerProcedure)));
    desktop::SetWindowLongPtrA(hwnd, desktop::GWLP_USERDATA, static_cast<int64_t>(reinterpret_cast<intptr_t>(o)));
}

void Destructor(HostObject o) {
    PowerData* d = Data(o);
    if (!d || !d->window) return;
    desktop::SetWindowLongPtrA(d->window, desktop::GWLP_USERDATA, 0);
    desktop::DestroyWindow(d->window);
    d->window = 0;
}

ClassDefinition gPowerClass = bridge::MakeClassDefinition({
    .name = "WindowsPowerStateZPX",
    .dataSize = sizeof(PowerData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .events = gEvents,
    .flags = 4,
});

}  // namespace

void RegisterPowerStateClass() { bridge::RegisterPluginClass(&gPowerClass); }

}  // namespace windows
