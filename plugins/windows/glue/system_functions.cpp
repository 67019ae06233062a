// The global system functions: ending the session, system metrics, the
// platform and administrator tests and the display's colour profile.
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/admin_test.h"
#include "glue/classes.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dc.h"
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

// The request is passed on unchanged; the platform records it and ends
// nothing.
bool ExitWindows(int32_t mode) { return platform::desktop::ExitWindowsEx(static_cast<uint32_t>(mode), 0); }

int32_t SystemMetrics(int32_t what) { return platform::desktop::GetSystemMetrics(what); }

using GetFolderItemFn = HostFolderItem (*)(HostString, int32_t);

HostFolderItem ColorProfile() {
    namespace desktop = platform::desktop;
    desktop::DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    if (!desktop::EnumDisplayDevicesA(nullptr, 0, &device, 0)) return nullptr;
    const uint32_t dc = platform::gdi::CreateDCA(device.DeviceName, nullptr, nullptr, nullptr);
    if (!dc) return nullptr;
    HostFolderItem item = nullptr;
    char16_t path[300] = {};
    uint32_t count = 300;
    if (desktop::GetICMProfileW(dc, &count, path)) {
        size_t n = 0;
        while (n < 300 && path[n]) ++n;
        HostString text = bridge::BuildHostString(path, static_cast<int32_t>(n * 2), rbsdk::kEncodingUTF16);
        static const auto getFolderItem = reinterpret_cast<GetFolderItemFn>(
            bridge::REALLoadGlobalMethod("", "GetFolderItem(path as string, pathMode as integer) as folderitem"));
        if (getFolderItem && text) item = getFolderItem(text, 0);
        if (text) bridge::REALUnlockString(text);
    }
    platform::gdi::DeleteDC(dc);
    return item;
}

MethodDefinition gMethods[] = {
    {Fn(&ExitWindows), nullptr, "ExitWindowsZPX(mode as integer) as boolean", kFlags},
    {Fn(&SystemMetrics), nullptr, "WindowsSystemMetricsZPX(what as integer) as integer", kFlags},
    {Fn(&IsWindows95), nullptr, "IsWindows95ZPX as boolean", kFlags},
    {Fn(&IsWindowsNT), nullptr, "IsWindowsNTZPX as boolean", kFlags},
    {Fn(&IsWindowsAdminUser), nullptr, "IsWindowsAdminUserZPX as boolean", kFlags},
    {Fn(&ColorProfile), nullptr, "GetWindowsColorProfileZPX as folderitem", kFlags},
};

}  // namespace

void RegisterSystemFunctions() { bridge::RegisterGlobalMethods(gMethods); }

}  // namespace windows
