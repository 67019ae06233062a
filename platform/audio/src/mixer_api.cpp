// mixerGetNumDevs … mixerSetControlDetails on the model: records checked
// against their sizes, lines and controls found as Windows finds them.
#include <algorithm>
#include <cstring>
#include <memory>

#include "mixer_model.h"
#include "platform/handles/handles.h"

namespace platform::audio {
namespace {

namespace h = platform::handles;
using detail::Control;
using detail::Device;
using detail::Line;

struct OpenMixer {
    UINT device;
};

constexpr DWORD kObjectTypeBits = 0xF0000000;

void CopyName(char* out, size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// The device a mixer object names: an open handle (whichever object type
// the flags claim, as Windows accepts) or a device number.
Device* DeviceOf(HMIXEROBJ object, MMRESULT& error) {
    auto& devices = detail::TheModel().devices;
    if (auto open = h::Find<OpenMixer>(object, h::Kind::Mixer)) return &devices[open->device];
    if (object < devices.size()) return &devices[object];
    error = object > 0xFFFF ? MMSYSERR_INVALHANDLE : MMSYSERR_BADDEVICEID;
    return nullptr;
}

void FillLine(const Device& d, const Line& l, MIXERLINEA* out) {
    const DWORD size = out->cbStruct;
    std::memset(out, 0, sizeof *out);
    out->cbStruct = size;
    out->dwDestination = l.destination;
    out->dwSource = l.source;
    out->dwLineID = l.lineId;
    out->fdwLine = 1 | (l.isSource ? 0x80000000u : 0);  // active; a source line
    out->dwComponentType = l.componentType;
    out->cChannels = l.channels;
    out->cConnections = l.isSource ? 0 : static_cast<DWORD>(d.sources[l.destination].size());
    out->cControls = static_cast<DWORD>(l.controls.size());
    CopyName(out->szShortName, sizeof out->szShortName, l.shortName);
    CopyName(out->szName, sizeof out->szName, l.name);
    CopyName(out->Target.szPname, sizeof out->Target.szPname, d.name);
}

void FillControl(const Control& c, MIXERCONTROLA* out) {
    std::memset(out, 0, sizeof *out);
    out->cbStruct = sizeof *out;
    out->dwControlID = c.id;
    out->dwControlType = c.type;
    const bool volume = c.type == MIXERCONTROL_CONTROLTYPE_VOLUME;
    out->fdwControl = c.values.size() == 1 ? MIXERCONTROL_CONTROLF_UNIFORM : 0;
    CopyName(out->szShortName, sizeof out->szShortName, volume ? "Volume" : "Mute");
    CopyName(out->szName, sizeof out->szName, volume ? "Volume" : "Mute");
    out->Bounds.dwMinimum = 0;
    out->Bounds.dwMaximum = volume ? 65535 : 1;
    out->Metrics.cSteps = volume ? 65536 : 0;
}

// The control and the channel count a details record may name.
MMRESULT DetailsControl(HMIXEROBJ object, const MIXERCONTROLDETAILS* d, DWORD flags, Control** control) {
    if (!d || d->cbStruct < sizeof *d || !d->paDetails || d->cbDetails != sizeof(DWORD) || d->cMultipleItems != 0)
        return MMSYSERR_INVALPARAM;
    if ((flags & ~kObjectTypeBits) != 0) return MMSYSERR_INVALFLAG;
    MMRESULT error = 0;
    Device* dev = DeviceOf(object, error);
    if (!dev) return error;
    *control = detail::ControlById(*dev, d->dwControlID, nullptr);
    if (!*control) return MIXERR_INVALCONTROL;
    // One channel stands for all of them, as for a uniform control.
    if (d->cChannels != 1 && d->cChannels != (*control)->values.size()) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

UINT mixerGetNumDevs() {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    return static_cast<UINT>(m.devices.size());
}

MMRESULT mixerGetDevCapsA(uintptr_t id, MIXERCAPSA* caps, UINT size) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    if (!caps || size < sizeof *caps) return MMSYSERR_INVALPARAM;
    MMRESULT error = 0;
    Device* d = DeviceOf(static_cast<HMIXEROBJ>(id), error);
    if (!d || id > 0xFFFFFFFFu) return d ? MMSYSERR_BADDEVICEID : error;
    std::memset(caps, 0, sizeof *caps);
    caps->vDriverVersion = 0x0100;
    CopyName(caps->szPname, sizeof caps->szPname, d->name);
    caps->cDestinations = static_cast<DWORD>(d->destinations.size());
    return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(HMIXER* mixer, UINT id, uintptr_t callback, uintptr_t, DWORD flags) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    if (!mixer) return MMSYSERR_INVALPARAM;
    *mixer = 0;
    if (callback != 0 || (flags & ~kObjectTypeBits) != 0) return MMSYSERR_INVALFLAG;
    if (id >= m.devices.size()) return MMSYSERR_BADDEVICEID;
    const HMIXER handle = h::Issue(h::Kind::Mixer, std::make_shared<OpenMixer>(OpenMixer{id}));
    if (handle == h::kNoHandle) return MMSYSERR_NOMEM;
    *mixer = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
    return h::Close<OpenMixer>(mixer, h::Kind::Mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ object, MIXERLINEA* line, DWORD flags) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    if (!line || line->cbStruct < sizeof *line) return MMSYSERR_INVALPARAM;
    MMRESULT error = 0;
    Device* d = DeviceOf(object, error);
    if (!d) return error;
    const Line* found = nullptr;
    switch (flags & ~kObjectTypeBits) {
        case MIXER_GETLINEINFOF_DESTINATION:
            if (line->dwDestination < d->destinations.size()) found = &d->destinations[line->dwDestination];
            break;
        case MIXER_GETLINEINFOF_SOURCE:
            if (line->dwDestination < d->destinations.size() && line->dwSource < d->sources[line->dwDestination].size())
                found = &d->sources[line->dwDestination][line->dwSource];
            break;
        case MIXER_GETLINEINFOF_LINEID: found = detail::LineById(*d, line->dwLineID); break;
        case MIXER_GETLINEINFOF_COMPONENTTYPE: found = detail::LineByComponentType(*d, line->dwComponentType); break;
        default: return MMSYSERR_INVALFLAG;
    }
    if (!found) return MIXERR_INVALLINE;
    FillLine(*d, *found, line);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ object, MIXERLINECONTROLSA* lc, DWORD flags) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    if (!lc || lc->cbStruct < sizeof *lc || !lc->pamxctrl || lc->cbmxctrl < sizeof(MIXERCONTROLA) || lc->cControls == 0)
        return MMSYSERR_INVALPARAM;
    MMRESULT error = 0;
    Device* d = DeviceOf(object, error);
    if (!d) return error;
    const DWORD how = flags & ~kObjectTypeBits;
    if (how == MIXER_GETLINECONTROLSF_ONEBYID) {
        Line* owner = nullptr;
        Control* c = detail::ControlById(*d, lc->dwControlID, &owner);
        if (!c) return MIXERR_INVALCONTROL;
        lc->dwLineID = owner->lineId;
        FillControl(*c, lc->pamxctrl);
        return MMSYSERR_NOERROR;
    }
    Line* line = detail::LineById(*d, lc->dwLineID);
    if (!line) return MIXERR_INVALLINE;
    if (how == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        for (const auto& c : line->controls) {
            if (c.type == lc->dwControlType) {
                FillControl(c, lc->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        }
        return MIXERR_INVALCONTROL;
    }
    if (how != MIXER_GETLINECONTROLSF_ALL) return MMSYSERR_INVALFLAG;
    if (lc->cControls != line->controls.size()) return MMSYSERR_INVALPARAM;
    auto* out = reinterpret_cast<unsigned char*>(lc->pamxctrl);
    for (const auto& c : line->controls) {
        FillControl(c, reinterpret_cast<MIXERCONTROLA*>(out));
        out += lc->cbmxctrl;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, MIXERCONTROLDETAILS* d, DWORD flags) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    Control* c = nullptr;
    if (const MMRESULT r = DetailsControl(object, d, flags, &c); r != MMSYSERR_NOERROR) return r;
    auto* out = static_cast<DWORD*>(d->paDetails);
    if (d->cChannels == 1) *out = *std::max_element(c->values.begin(), c->values.end());
    else std::copy(c->values.begin(), c->values.end(), out);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, MIXERCONTROLDETAILS* d, DWORD flags) {
    auto& m = detail::TheModel();
    std::lock_guard<std::mutex> l(m.lock);
    Control* c = nullptr;
    if (const MMRESULT r = DetailsControl(object, d, flags, &c); r != MMSYSERR_NOERROR) return r;
    const auto* in = static_cast<const DWORD*>(d->paDetails);
    const DWORD top = c->type == MIXERCONTROL_CONTROLTYPE_VOLUME ? 65535 : 1;
    for (size_t i = 0; i < c->values.size(); ++i) c->values[i] = std::min(in[d->cChannels == 1 ? 0 : i], top);
    return MMSYSERR_NOERROR;
}

size_t OpenMixerCount() { return h::OpenCount(h::Kind::Mixer); }

}  // namespace platform::audio
