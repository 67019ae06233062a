// The mixer API on the software device: devices, lines by every lookup,
// controls, values per channel and as one, and Windows' result codes; a
// line's control found in one step.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/line_control.h"
#include "platform/audio/mixer.h"

namespace {

namespace a = platform::audio;

a::MIXERLINEA LineRecord() {
    a::MIXERLINEA l{};
    l.cbStruct = sizeof l;
    return l;
}

a::DWORD ControlOf(a::HMIXEROBJ m, a::DWORD lineId, a::DWORD type) {
    a::MIXERCONTROLA c{};
    a::MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = lineId;
    lc.dwControlType = type;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof c;
    lc.pamxctrl = &c;
    EXPECT_EQ(a::mixerGetLineControlsA(m, &lc, a::MIXER_GETLINECONTROLSF_ONEBYTYPE), a::MMSYSERR_NOERROR);
    return c.dwControlID;
}

a::MMRESULT Details(a::HMIXEROBJ m, a::DWORD control, a::DWORD channels, a::DWORD* values, bool set) {
    a::MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = control;
    d.cChannels = channels;
    d.cbDetails = sizeof(a::DWORD);
    d.paDetails = values;
    return set ? a::mixerSetControlDetails(m, &d, 0) : a::mixerGetControlDetailsA(m, &d, 0);
}

TEST(Mixer, TheSoftwareDevice) {
    ASSERT_EQ(a::mixerGetNumDevs(), 1u);
    a::MIXERCAPSA caps{};
    ASSERT_EQ(a::mixerGetDevCapsA(0, &caps, sizeof caps), a::MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Software Mixer");
    EXPECT_EQ(caps.cDestinations, 2u);
    EXPECT_EQ(a::mixerGetDevCapsA(1, &caps, sizeof caps), a::MMSYSERR_BADDEVICEID);
    EXPECT_EQ(a::mixerGetDevCapsA(0, &caps, 20), a::MMSYSERR_INVALPARAM);
    a::HMIXER h = 0;
    EXPECT_EQ(a::mixerOpen(&h, 3, 0, 0, 0), a::MMSYSERR_BADDEVICEID);
    EXPECT_EQ(h, 0u);
}

TEST(Mixer, LinesAreFoundByEveryLookup) {
    a::HMIXER h = 0;
    ASSERT_EQ(a::mixerOpen(&h, 0, 0, 0, 0), a::MMSYSERR_NOERROR);
    EXPECT_GT(h, 0x10000u);
    struct Case {
        a::DWORD type;
        const char* name;
        a::DWORD channels;
    } cases[] = {{4, "Speakers", 2}, {0x1008, "Wave Out", 2}, {7, "Recording", 2}, {0x1003, "Microphone", 1},
                 {0x1002, "Line In", 2}};
    for (const auto& c : cases) {
        auto l = LineRecord();
        l.dwComponentType = c.type;
        // An open handle serves under either object type, as the libraries pass it.
        for (a::DWORD flags : {a::MIXER_GETLINEINFOF_COMPONENTTYPE, a::MIXER_GETLINEINFOF_COMPONENTTYPE | a::MIXER_OBJECTF_HMIXER}) {
            ASSERT_EQ(a::mixerGetLineInfoA(h, &l, flags), a::MMSYSERR_NOERROR) << c.name;
            EXPECT_STREQ(l.szName, c.name);
            EXPECT_EQ(l.cChannels, c.channels);
            EXPECT_EQ(l.cControls, 2u);
        }
        auto byId = LineRecord();
        byId.dwLineID = l.dwLineID;
        ASSERT_EQ(a::mixerGetLineInfoA(h, &byId, a::MIXER_GETLINEINFOF_LINEID), a::MMSYSERR_NOERROR);
        EXPECT_STREQ(byId.szName, c.name);
    }
    auto l = LineRecord();
    l.dwComponentType = 5;  // no headphones
    EXPECT_EQ(a::mixerGetLineInfoA(h, &l, a::MIXER_GETLINEINFOF_COMPONENTTYPE), a::MIXERR_INVALLINE);
    l = LineRecord();
    l.dwDestination = 0;
    l.dwSource = 2;
    ASSERT_EQ(a::mixerGetLineInfoA(h, &l, a::MIXER_GETLINEINFOF_SOURCE), a::MMSYSERR_NOERROR);
    EXPECT_STREQ(l.szName, "CD Audio");
    l.cbStruct = 168;  // the 32-bit size is too small for this ABI's record
    EXPECT_EQ(a::mixerGetLineInfoA(h, &l, 0), a::MMSYSERR_INVALPARAM);
    EXPECT_EQ(a::mixerClose(h), a::MMSYSERR_NOERROR);
    EXPECT_EQ(a::mixerClose(h), a::MMSYSERR_INVALHANDLE);
    EXPECT_EQ(a::OpenMixerCount(), 0u);
}

TEST(Mixer, VolumesPerChannelAndAsOne) {
    a::HMIXER h = 0;
    ASSERT_EQ(a::mixerOpen(&h, 0, 0, 0, 0), a::MMSYSERR_NOERROR);
    auto l = LineRecord();
    l.dwComponentType = 0x1005;
    ASSERT_EQ(a::mixerGetLineInfoA(h, &l, a::MIXER_GETLINEINFOF_COMPONENTTYPE), a::MMSYSERR_NOERROR);
    const a::DWORD volume = ControlOf(h, l.dwLineID, a::MIXERCONTROL_CONTROLTYPE_VOLUME);
    const a::DWORD mute = ControlOf(h, l.dwLineID, a::MIXERCONTROL_CONTROLTYPE_MUTE);
    a::DWORD one = 0;
    ASSERT_EQ(Details(h, volume, 1, &one, false), a::MMSYSERR_NOERROR);
    EXPECT_EQ(one, 65535u);
    a::DWORD two[2] = {1000, 32767};
    ASSERT_EQ(Details(h, volume, 2, two, true), a::MMSYSERR_NOERROR);
    ASSERT_EQ(Details(h, volume, 1, &one, false), a::MMSYSERR_NOERROR);
    EXPECT_EQ(one, 32767u);  // one channel reads the largest
    one = 70000;  // beyond the fader
    ASSERT_EQ(Details(h, volume, 1, &one, true), a::MMSYSERR_NOERROR);
    ASSERT_EQ(Details(h, volume, 2, two, false), a::MMSYSERR_NOERROR);
    EXPECT_EQ(two[0], 65535u);
    EXPECT_EQ(two[1], 65535u);
    one = 1;
    ASSERT_EQ(Details(h, mute, 1, &one, true), a::MMSYSERR_NOERROR);
    one = 0;
    ASSERT_EQ(Details(h, mute, 1, &one, false), a::MMSYSERR_NOERROR);
    EXPECT_EQ(one, 1u);
    a::DWORD three[3];
    EXPECT_EQ(Details(h, volume, 3, three, false), a::MMSYSERR_INVALPARAM);
    EXPECT_EQ(Details(h, 9999, 1, &one, false), a::MIXERR_INVALCONTROL);
    EXPECT_EQ(Details(0x7FFFFFF0, volume, 1, &one, false), a::MMSYSERR_INVALHANDLE);
    a::mixerClose(h);
}

TEST(Mixer, LineControlFindsOneControlAndClosesItsMixer) {
    struct Case {
        a::UINT device;
        a::DWORD componentType, controlType;
        a::MMRESULT status;
    } cases[] = {
        {0, a::MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, a::MIXERCONTROL_CONTROLTYPE_VOLUME, a::MMSYSERR_NOERROR},
        {0, 0x1FFF, a::MIXERCONTROL_CONTROLTYPE_VOLUME, a::MIXERR_INVALLINE},
        {0, a::MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 0x12345678, a::MIXERR_INVALCONTROL},
        {5, a::MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, a::MIXERCONTROL_CONTROLTYPE_VOLUME, a::MMSYSERR_BADDEVICEID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        {
            a::LineControl control(c.device, c.componentType, c.controlType);
            EXPECT_EQ(control.status(), c.status);
            a::DWORD two[2] = {7, 7};
            EXPECT_EQ(control.Read(two, 2), c.status);
            if (c.status != a::MMSYSERR_NOERROR) {
                EXPECT_EQ(control.Write(two, 1), c.status);
                continue;
            }
            a::DWORD set[2] = {1000, 2000};
            ASSERT_EQ(control.Write(set, 2), a::MMSYSERR_NOERROR);
            ASSERT_EQ(control.Read(two, 2), a::MMSYSERR_NOERROR);
            EXPECT_EQ(two[0], 1000u);
            EXPECT_EQ(two[1], 2000u);
            a::DWORD one = 65535;
            ASSERT_EQ(control.Write(&one, 1), a::MMSYSERR_NOERROR);
            EXPECT_EQ(a::OpenMixerCount(), 1u);
        }
        EXPECT_EQ(a::OpenMixerCount(), 0u);
    }
}

}  // namespace
