// Internet shortcuts (.url) as INI text that keeps what it does not know:
// sections, keys, comments and blank lines come back out as they went in,
// and writing uses CRLF line ends as Windows does.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

constexpr const char* kInternetShortcutSection = "InternetShortcut";

class IniFile {
public:
    // Any text parses: lines that are neither sections nor keys are kept.
    static IniFile Parse(std::string_view text);

    // Section and key names compare without regard to ASCII case.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Replaces the key's first value, or adds it at the end of the section
    // (adding the section at the end of the file when it is missing).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    void Remove(std::string_view section, std::string_view key);

    std::string Text() const;

private:
    struct Line {
        std::string section;  // the section it belongs to
        std::string key;      // empty: kept as raw text
        std::string value;
        std::string raw;
        bool header = false;
    };
    std::vector<Line> lines_;
};

}  // namespace platform::shell
