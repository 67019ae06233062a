// One volume's information as the volume class keeps it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace windows {

struct VolumeFacts {
    std::string name;
    std::string fileSystemName;
    uint32_t serial = 0;
    uint32_t maxNameLength = 0;
    bool caseSensitive = false;
    bool caseIsPreserved = false;
    bool supportsUnicodeFilenames = false;
    bool supportsFileCompression = false;
    bool isCompressedVolume = false;
    bool supportsFileEncryption = false;
};

// The root of the system volume in the form the volume call requires.
constexpr const char* kSystemVolumeRoot = "C:\\";

// nullopt when the volume call fails for `root`.
std::optional<VolumeFacts> QueryVolume(const std::string& root);

}  // namespace windows
