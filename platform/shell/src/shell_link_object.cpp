// The shell link object: IShellLinkA and IPersistFile over a ShellLinkData.
// Saving fills in what the target's file and volume say about it.
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "com_objects.h"
#include "platform/shell/shell_link_format.h"
#include "platform/volumes/volumes.h"
#include "utf16.h"

namespace platform::shell {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t FileTime(const struct timespec& t) {
    return kUnixEpochAsFileTime + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

class ShellLink final : public detail::ComObject<IShellLinkA, IPersistFile> {
public:
    // IShellLinkA
    HRESULT GetPath(char* file, int cch, files::WIN32_FIND_DATAA* found, DWORD) override {
        if (!file || cch <= 0) return E_INVALIDARG;
        std::string path = detail::PosixPath(target_).value_or(target_);
        if (found) {
            std::memset(found, 0, sizeof *found);
            found->dwFileAttributes = link_.fileAttributes;
            found->nFileSizeLow = link_.fileSize;
            detail::CopyOut(FileName(path), found->cFileName, files::MAX_PATH);
        }
        // A path that does not fit fails rather than coming back cut.
        if (path.size() + 1 > static_cast<size_t>(cch)) {
            file[0] = '\0';
            return HResultFromWin32(122);
        }
        detail::CopyOut(path, file, cch);
        return path.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetIDList(void**) override { return E_NOTIMPL; }
    HRESULT SetIDList(const void*) override { return E_NOTIMPL; }
    HRESULT GetDescription(char* s, int cch) override { return detail::CopyOut(link_.description.value_or(""), s, cch); }
    HRESULT SetDescription(const char* s) override { return Set(link_.description, s); }
    HRESULT GetWorkingDirectory(char* s, int cch) override {
        return detail::CopyOut(Local(link_.workingDir.value_or("")), s, cch);
    }
    HRESULT SetWorkingDirectory(const char* s) override { return SetPathField(link_.workingDir, s); }
    HRESULT GetArguments(char* s, int cch) override { return detail::CopyOut(link_.arguments.value_or(""), s, cch); }
    HRESULT SetArguments(const char* s) override { return Set(link_.arguments, s); }
    HRESULT GetHotkey(WORD* key) override {
        if (!key) return E_INVALIDARG;
        *key = link_.hotKey;
        return S_OK;
    }
    HRESULT SetHotkey(WORD key) override {
        link_.hotKey = key;
        return S_OK;
    }
    HRESULT GetShowCmd(int* show) override {
        if (!show) return E_INVALIDARG;
        *show = static_cast<int>(link_.showCommand);
        return S_OK;
    }
    HRESULT SetShowCmd(int show) override {
        link_.showCommand = show == SW_SHOWMAXIMIZED || show == SW_SHOWMINNOACTIVE ? static_cast<uint32_t>(show) : SW_SHOWNORMAL;
        return S_OK;
    }
    HRESULT GetIconLocation(char* s, int cch, int* index) override {
        if (!index) return E_INVALIDARG;
        *index = link_.iconIndex;
        return detail::CopyOut(Local(link_.iconLocation.value_or("")), s, cch);
    }
    HRESULT SetIconLocation(const char* s, int index) override {
        link_.iconIndex = index;
        return SetPathField(link_.iconLocation, s);
    }
    HRESULT SetRelativePath(const char* s, DWORD) override { return SetPathField(link_.relativePath, s); }
    HRESULT Resolve(HWND, DWORD flags) override {
        const auto path = detail::PosixPath(target_);
        if (path && Exists(*path)) return S_OK;
        if (!(flags & SLR_NOSEARCH) && path && !file_.empty()) {
            // Moved with its link: by the relative path, then by name beside the link.
            std::string candidates[2];
            if (link_.relativePath) {
                std::string rel = *link_.relativePath;
                for (char& c : rel)
                    if (c == '\\') c = '/';
                candidates[0] = rel.empty() || rel[0] == '/' ? rel : Folder(file_) + "/" + rel;
            }
            candidates[1] = Folder(file_) + "/" + FileName(*path);
            for (const auto& c : candidates) {
                if (!c.empty() && Exists(c)) {
                    target_ = c;
                    return S_OK;
                }
            }
        }
        return HResultFromWin32(files::ERROR_FILE_NOT_FOUND);
    }
    HRESULT SetPath(const char* file) override {
        if (!file || !*file) return E_INVALIDARG;
        if (std::strlen(file) >= files::MAX_PATH) return E_INVALIDARG;  // more than a link holds
        target_ = file;
        targetChanged_ = true;
        return S_OK;
    }

    // IPersistFile
    HRESULT GetClassID(GUID* clsid) override { return detail::ClassIdOut(CLSID_ShellLink, clsid); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(const OLECHAR* name, DWORD) override {
        std::string path, bytes;
        if (const HRESULT hr = detail::LoadNamedFile(name, path, bytes); !Succeeded(hr)) return hr;
        auto link = ReadShellLink(bytes);
        if (!link) return E_FAIL;
        link_ = std::move(*link);
        target_ = link_.target;
        targetChanged_ = false;
        file_ = path;
        return S_OK;
    }
    HRESULT Save(const OLECHAR* name, BOOL remember) override {
        std::string path;
        if (const HRESULT hr = detail::SavePath(name, file_, path); !Succeeded(hr)) return hr;
        if (targetChanged_) Describe();
        if (const HRESULT hr = detail::WriteWholeFile(path, WriteShellLink(link_)); !Succeeded(hr)) return hr;
        if (remember) file_ = path;
        return S_OK;
    }
    HRESULT SaveCompleted(const OLECHAR*) override { return S_OK; }
    HRESULT GetCurFile(OLECHAR** name) override {
        if (!name) return E_POINTER;
        const std::u16string wide(file_.begin(), file_.end());
        *name = static_cast<OLECHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!*name) return E_OUTOFMEMORY;
        std::memcpy(*name, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
        return file_.empty() ? S_FALSE : S_OK;
    }

private:
    // A link counts each string's UTF-16 units in 16 bits: longer text
    // would be saved as a broken link, so it is refused.
    static HRESULT Set(std::optional<std::string>& field, const char* s) {
        std::string text = s ? s : "";
        if (detail::Utf16FromUtf8(text).size() > 0xFFFF) return E_INVALIDARG;
        field = std::move(text);
        return S_OK;
    }
    // Paths inside a link are drive C paths.
    static HRESULT SetPathField(std::optional<std::string>& field, const char* s) {
        const std::string text = s ? s : "";
        return Set(field, (!text.empty() && text[0] == '/' ? WindowsFromPosixPath(text) : text).c_str());
    }
    static std::string Local(const std::string& path) { return PosixFromWindowsPath(path).value_or(path); }

    // The target's file and volume, as the link records them; a new target
    // makes the old ID list stale.
    void Describe() {
        link_.idList.clear();
        const auto posix = detail::PosixPath(target_);
        link_.target = posix ? WindowsFromPosixPath(*posix) : target_;
        struct stat st {};
        if (!posix || stat(posix->c_str(), &st) != 0) return;
        link_.fileAttributes = files::GetFileAttributesA(posix->c_str());
        link_.creationTime = FileTime(st.st_ctim);
        link_.accessTime = FileTime(st.st_atim);
        link_.writeTime = FileTime(st.st_mtim);
        link_.fileSize = static_cast<uint32_t>(st.st_size);
        char root[PATH_MAX];
        volumes::DWORD serial = 0;
        if (volumes::GetVolumePathNameA(posix->c_str(), root, sizeof root) &&
            volumes::GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
            link_.driveSerial = serial;
            link_.driveType = volumes::GetDriveTypeA(root);
        }
    }

    ShellLinkData link_;
    std::string target_;  // as set or read
    bool targetChanged_ = false;
    std::string file_;
};

}  // namespace

IUnknown* detail::NewShellLink() { return static_cast<IShellLinkA*>(new ShellLink); }

}  // namespace platform::shell
