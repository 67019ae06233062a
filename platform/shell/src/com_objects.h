// What the COM objects share: the factories, the live count, text and file
// helpers.
#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "platform/shell/com.h"

namespace platform::shell::detail {

IUnknown* NewShellLink();
IUnknown* NewInternetShortcut();

std::atomic<size_t>& LiveCount();

// A reference count that keeps the live count.
class RefCount {
public:
    RefCount() { ++LiveCount(); }
    ~RefCount() { --LiveCount(); }
    ULONG Add() { return ++count_; }
    ULONG Drop() { return --count_; }

private:
    std::atomic<ULONG> count_{1};
};

template <typename Interface>
const GUID& InterfaceId();
template <>
inline const GUID& InterfaceId<IShellLinkA>() { return IID_IShellLinkA; }
template <>
inline const GUID& InterfaceId<IPersistFile>() { return IID_IPersistFile; }
template <>
inline const GUID& InterfaceId<IUniformResourceLocatorA>() { return IID_IUniformResourceLocatorA; }

// IUnknown for an object of the given interfaces: the first also answers
// for IUnknown, and the last Release deletes the object.
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == InterfaceId<First>()) *out = static_cast<First*>(this);
        else ((iid == InterfaceId<Rest>() ? (*out = static_cast<Rest*>(this), true) : false) || ...);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Add(); }
    ULONG Release() override {
        const ULONG n = refs_.Drop();
        if (n == 0) delete this;
        return n;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    RefCount refs_;
};

std::string Utf8(const OLECHAR* wide);  // null reads as ""

// Copies with its zero, cut to the buffer as Windows' getters do.
HRESULT CopyOut(const std::string& text, char* buffer, int cch);

// Whole-file reads and writes with Windows' errors as HRESULTs.
HRESULT ReadWholeFile(const std::string& path, std::string& bytes);
HRESULT WriteWholeFile(const std::string& path, const std::string& bytes);

// IPersistFile's common steps: the class ID written out; the file a Load
// names, read whole; the path a Save writes (the name given, else the
// current file; neither is E_INVALIDARG).
HRESULT ClassIdOut(const GUID& clsid, GUID* out);
HRESULT LoadNamedFile(const OLECHAR* name, std::string& path, std::string& bytes);
HRESULT SavePath(const OLECHAR* name, const std::string& current, std::string& path);

// A POSIX path as given, absolute; "C:\..." turned into its POSIX form.
std::optional<std::string> PosixPath(const std::string& path);

}  // namespace platform::shell::detail
