// GetShortPathNameA and GetLongPathNameA: the existing path, unchanged.
#include "platform/paths/paths.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/system_entries.h"

namespace platform::paths {
namespace {

DWORD SamePath(const char* path, char* buffer, DWORD size) {
    struct stat st {};
    if (!path || !*path) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (stat(path, &st) != 0) {
        std::string folder(path);
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        files::SetLastError(stat(folder.c_str(), &st) == 0 ? files::ERROR_FILE_NOT_FOUND : files::ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const size_t n = std::strlen(path);
    files::SetLastError(files::ERROR_SUCCESS);
    if (!buffer || size <= n) return static_cast<DWORD>(n + 1);
    std::memmove(buffer, path, n + 1);
    return static_cast<DWORD>(n);
}

const bool gEntered = [] {
    AddSystemEntry("kernel32", "GetShortPathNameA", reinterpret_cast<void*>(&GetShortPathNameA));
    AddSystemEntry("kernel32", "GetLongPathNameA", reinterpret_cast<void*>(&GetLongPathNameA));
    return true;
}();

}  // namespace

DWORD GetShortPathNameA(const char* path, char* buffer, DWORD size) { return SamePath(path, buffer, size); }
DWORD GetLongPathNameA(const char* path, char* buffer, DWORD size) { return SamePath(path, buffer, size); }

}  // namespace platform::paths
