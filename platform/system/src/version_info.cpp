// GetVersionExA and its "kernel32" entry.
#include "platform/version_info.h"

#include <cstring>

#include "platform/files/files.h"
#include "platform/system_entries.h"

namespace platform {

int32_t GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const uint32_t size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof *info);
    *info = OSVERSIONINFOA{size, 6, 2, 9200, VER_PLATFORM_WIN32_NT, {}};
    return 1;
}

namespace {
const bool gEntered = [] {
    AddSystemEntry("kernel32", "GetVersionExA", reinterpret_cast<void*>(&GetVersionExA));
    return true;
}();
}  // namespace

}  // namespace platform
