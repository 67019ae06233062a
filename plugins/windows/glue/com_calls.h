// What the shortcut classes share around the COM objects: the library's
// initialisation for one method, interfaces given back at scope end, and
// the link file's path in UTF-16.
#pragma once
#include <optional>
#include <string>

#include "platform/shell/com.h"
#include "rbsdk/values.h"

namespace windows {

namespace com = platform::shell;

// CoInitialize for one method; CoUninitialize at the end when it succeeded.
class ComScope {
public:
    ComScope() : hr_(com::CoInitialize(nullptr)) {}
    ~ComScope() {
        if (com::Succeeded(hr_)) com::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    com::HRESULT hr_;
};

// An interface pointer released when the scope ends.
template <typename I>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void** out() { return reinterpret_cast<void**>(&p_); }

private:
    I* p_ = nullptr;
};

// A string property's bytes for the "A" interfaces: null for nil.
class AnsiArg {
public:
    explicit AnsiArg(HostString s);
    const char* get() const { return nil_ ? nullptr : text_.c_str(); }

private:
    std::string text_;
    bool nil_;
};

// Location as the file calls take it: converted from the ANSI code page,
// at most 260 characters; nullopt for nil or what does not fit.
std::optional<std::u16string> WidePath(HostString location);

}  // namespace windows
