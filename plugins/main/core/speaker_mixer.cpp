// The speaker line through the mixer API: device 0's speaker destination
// and one control of it by type.
#include "core/speaker_mixer.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/audio/line_control.h"

namespace maincore {
namespace {

namespace au = platform::audio;

// One control of device 0's speaker line, read or written as N channels.
class SpeakerControl {
public:
    explicit SpeakerControl(au::DWORD type) : control_(0, au::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, type) {}

    template <size_t N>
    std::optional<std::array<au::DWORD, N>> read() {
        std::array<au::DWORD, N> values{};
        if (control_.Read(values.data(), N) != au::MMSYSERR_NOERROR) return std::nullopt;
        return values;
    }
    template <size_t N>
    void write(std::array<au::DWORD, N> values) {
        control_.Write(values.data(), N);
    }

private:
    au::LineControl control_;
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
