// ExtractIconA/W over the icon file readers: the icon at SM_CXICON size
// (32 × 32), 1 for a file that is neither an icon file nor an executable,
// 0 when the index has no icon; index -1 asks for the count.
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gdi/icon.h"
#include "platform/shell/icon_reader.h"
#include "platform/shell/notify_icon.h"
#include "utf16.h"

namespace platform::shell {
namespace {

constexpr std::streamsize kMaxFile = 64 << 20;

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamsize size = in.tellg();
    if (size < 0 || size > kMaxFile) return false;
    in.seekg(0);
    out->resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), size));
}

HICON Extract(const std::string& path, int32_t index) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes) || SniffIconFile(bytes) == IconFileKind::NotIcons) return 1;
    if (index == -1) return static_cast<HICON>(IconCount(bytes));
    const auto image = ExtractIconImage(bytes, index, 32);
    if (!image) return 0;
    gdi::IconImage icon;
    icon.width = image->width;
    icon.height = image->height;
    icon.pixels = image->pixels;
    return gdi::CreateIconFromImage(icon);
}

}  // namespace

HICON ExtractIconW(uint32_t, const char16_t* path, int32_t index) {
    if (!path) return 1;
    return Extract(detail::Utf8FromUtf16(path), index);
}

HICON ExtractIconA(uint32_t, const char* path, int32_t index) {
    if (!path) return 1;
    return Extract(path, index);
}

}  // namespace platform::shell
