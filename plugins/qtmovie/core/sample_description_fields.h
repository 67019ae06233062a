// The fields the sample description objects show, decoded from a sample
// description's bytes (as the engine hands them out in a handle), with no
// host types: codes as OSTypes, names as the bytes they hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "movietoolbox/types.h"

namespace qtmovie {

using mtb::OSType;

struct VideoFields {
    OSType vendor = 0;
    int32_t temporalQuality = 0, spatialQuality = 0;
    int32_t width = 0, height = 0;
    double horizontalResolution = 0, verticalResolution = 0;  // dots per inch
    int32_t dataSize = 0, frameCount = 0;
    std::string compressorName;  // ASCII
    int32_t depth = 0;
};

struct SoundFields {
    OSType vendor = 0;
    int32_t channelCount = 0, sampleSize = 0;
    double sampleRate = 0;  // samples per second
};

struct TextFields {
    int32_t displayFlags = 0, textJustification = 0;
    uint32_t backgroundColor = 0;  // host colour
    int32_t left = 0, top = 0, width = 0, height = 0;  // the default text box
    int32_t textHeight = 0, textAscent = 0, textFontID = 0, textSize = 0;
    uint32_t textColor = 0;        // host colour
    int32_t textFace = 0;
    std::optional<std::string> defaultFontName;  // Mac Roman; none when the bytes stop before it
};

/// The format of a description of at least the common header's size.
std::optional<OSType> DescriptionFormat(const uint8_t* bytes, size_t size);
/// The kind's fields; none when the bytes are too short for them.
std::optional<VideoFields> DecodeVideo(const uint8_t* bytes, size_t size);
std::optional<SoundFields> DecodeSound(const uint8_t* bytes, size_t size);
std::optional<TextFields> DecodeText(const uint8_t* bytes, size_t size);
/// A four-character code stored big-endian `at` bytes after the common
/// header (as the file holds them: the 3D renderer and decompressor, the
/// Flash and sprite decompressor); none when too short.
std::optional<OSType> CodeAfterHeader(const uint8_t* bytes, size_t size, size_t at);

}  // namespace qtmovie
