// The file path conversion and string arguments of the shortcut classes.
#include "glue/com_calls.h"

#include "bridge/helpers.h"
#include "platform/code_pages.h"

namespace windows {

AnsiArg::AnsiArg(HostString s) : text_(bridge::StringBytes(s)), nil_(s == nullptr) {}

std::optional<std::u16string> WidePath(HostString location) {
    if (!location) return std::nullopt;
    const std::string bytes(bridge::StringBytes(location));
    char16_t buffer[260];
    const int32_t n = platform::MultiByteToWideChar(platform::CP_ACP, 0, bytes.c_str(), -1, buffer, 260);
    if (n <= 0) return std::nullopt;
    return std::u16string(buffer, static_cast<size_t>(n - 1));
}

}  // namespace windows
