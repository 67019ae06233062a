// The default software device and the model's lookups.
#include "mixer_model.h"

namespace platform::audio::detail {
namespace {

constexpr DWORD kFullVolume = 65535;

// Line identifiers as Windows numbers them: a destination is 0xFFFF0000 +
// its index, a source (source << 16) + destination.
Line MakeLine(DWORD& nextControl, DWORD destination, int source, DWORD type, DWORD channels, const char* shortName,
              const char* name) {
    Line l;
    l.destination = destination;
    l.isSource = source >= 0;
    l.source = source >= 0 ? static_cast<DWORD>(source) : 0;
    l.lineId = source >= 0 ? (static_cast<DWORD>(source) << 16 | destination) : (0xFFFF0000u | destination);
    l.componentType = type;
    l.channels = channels;
    l.shortName = shortName;
    l.name = name;
    l.controls.push_back(Control{nextControl++, MIXERCONTROL_CONTROLTYPE_VOLUME, std::vector<DWORD>(channels, kFullVolume)});
    l.controls.push_back(Control{nextControl++, MIXERCONTROL_CONTROLTYPE_MUTE, std::vector<DWORD>(1, 0)});
    return l;
}

Device SoftwareMixer() {
    Device d;
    d.name = "Software Mixer";
    DWORD next = 1;
    d.destinations.push_back(MakeLine(next, 0, -1, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Speakers", "Speakers"));
    d.sources.push_back({
        MakeLine(next, 0, 0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "Wave Out", "Wave Out"),
        MakeLine(next, 0, 1, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 2, "SW Synth", "SW Synth"),
        MakeLine(next, 0, 2, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 2, "CD Audio", "CD Audio"),
        MakeLine(next, 0, 3, MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, "Line In", "Line In"),
    });
    d.destinations.push_back(MakeLine(next, 1, -1, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, "Recording", "Recording"));
    d.sources.push_back({
        MakeLine(next, 1, 0, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 1, "Microphone", "Microphone"),
        MakeLine(next, 1, 1, MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, "Line In", "Line In"),
    });
    return d;
}

template <typename F>
Line* FindLine(Device& d, F match) {
    for (size_t i = 0; i < d.destinations.size(); ++i) {
        if (match(d.destinations[i])) return &d.destinations[i];
        for (auto& s : d.sources[i])
            if (match(s)) return &s;
    }
    return nullptr;
}

}  // namespace

Model& TheModel() {
    static Model* m = [] {
        auto* model = new Model;
        model->devices.push_back(SoftwareMixer());
        return model;
    }();
    return *m;
}

Line* LineById(Device& d, DWORD id) {
    return FindLine(d, [id](const Line& l) { return l.lineId == id; });
}

Line* LineByComponentType(Device& d, DWORD type) {
    return FindLine(d, [type](const Line& l) { return l.componentType == type; });
}

Control* ControlById(Device& d, DWORD id, Line** owner) {
    Control* found = nullptr;
    FindLine(d, [&](Line& l) {
        for (auto& c : l.controls) {
            if (c.id == id) {
                found = &c;
                if (owner) *owner = &l;
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace platform::audio::detail
