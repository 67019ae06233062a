// One line's volume or mute switch on a mixer device, each call opening the
// device and closing it again, as the audio mixer class reads and sets them.
#pragma once
#include <cstdint>

namespace windows {

// `lastError` takes each mixer call's result as soon as it returns.
double LineVolume(int32_t device, uint32_t componentType, int32_t& lastError);
void SetLineVolume(int32_t device, uint32_t componentType, double volume, int32_t& lastError);
bool LineMute(int32_t device, uint32_t componentType, int32_t& lastError);
void SetLineMute(int32_t device, uint32_t componentType, bool mute, int32_t& lastError);

}  // namespace windows
