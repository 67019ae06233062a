// GetVolumeInformationA into VolumeFacts, with 260-byte buffers.
#include "core/volume_query.h"

#include "platform/volumes/volumes.h"

namespace windows {

std::optional<VolumeFacts> QueryVolume(const std::string& root) {
    namespace v = platform::volumes;
    char name[260] = {};
    char fileSystem[260] = {};
    v::DWORD serial = 0, maxName = 0, flags = 0;
    if (!v::GetVolumeInformationA(root.c_str(), name, sizeof name, &serial, &maxName, &flags, fileSystem, sizeof fileSystem))
        return std::nullopt;
    VolumeFacts f;
    f.name = name;
    f.fileSystemName = fileSystem;
    f.serial = serial;
    f.maxNameLength = maxName;
    f.caseSensitive = flags & v::FILE_CASE_SENSITIVE_SEARCH;
    f.caseIsPreserved = flags & v::FILE_CASE_PRESERVED_NAMES;
    f.supportsUnicodeFilenames = flags & v::FILE_UNICODE_ON_DISK;
    f.supportsFileCompression = flags & v::FILE_FILE_COMPRESSION;
    f.isCompressedVolume = flags & v::FILE_VOLUME_IS_COMPRESSED;
    f.supportsFileEncryption = flags & v::FILE_SUPPORTS_ENCRYPTION;
    return f;
}

}  // namespace windows
