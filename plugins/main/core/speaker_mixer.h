// The speaker line of the first mixer device: its volume (per channel or
// master) and its mute switch. Levels are fractions of the full scale
// 65535; every failure gives 0.0, false or no change.
#pragma once
#include <cstdint>

namespace maincore {

enum class Channel { Master, Left, Right };

double SpeakerVolume(Channel channel);
// Writes trunc(level × 65535), unclamped.
void SetSpeakerVolume(Channel channel, double level);
bool SpeakerMute();
void SetSpeakerMute(bool mute);

}  // namespace maincore
