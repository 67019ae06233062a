// The Windows version a program without a manifest sees on current
// Windows: NT platform, 6.2 build 9200, no service pack.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fills the record; fails (0, ERROR_INVALID_PARAMETER) unless its size is set.
int32_t GetVersionExA(OSVERSIONINFOA* info);

}  // namespace platform
