// The global system functions that need no window: platform and
// administrator tests.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/AdminTest.h"
#include "glue/Classes.h"
#include "platform/version_info.h"

namespace windows {
namespace {

using bridge::Fn;

// Read once for the process.
uint32_t PlatformId() {
    static const uint32_t id = [] {
        platform::OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        return platform::GetVersionExA(&info) ? info.dwPlatformId : 0u;
    }();
    return id;
}

bool IsWindows95() { return PlatformId() == platform::VER_PLATFORM_WIN32_WINDOWS; }
bool IsWindowsNT() { return PlatformId() == platform::VER_PLATFORM_WIN32_NT; }

bool IsWindowsAdminUser() {
    if (IsWindows95()) return true;
    return IsAdministrator(&bridge::LoadSystemEntry);
}

constexpr uint32_t kFlags = 4;

// ExitWindowsZPX, WindowsSystemMetricsZPX and GetWindowsColorProfileZPX
// take their places with the desktop model.
MethodDefinition gMethods[] = {
    {Fn(&IsWindows95), nullptr, "IsWindows95ZPX as boolean", kFlags},
    {Fn(&IsWindowsNT), nullptr, "IsWindowsNTZPX as boolean", kFlags},
    {Fn(&IsWindowsAdminUser), nullptr, "IsWindowsAdminUserZPX as boolean", kFlags},
};

}  // namespace

void RegisterSystemFunctions() { bridge::RegisterGlobalMethods(gMethods); }

}  // namespace windows
