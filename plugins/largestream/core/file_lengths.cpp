// FileLength, CompressedFileLength and HasFileAttribute over platform/files.
#include "core/file_lengths.h"

#include "platform/files/files.h"

namespace largestream {

namespace files = platform::files;

namespace {

int64_t Combine(files::DWORD high, files::DWORD low) {
    return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

}  // namespace

int64_t FileLength(const std::string& nativePath) {
    files::WIN32_FIND_DATAA found;
    const files::HANDLE search = files::FindFirstFileA(nativePath.c_str(), &found);
    if (search == files::INVALID_HANDLE_VALUE) return 0;
    files::FindClose(search);
    return Combine(found.nFileSizeHigh, found.nFileSizeLow);
}

int64_t CompressedFileLength(const std::string& nativePath) {
    files::DWORD high = 0;
    const files::DWORD low = files::GetCompressedFileSizeA(nativePath.c_str(), &high);
    if (low == files::INVALID_FILE_SIZE && files::GetLastError() != files::ERROR_SUCCESS) return 0;
    return Combine(high, low);
}

bool HasFileAttribute(const std::string& nativePath, uint32_t attribute) {
    const files::DWORD a = files::GetFileAttributesA(nativePath.c_str());
    return a != files::INVALID_FILE_ATTRIBUTES && (a & attribute) != 0;
}

}  // namespace largestream
