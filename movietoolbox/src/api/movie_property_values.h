// The movie-wide settings that movie properties read and set, kept with the
// movie object (not in the file).
#pragma once
#include <cstdint>

#include "movietoolbox/types.h"

namespace mtb {

struct MoviePropertyValues {
    float gain = 1.0f;
    float balance = 0.0f;
    float pitch = 0.0f;  // cents
    uint8_t mute = 0;
    uint8_t preservePitch = 0;
    uint32_t renderQuality = 0x60;       // high
    uint32_t compressionQuality = 0x60;  // the audio compression settings' quality
    OSType apertureMode = FourCC("clas");
};

}  // namespace mtb
