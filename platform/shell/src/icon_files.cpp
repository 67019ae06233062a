// ExtractIconA/W. Icon files and PE icon groups are read by the icon file
// readers; until a file is one of those, it is "not an icon file" (1).
#include "platform/shell/notify_icon.h"
#include "utf16.h"

namespace platform::shell {

HICON ExtractIconW(uint32_t instance, const char16_t* path, int32_t index) {
    (void)instance, (void)path, (void)index;
    return 1;
}

HICON ExtractIconA(uint32_t instance, const char* path, int32_t index) {
    (void)instance, (void)path, (void)index;
    return 1;
}

}  // namespace platform::shell
