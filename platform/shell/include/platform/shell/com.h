// A small in-process COM: CoInitialize, CoCreateInstance and the shell's
// link objects, with Windows' identifiers, interface layouts (IUnknown first,
// methods in vtable order) and HRESULTs. The objects are real: shell links
// are Shell Link files and Internet shortcuts INI files (their formats are
// in shell_link_format.h and url_file_format.h). Text of the "A" interfaces
// is UTF-8; paths are POSIX paths, kept in links as drive C paths.
#pragma once
#include <cstdint>

#include "platform/files/files.h"

namespace platform::shell {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BOOL = int32_t;
using HWND = uint32_t;
using OLECHAR = char16_t;

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
bool operator==(const GUID& a, const GUID& b);

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT HResultFromWin32(DWORD code) { return code ? static_cast<HRESULT>(0x80070000u | (code & 0xFFFF)) : S_OK; }
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD STGM_READ = 0;
constexpr DWORD STGM_READWRITE = 2;
constexpr DWORD SLGP_SHORTPATH = 1;
constexpr DWORD SLR_NO_UI = 1;
constexpr DWORD SLR_ANY_MATCH = 2;
constexpr DWORD SLR_NOSEARCH = 0x10;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWMINNOACTIVE = 7;

extern const GUID CLSID_ShellLink;
extern const GUID CLSID_InternetShortcut;
extern const GUID IID_IUnknown;
extern const GUID IID_IShellLinkA;
extern const GUID IID_IPersistFile;
extern const GUID IID_IUniformResourceLocatorA;

struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IPersistFile : IUnknown {
    virtual HRESULT GetClassID(GUID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(const OLECHAR* fileName, DWORD mode) = 0;
    virtual HRESULT Save(const OLECHAR* fileName, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(const OLECHAR* fileName) = 0;
    virtual HRESULT GetCurFile(OLECHAR** fileName) = 0;  // free with CoTaskMemFree
};

struct IShellLinkA : IUnknown {
    virtual HRESULT GetPath(char* file, int cch, files::WIN32_FIND_DATAA* findData, DWORD flags) = 0;
    virtual HRESULT GetIDList(void** idList) = 0;
    virtual HRESULT SetIDList(const void* idList) = 0;
    virtual HRESULT GetDescription(char* name, int cch) = 0;
    virtual HRESULT SetDescription(const char* name) = 0;
    virtual HRESULT GetWorkingDirectory(char* dir, int cch) = 0;
    virtual HRESULT SetWorkingDirectory(const char* dir) = 0;
    virtual HRESULT GetArguments(char* args, int cch) = 0;
    virtual HRESULT SetArguments(const char* args) = 0;
    virtual HRESULT GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT SetHotkey(WORD hotkey) = 0;
    virtual HRESULT GetShowCmd(int* showCmd) = 0;
    virtual HRESULT SetShowCmd(int showCmd) = 0;
    virtual HRESULT GetIconLocation(char* iconPath, int cch, int* index) = 0;
    virtual HRESULT SetIconLocation(const char* iconPath, int index) = 0;
    virtual HRESULT SetRelativePath(const char* path, DWORD reserved) = 0;
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT SetPath(const char* file) = 0;
};

struct IUniformResourceLocatorA : IUnknown {
    virtual HRESULT SetURL(const char* url, DWORD flags) = 0;
    virtual HRESULT GetURL(char** url) = 0;  // free with CoTaskMemFree
    virtual HRESULT InvokeCommand(void* info) = 0;
};

// Per thread: S_OK the first time, S_FALSE when already initialised.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** out);
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* p);

// Objects alive now (for leak checks).
size_t LiveComObjects();

}  // namespace platform::shell
