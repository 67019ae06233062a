// Lengths and attributes of a file named by its native path, through the
// narrow Windows calls. Core: no host types. Every failure gives 0 or false.
#pragma once
#include <cstdint>
#include <string>

namespace largestream {

// The length in the file's directory entry (0 for a folder).
int64_t FileLength(const std::string& nativePath);
// The space the file takes on disk.
int64_t CompressedFileLength(const std::string& nativePath);
// Whether GetFileAttributesA reports the attribute bit.
bool HasFileAttribute(const std::string& nativePath, uint32_t attribute);

}  // namespace largestream
