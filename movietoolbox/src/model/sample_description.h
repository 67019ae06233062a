// Sample descriptions: the common header (format, data reference index),
// the video and sound fields parsed out, and the bytes after them (codec
// extensions such as 'colr' or 'esds') kept verbatim; time code entries
// with their definition and source reference. The base kind keeps
// everything after the common header opaque.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "movietoolbox/time_code_math.h"
#include "movietoolbox/types.h"

namespace mtb {

enum class DescriptionKind { Base, Video, Sound, TimeCode };

struct VideoDescription {
    uint16_t version = 0;
    uint16_t revision = 0;
    OSType vendor = 0;
    uint32_t temporalQuality = 0;
    uint32_t spatialQuality = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    Fixed hRes = 72 << 16;
    Fixed vRes = 72 << 16;
    uint32_t dataSize = 0;
    uint16_t frameCount = 1;
    std::string compressorName;  // at most 31 bytes
    int16_t depth = 24;
    int16_t clutId = -1;
    bool operator==(const VideoDescription&) const = default;
};

struct SoundDescription {
    uint16_t version = 0;  // 0, 1 (adds packet fields) or 2 (64-bit rate)
    uint16_t revision = 0;
    OSType vendor = 0;
    uint16_t channels = 1;
    uint16_t sampleSize = 16;
    int16_t compressionId = 0;
    uint16_t packetSize = 0;
    uint32_t sampleRate = 0;  // unsigned 16.16 (version 0 and 1)
    // version 1
    uint32_t samplesPerPacket = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t bytesPerSample = 0;
    // version 2
    double sampleRate64 = 0;
    uint32_t channels32 = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerAudioPacket = 0;
    uint32_t framesPerAudioPacket = 0;

    /// Samples per second whatever the version.
    double Rate() const { return version == 2 ? sampleRate64 : double(sampleRate) / 65536.0; }
    bool operator==(const SoundDescription&) const = default;
};

/// A 'tmcd' entry: the definition, then the source reference, which is
/// user data atoms (a 'name' item holds the source tape's name).
struct TimeCodeDescription {
    uint32_t reserved = 0;
    TimeCodeDef def;
    std::vector<uint8_t> sourceReference;
    bool operator==(const TimeCodeDescription&) const = default;
};

struct SampleDescription {
    OSType format = 0;
    uint16_t dataRefIndex = 1;
    DescriptionKind kind = DescriptionKind::Base;
    VideoDescription video;
    SoundDescription sound;
    TimeCodeDescription timeCode;
    /// Bytes after the kind's fixed fields (for the base kind: after the
    /// data reference index).
    std::vector<uint8_t> extensions;
};

/// Parses one 'stsd' entry's bytes after its size and format. The kind
/// follows the media's handler type; an entry too short for its kind is
/// kept as the base kind, so nothing is lost.
SampleDescription ParseSampleDescription(OSType handlerType, OSType format, const uint8_t* body, size_t size);

/// The entry's bytes after its size and format (the inverse of the above).
std::vector<uint8_t> BuildSampleDescriptionBody(const SampleDescription& description);

}  // namespace mtb
