// CoInitialize, CoCreateInstance and the class table; the helpers the
// objects share.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "com_objects.h"
#include "platform/shell/shell_link_format.h"
#include "utf16.h"

namespace platform::shell {
namespace {

thread_local int tInitialised = 0;

}  // namespace

const GUID CLSID_ShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID CLSID_InternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const GUID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IUniformResourceLocatorA = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};

bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

HRESULT CoInitialize(void*) { return tInitialised++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (tInitialised > 0) --tInitialised;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (tInitialised == 0) return CO_E_NOTINITIALIZED;
    if (outer || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    IUnknown* object = clsid == CLSID_ShellLink         ? detail::NewShellLink()
                       : clsid == CLSID_InternetShortcut ? detail::NewInternetShortcut()
                                                         : nullptr;
    if (!object) return REGDB_E_CLASSNOTREG;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* p) { std::free(p); }

size_t LiveComObjects() { return detail::LiveCount(); }

namespace detail {

std::atomic<size_t>& LiveCount() {
    static std::atomic<size_t> count{0};
    return count;
}

std::string Utf8(const OLECHAR* wide) {
    if (!wide) return "";
    std::u16string s;
    while (*wide) s += *wide++;
    return Utf8FromUtf16(s);
}

HRESULT CopyOut(const std::string& text, char* buffer, int cch) {
    if (!buffer || cch <= 0) return E_INVALIDARG;
    const size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return S_OK;
}

HRESULT ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return HResultFromWin32(errno == ENOENT ? files::ERROR_FILE_NOT_FOUND : files::ERROR_ACCESS_DENIED);
    bytes.clear();
    char buf[65536];
    ssize_t n;
    // Links are small; a file beyond a few megabytes is no link.
    while ((n = read(fd, buf, sizeof buf)) > 0 && bytes.size() < (8u << 20)) bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return n < 0 ? E_FAIL : S_OK;
}

HRESULT ClassIdOut(const GUID& clsid, GUID* out) {
    if (!out) return E_POINTER;
    *out = clsid;
    return S_OK;
}

HRESULT LoadNamedFile(const OLECHAR* name, std::string& path, std::string& bytes) {
    if (!name) return E_INVALIDARG;
    path = Utf8(name);
    return ReadWholeFile(path, bytes);
}

HRESULT SavePath(const OLECHAR* name, const std::string& current, std::string& path) {
    path = name ? Utf8(name) : current;
    return path.empty() ? E_INVALIDARG : S_OK;
}

HRESULT WriteWholeFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return HResultFromWin32(errno == ENOENT || errno == ENOTDIR ? files::ERROR_PATH_NOT_FOUND : files::ERROR_ACCESS_DENIED);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = close(fd) == 0 && done == bytes.size();
    return ok ? S_OK : HResultFromWin32(files::ERROR_DISK_FULL);
}

std::optional<std::string> PosixPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (auto p = PosixFromWindowsPath(path)) return p;
    if (path[0] == '/') return path;
    if (path[0] == '\\') return std::nullopt;  // a network path
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
    return std::string(cwd) + "/" + path;
}

}  // namespace detail
}  // namespace platform::shell
