// Line access: open, line by component type, one control by type, one
// detail value, close.
#include "core/MixerLine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/mixer.h"

namespace windows {
namespace {

namespace a = platform::audio;

// Runs `use` on the control's one-channel details; false when a step failed.
template <typename F>
bool WithControl(int32_t device, uint32_t componentType, uint32_t controlType, int32_t& lastError, F use) {
    a::HMIXER mixer = 0;
    lastError = static_cast<int32_t>(a::mixerOpen(&mixer, static_cast<a::UINT>(device), 0, 0, 0));
    if (lastError != 0) return false;
    bool ok = false;
    a::MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = componentType;
    lastError = static_cast<int32_t>(a::mixerGetLineInfoA(mixer, &line, a::MIXER_GETLINEINFOF_COMPONENTTYPE));
    if (lastError == 0) {
        a::MIXERCONTROLA control{};
        a::MIXERLINECONTROLSA controls{};
        controls.cbStruct = sizeof controls;
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = controlType;
        controls.cControls = 1;
        controls.cbmxctrl = sizeof control;
        controls.pamxctrl = &control;
        lastError = static_cast<int32_t>(a::mixerGetLineControlsA(mixer, &controls, a::MIXER_GETLINECONTROLSF_ONEBYTYPE));
        if (lastError == 0) {
            a::DWORD value = 0;
            a::MIXERCONTROLDETAILS details{};
            details.cbStruct = sizeof details;
            details.dwControlID = control.dwControlID;
            details.cChannels = 1;
            details.cbDetails = sizeof value;
            details.paDetails = &value;
            lastError = static_cast<int32_t>(use(mixer, details, value));
            ok = lastError == 0;
        }
    }
    a::mixerClose(mixer);
    return ok;
}

}  // namespace

double LineVolume(int32_t device, uint32_t type, int32_t& lastError) {
    a::DWORD got = 0;
    const bool ok = WithControl(device, type, a::MIXERCONTROL_CONTROLTYPE_VOLUME, lastError,
                                [&](a::HMIXER m, a::MIXERCONTROLDETAILS& d, a::DWORD& v) {
                                    const auto r = a::mixerGetControlDetailsA(m, &d, a::MIXER_GETCONTROLDETAILSF_VALUE);
                                    got = v;
                                    return r;
                                });
    return ok ? got / 65535.0 : 0.0;
}

void SetLineVolume(int32_t device, uint32_t type, double volume, int32_t& lastError) {
    // Volumes are clamped to 0..1 before they reach the mixer (NaN reads as 0).
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    WithControl(device, type, a::MIXERCONTROL_CONTROLTYPE_VOLUME, lastError,
                [&](a::HMIXER m, a::MIXERCONTROLDETAILS& d, a::DWORD& v) {
                    v = static_cast<a::DWORD>(clamped * 65535.0);
                    return a::mixerSetControlDetails(m, &d, a::MIXER_SETCONTROLDETAILSF_VALUE);
                });
}

bool LineMute(int32_t device, uint32_t type, int32_t& lastError) {
    a::DWORD got = 0;
    const bool ok = WithControl(device, type, a::MIXERCONTROL_CONTROLTYPE_MUTE, lastError,
                                [&](a::HMIXER m, a::MIXERCONTROLDETAILS& d, a::DWORD& v) {
                                    const auto r = a::mixerGetControlDetailsA(m, &d, a::MIXER_GETCONTROLDETAILSF_VALUE);
                                    got = v;
                                    return r;
                                });
    return ok && got == 1;
}

void SetLineMute(int32_t device, uint32_t type, bool mute, int32_t& lastError) {
    WithControl(device, type, a::MIXERCONTROL_CONTROLTYPE_MUTE, lastError,
                [&](a::HMIXER m, a::MIXERCONTROLDETAILS& d, a::DWORD& v) {
                    v = mute ? 1 : 0;
                    return a::mixerSetControlDetails(m, &d, a::MIXER_SETCONTROLDETAILSF_VALUE);
                });
}

}  // namespace windows
