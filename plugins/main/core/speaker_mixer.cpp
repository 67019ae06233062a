// The speaker line through the mixer API: open device 0, find the speaker
// destination and one control of it by type, read or write its details,
// close on every path.
#include "core/speaker_mixer.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/audio/mixer.h"

namespace maincore {
namespace {

namespace au = platform::audio;

// An open mixer and one control of its speaker line.
class SpeakerControl {
public:
    explicit SpeakerControl(au::DWORD type) {
        if (au::mixerOpen(&mixer_, 0, 0, 0, 0) != au::MMSYSERR_NOERROR) return;
        open_ = true;
        au::MIXERLINEA line{};
        line.cbStruct = sizeof line;
        line.dwComponentType = au::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        if (au::mixerGetLineInfoA(mixer_, &line, au::MIXER_OBJECTF_HMIXER | au::MIXER_GETLINEINFOF_COMPONENTTYPE) !=
            au::MMSYSERR_NOERROR)
            return;
        au::MIXERCONTROLA control{};
        au::MIXERLINECONTROLSA controls{};
        controls.cbStruct = sizeof controls;
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = type;
        controls.cControls = 1;
        controls.cbmxctrl = sizeof control;
        controls.pamxctrl = &control;
        if (au::mixerGetLineControlsA(mixer_, &controls, au::MIXER_OBJECTF_HMIXER | au::MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
            au::MMSYSERR_NOERROR)
            return;
        controlId_ = control.dwControlID;
    }
    ~SpeakerControl() {
        if (open_) au::mixerClose(mixer_);
    }
    SpeakerControl(const SpeakerControl&) = delete;
    SpeakerControl& operator=(const SpeakerControl&) = delete;

    template <size_t N>
    std::optional<std::array<au::DWORD, N>> read() {
        std::array<au::DWORD, N> values{};
        if (!controlId_ || !transfer(values.data(), N, false)) return std::nullopt;
        return values;
    }
    template <size_t N>
    void write(std::array<au::DWORD, N> values) {
        if (controlId_) transfer(values.data(), N, true);
    }

private:
    bool transfer(au::DWORD* values, au::DWORD channels, bool write) {
        au::MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof details;
        details.dwControlID = *controlId_;
        details.cChannels = channels;
        details.cbDetails = sizeof(au::DWORD);
        details.paDetails = values;
        const au::DWORD flags = au::MIXER_OBJECTF_HMIXER;
        const au::MMRESULT r = write ? au::mixerSetControlDetails(mixer_, &details, flags | au::MIXER_SETCONTROLDETAILSF_VALUE)
                                     : au::mixerGetControlDetailsA(mixer_, &details, flags | au::MIXER_GETCONTROLDETAILSF_VALUE);
        return r == au::MMSYSERR_NOERROR;
    }

    au::HMIXER mixer_ = 0;
    bool open_ = false;
    std::optional<au::DWORD> controlId_;
};

constexpr double kFullScale = 65535.0;

// trunc(level × 65535) kept to 32 bits; a level no integer holds gives 0.
au::DWORD LevelValue(double level) {
    const double v = std::trunc(level * kFullScale);
    if (!(std::fabs(v) < 9.2e18)) return 0;
    return static_cast<au::DWORD>(static_cast<int64_t>(v));
}

}  // namespace

double SpeakerVolume(Channel channel) {
    SpeakerControl c(au::MIXERCONTROL_CONTROLTYPE_VOLUME);
    if (channel == Channel::Master) {
        const auto v = c.read<1>();
        return v ? (*v)[0] / kFullScale : 0.0;
    }
    const auto v = c.read<2>();
    return v ? (*v)[channel == Channel::Left ? 0 : 1] / kFullScale : 0.0;
}

void SetSpeakerVolume(Channel channel, double level) {
    SpeakerControl c(au::MIXERCONTROL_CONTROLTYPE_VOLUME);
    if (channel == Channel::Master) return c.write<1>({LevelValue(level)});
    auto v = c.read<2>();
    if (!v) return;
    (*v)[channel == Channel::Left ? 0 : 1] = LevelValue(level);
    c.write<2>(*v);
}

bool SpeakerMute() {
    SpeakerControl c(au::MIXERCONTROL_CONTROLTYPE_MUTE);
    const auto v = c.read<1>();
    return v && (*v)[0] == 1;
}

void SetSpeakerMute(bool mute) {
    SpeakerControl c(au::MIXERCONTROL_CONTROLTYPE_MUTE);
    c.write<1>({mute ? 1u : 0u});
}

}  // namespace maincore
