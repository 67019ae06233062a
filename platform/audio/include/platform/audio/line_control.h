// One control of a mixer line, found the way the speaker and line settings
// want it: the device opened, its line of a component type, that line's
// control of a type. The mixer closes with the object.
#pragma once
#include "platform/audio/mixer.h"

namespace platform::audio {

class LineControl {
public:
    LineControl(UINT device, DWORD componentType, DWORD controlType);
    ~LineControl();
    LineControl(const LineControl&) = delete;
    LineControl& operator=(const LineControl&) = delete;

    // MMSYSERR_NOERROR once the control is found, else the failed step's result.
    MMRESULT status() const { return status_; }

    // The control's details for `channels` values (1 stands for all); the
    // result of the call, or status() when the control was not found.
    MMRESULT Read(DWORD* values, DWORD channels);
    MMRESULT Write(DWORD* values, DWORD channels);

private:
    MMRESULT Transfer(DWORD* values, DWORD channels, bool write);

    HMIXER mixer_ = 0;
    bool open_ = false;
    MMRESULT status_ = MMSYSERR_ERROR;
    DWORD controlId_ = 0;
};

}  // namespace platform::audio
