// The Internet shortcut object: IUniformResourceLocatorA, the part of
// IShellLinkA that shortcuts have, and IPersistFile over an IniFile, so
// what the file held beyond our keys survives a save.
#include <cstdlib>
#include <cstring>
#include <string>

#include "com_objects.h"
#include "platform/shell/shell_link_format.h"
#include "platform/shell/url_file_format.h"

namespace platform::shell {
namespace {

constexpr const char* kSection = kInternetShortcutSection;

class InternetShortcut final : public detail::ComObject<IUniformResourceLocatorA, IShellLinkA, IPersistFile> {
public:
    // IUniformResourceLocatorA: the URL as given, no guessing of protocols.
    HRESULT SetURL(const char* url, DWORD) override {
        if (!url || !*url || !OneLine(url)) return E_INVALIDARG;
        ini_.Set(kSection, "URL", url);
        return S_OK;
    }
    HRESULT GetURL(char** url) override {
        if (!url) return E_POINTER;
        const auto text = ini_.Get(kSection, "URL");
        *url = nullptr;
        if (!text) return S_FALSE;
        *url = static_cast<char*>(CoTaskMemAlloc(text->size() + 1));
        if (!*url) return E_OUTOFMEMORY;
        std::memcpy(*url, text->c_str(), text->size() + 1);
        return S_OK;
    }
    HRESULT InvokeCommand(void*) override { return E_NOTIMPL; }

    // IShellLinkA, as far as shortcuts go.
    HRESULT GetPath(char* file, int cch, files::WIN32_FIND_DATAA* found, DWORD) override {
        if (found) std::memset(found, 0, sizeof *found);
        if (const HRESULT hr = detail::CopyOut("", file, cch); !Succeeded(hr)) return hr;
        return S_FALSE;  // a shortcut has no file target
    }
    HRESULT GetIDList(void**) override { return E_NOTIMPL; }
    HRESULT SetIDList(const void*) override { return E_NOTIMPL; }
    HRESULT GetDescription(char*, int) override { return E_NOTIMPL; }
    HRESULT SetDescription(const char*) override { return E_NOTIMPL; }
    HRESULT GetWorkingDirectory(char* s, int cch) override { return detail::CopyOut(Local(Value("WorkingDirectory")), s, cch); }
    HRESULT SetWorkingDirectory(const char* s) override { return SetOrRemove("WorkingDirectory", Windows(s).c_str()); }
    HRESULT GetArguments(char*, int) override { return E_NOTIMPL; }
    HRESULT SetArguments(const char*) override { return E_NOTIMPL; }
    HRESULT GetHotkey(WORD* key) override {
        if (!key) return E_INVALIDARG;
        *key = static_cast<WORD>(std::atoi(Value("HotKey").c_str()));
        return S_OK;
    }
    HRESULT SetHotkey(WORD key) override { return SetOrRemove("HotKey", key ? std::to_string(key).c_str() : nullptr); }
    HRESULT GetShowCmd(int* show) override {
        if (!show) return E_INVALIDARG;
        const int v = std::atoi(Value("ShowCommand").c_str());
        *show = v == SW_SHOWMAXIMIZED || v == SW_SHOWMINNOACTIVE ? v : SW_SHOWNORMAL;
        return S_OK;
    }
    HRESULT SetShowCmd(int show) override {
        // Normal windows are the default and go unwritten.
        const bool other = show == SW_SHOWMAXIMIZED || show == SW_SHOWMINNOACTIVE;
        return SetOrRemove("ShowCommand", other ? std::to_string(show).c_str() : nullptr);
    }
    HRESULT GetIconLocation(char* s, int cch, int* index) override {
        if (!index) return E_INVALIDARG;
        *index = std::atoi(Value("IconIndex").c_str());
        return detail::CopyOut(Local(Value("IconFile")), s, cch);
    }
    HRESULT SetIconLocation(const char* s, int index) override {
        if (!OneLine(s)) return E_INVALIDARG;
        SetOrRemove("IconFile", Windows(s).c_str());
        return SetOrRemove("IconIndex", s && *s ? std::to_string(index).c_str() : nullptr);
    }
    HRESULT SetRelativePath(const char*, DWORD) override { return E_NOTIMPL; }
    HRESULT Resolve(HWND, DWORD) override { return S_OK; }
    HRESULT SetPath(const char*) override { return E_NOTIMPL; }

    // IPersistFile
    HRESULT GetClassID(GUID* clsid) override { return detail::ClassIdOut(CLSID_InternetShortcut, clsid); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(const OLECHAR* name, DWORD) override {
        std::string path, bytes;
        if (const HRESULT hr = detail::LoadNamedFile(name, path, bytes); !Succeeded(hr)) return hr;
        ini_ = IniFile::Parse(bytes);
        file_ = path;
        return S_OK;
    }
    HRESULT Save(const OLECHAR* name, BOOL remember) override {
        std::string path;
        if (const HRESULT hr = detail::SavePath(name, file_, path); !Succeeded(hr)) return hr;
        if (!ini_.Get(kSection, "URL")) return E_FAIL;  // a shortcut without a URL is none
        if (const HRESULT hr = detail::WriteWholeFile(path, ini_.Text()); !Succeeded(hr)) return hr;
        if (remember) file_ = path;
        return S_OK;
    }
    HRESULT SaveCompleted(const OLECHAR*) override { return S_OK; }
    HRESULT GetCurFile(OLECHAR** name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        return E_NOTIMPL;
    }

private:
    // Paths inside a shortcut are drive C paths, as in links.
    static std::string Windows(const char* s) {
        const std::string text = s ? s : "";
        return !text.empty() && text[0] == '/' ? WindowsFromPosixPath(text) : text;
    }
    static std::string Local(const std::string& path) { return PosixFromWindowsPath(path).value_or(path); }
    std::string Value(const char* key) const { return ini_.Get(kSection, key).value_or(""); }
    // A value is one line of the file: a line break in it would end the key
    // there and start whatever followed as keys of their own.
    static bool OneLine(const char* s) { return !s || !std::strpbrk(s, "\r\n"); }
    HRESULT SetOrRemove(const char* key, const char* value) {
        if (!OneLine(value)) return E_INVALIDARG;
        if (value && *value) ini_.Set(kSection, key, value);
        else ini_.Remove(kSection, key);
        return S_OK;
    }

    IniFile ini_;
    std::string file_;
};

}  // namespace

IUnknown* detail::NewInternetShortcut() { return static_cast<IUniformResourceLocatorA*>(new InternetShortcut); }

}  // namespace platform::shell
