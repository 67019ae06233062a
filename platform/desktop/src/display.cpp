// The model's one display and its colour profile, found among the ICC files
// of the XDG data folders.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "desktop_internal.h"
#include "platform/files/files.h"
#include "platform/gdi/dc.h"

namespace platform::desktop {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;

std::vector<fs::path> DataFolders() {
    std::vector<fs::path> out;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) out.emplace_back(home);
    else if (const char* h = std::getenv("HOME")) out.emplace_back(fs::path(h) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    std::string item;
    while (std::getline(list, item, ':'))
        if (!item.empty()) out.emplace_back(item);
    return out;
}

// An ICC profile of the RGB colour space.
bool RgbProfile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char header[40] = {};
    if (!in.read(header, sizeof header)) return false;
    return std::memcmp(header + 36, "acsp", 4) == 0 && std::memcmp(header + 16, "RGB ", 4) == 0;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool EnumDisplayDevicesA(const char* device, uint32_t index, DISPLAY_DEVICEA* out, uint32_t) {
    if (device || index != 0 || !out || out->cb < sizeof(DISPLAY_DEVICEA)) return false;
    const uint32_t cb = out->cb;
    std::memset(out, 0, sizeof *out);
    out->cb = cb;
    std::strcpy(out->DeviceName, "\\\\.\\DISPLAY1");
    std::strcpy(out->DeviceString, "Desktop model display");
    out->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    return true;
}

namespace {
std::mutex gProfileLock;
std::string& SetProfile() {
    static auto* p = new std::string();
    return *p;
}
}  // namespace

void SetDisplayColorProfile(const std::string& path) {
    std::lock_guard<std::mutex> guard(gProfileLock);
    SetProfile() = path;
}

std::string DisplayColorProfilePath() {
    {
        std::lock_guard<std::mutex> guard(gProfileLock);
        if (!SetProfile().empty()) return SetProfile();
    }
    for (const fs::path& folder : DataFolders()) {
        std::error_code ec;
        const fs::path icc = folder / "color" / "icc";
        if (!fs::is_directory(icc, ec)) continue;
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(icc, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it.depth() > 3) it.disable_recursion_pending();
            const std::string ext = Lower(it->path().extension().string());
            if ((ext == ".icc" || ext == ".icm") && it->is_regular_file(ec) && RgbProfile(it->path()))
                found.push_back(it->path());
        }
        if (found.empty()) continue;
        std::sort(found.begin(), found.end());
        for (const fs::path& p : found)
            if (Lower(p.filename().string()).find("srgb") != std::string::npos) return p.string();
        return found.front().string();
    }
    return {};
}

int32_t GetICMProfileW(uint32_t dc, uint32_t* count, char16_t* buffer) {
    if (!gdi::IsDisplayDC(dc) || !count) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string path = DisplayColorProfilePath();
    if (path.empty()) {
        files::SetLastError(files::ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::u16string wide;
    for (size_t i = 0; i < path.size();) {
        // UTF-8 to UTF-16.
        uint32_t c = static_cast<unsigned char>(path[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len > 1) {
            c &= 0xFF >> (len + 1);
            for (size_t k = 1; k < len && i + k < path.size(); ++k) c = (c << 6) | (path[i + k] & 0x3F);
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(c));
        }
    }
    const uint32_t need = static_cast<uint32_t>(wide.size() + 1);
    if (!buffer || *count < need) {
        *count = need;
        files::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    *count = need;
    return 1;
}

}  // namespace platform::desktop
