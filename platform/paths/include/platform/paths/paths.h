// Short and long path forms. Linux has no 8.3 names, so both forms of an
// existing path are the path itself; a missing path fails as on Windows.
#pragma once
#include "platform/files/files.h"

namespace platform::paths {

using files::DWORD;

// The length written (without its zero) when the buffer holds the result,
// else the size needed (with its zero) and nothing written; 0 on failure
// with ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when its folder is
// missing too.
DWORD GetShortPathNameA(const char* path, char* buffer, DWORD size);
DWORD GetLongPathNameA(const char* path, char* buffer, DWORD size);

}  // namespace platform::paths
