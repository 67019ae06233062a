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

std::string Utf8(const OLECHAR* wide);  // null reads as ""

// Copies with its zero, cut to the buffer as Windows' getters do.
HRESULT CopyOut(const std::string& text, char* buffer, int cch);

// Whole-file reads and writes with Windows' errors as HRESULTs.
HRESULT ReadWholeFile(const std::string& path, std::string& bytes);
HRESULT WriteWholeFile(const std::string& path, const std::string& bytes);

// A POSIX path as given, absolute; "C:\..." turned into its POSIX form.
std::optional<std::string> PosixPath(const std::string& path);

}  // namespace platform::shell::detail
