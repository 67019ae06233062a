#include "platform/audio/line_control.h"

namespace platform::audio {

LineControl::LineControl(UINT device, DWORD componentType, DWORD controlType) {
    status_ = mixerOpen(&mixer_, device, 0, 0, 0);
    if (status_ != MMSYSERR_NOERROR) return;
    open_ = true;
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = componentType;
    status_ = mixerGetLineInfoA(mixer_, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);
    if (status_ != MMSYSERR_NOERROR) return;
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = controlType;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    status_ = mixerGetLineControlsA(mixer_, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    if (status_ == MMSYSERR_NOERROR) controlId_ = control.dwControlID;
}

LineControl::~LineControl() {
    if (open_) mixerClose(mixer_);
}

MMRESULT LineControl::Read(DWORD* values, DWORD channels) { return Transfer(values, channels, false); }

MMRESULT LineControl::Write(DWORD* values, DWORD channels) { return Transfer(values, channels, true); }

MMRESULT LineControl::Transfer(DWORD* values, DWORD channels, bool write) {
    if (status_ != MMSYSERR_NOERROR) return status_;
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = controlId_;
    details.cChannels = channels;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = values;
    const DWORD flags = MIXER_OBJECTF_HMIXER;
    return write ? mixerSetControlDetails(mixer_, &details, flags | MIXER_SETCONTROLDETAILSF_VALUE)
                 : mixerGetControlDetailsA(mixer_, &details, flags | MIXER_GETCONTROLDETAILSF_VALUE);
}

}  // namespace platform::audio
