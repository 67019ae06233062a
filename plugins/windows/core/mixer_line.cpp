// Line access: a line by component type, one control of it by type, its
// value as one channel.
#include "core/mixer_line.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/line_control.h"

namespace windows {
namespace {

namespace a = platform::audio;

// The control's value as one channel, read or written; the result (the
// failed step's when the control was not found) becomes `lastError`.
bool Transfer(int32_t device, uint32_t componentType, uint32_t controlType, a::DWORD& value, bool write,
              int32_t& lastError) {
    a::LineControl control(static_cast<a::UINT>(device), componentType, controlType);
    lastError = static_cast<int32_t>(write ? control.Write(&value, 1) : control.Read(&value, 1));
    return lastError == 0;
}

}  // namespace

double LineVolume(int32_t device, uint32_t type, int32_t& lastError) {
    a::DWORD got = 0;
    const bool ok = Transfer(device, type, a::MIXERCONTROL_CONTROLTYPE_VOLUME, got, false, lastError);
    return ok ? got / 65535.0 : 0.0;
}

void SetLineVolume(int32_t device, uint32_t type, double volume, int32_t& lastError) {
    // Volumes are clamped to 0..1 before they reach the mixer (NaN reads as 0).
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    a::DWORD v = static_cast<a::DWORD>(clamped * 65535.0);
    Transfer(device, type, a::MIXERCONTROL_CONTROLTYPE_VOLUME, v, true, lastError);
}

bool LineMute(int32_t device, uint32_t type, int32_t& lastError) {
    a::DWORD got = 0;
    const bool ok = Transfer(device, type, a::MIXERCONTROL_CONTROLTYPE_MUTE, got, false, lastError);
    return ok && got == 1;
}

void SetLineMute(int32_t device, uint32_t type, bool mute, int32_t& lastError) {
    a::DWORD v = mute ? 1 : 0;
    Transfer(device, type, a::MIXERCONTROL_CONTROLTYPE_MUTE, v, true, lastError);
}

}  // namespace windows
