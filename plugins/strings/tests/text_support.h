// Helpers the string tests share: UTF-8 <-> UTF-16 for writing cases, and
// running python3 as an oracle on files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/buffer.h"

namespace strtest {

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view units);

inline std::string Str(const strcore::Bytes& b) { return b.str(); }
inline std::u16string Str(const strcore::Units& u) { return u.str(); }

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path(std::string_view name) const;
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;

private:
    std::string dir_;
};

// Runs python3 with the script; returns its exit status.
int RunPython(const TempDir& dir, std::string_view script);

// Deterministic pseudo-random bytes.
std::string RandomBytes(size_t n, uint32_t seed);

}  // namespace strtest
