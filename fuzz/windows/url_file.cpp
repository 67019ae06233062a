// Internet shortcut INI text: any text parses and writes back the same on a
// second round; a key set is the key read after writing and parsing again,
// and a key removed is gone. The first three bytes size the section, key
// and value taken from the input; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/shell/url_file_format.h"

namespace sh = platform::shell;

namespace {

// `text` without the bytes in `banned`.
std::string Without(std::string_view text, std::string_view banned) {
    std::string out;
    for (char c : text)
        if (banned.find(c) == std::string_view::npos) out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.size() < 3) return 0;
    size_t lengths[3] = {static_cast<size_t>(in[0] & 15), static_cast<size_t>(in[1] & 15), static_cast<size_t>(in[2] & 31)};
    in.remove_prefix(3);
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        parts[i] = in.substr(0, lengths[i]);
        in.remove_prefix(parts[i].size());
    }
    // What a caller may set: one line each, a key that reads as a key, and
    // a value without the blanks that reading trims.
    const std::string section = Without(parts[0], std::string_view("\r\n\0", 3));
    const std::string key = Without(parts[1], std::string_view("\r\n=[;# \t\0", 9));
    const std::string value = Without(parts[2], std::string_view("\r\n \t\0", 5));

    const std::string once = sh::IniFile::Parse(in).Text();
    auto ini = sh::IniFile::Parse(once);
    Require(ini.Text() == once, "written text parses to itself");
    if (key.empty()) return 0;
    ini.Set(section, key, value);
    const auto reread = sh::IniFile::Parse(ini.Text());
    Require(reread.Get(section, key) == value, "a key set reads back");
    ini.Remove(section, key);
    Require(!sh::IniFile::Parse(ini.Text()).Get(section, key).has_value(), "a key removed is gone");
    return 0;
}
