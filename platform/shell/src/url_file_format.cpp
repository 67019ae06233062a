// INI text: parse, look up, change and write back without losing lines.
#include "platform/shell/url_file_format.h"

#include <algorithm>
#include <cctype>

namespace platform::shell {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        pos = end + 1;
        Line line;
        line.raw = std::string(raw);
        const std::string_view t = Trim(raw);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = std::string(t.substr(1, t.size() - 2));
            line.header = true;
        } else if (const size_t eq = t.find('='); eq != std::string_view::npos && eq > 0 && t[0] != ';' && t[0] != '#') {
            line.key = std::string(Trim(t.substr(0, eq)));
            line.value = std::string(Trim(t.substr(eq + 1)));
        }
        line.section = section;
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    for (const auto& l : lines_)
        if (!l.header && !l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) return l.value;
    return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    for (auto& l : lines_) {
        if (!l.header && !l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) {
            l.value = std::string(value);
            l.raw = l.key + "=" + l.value;
            return;
        }
    }
    // After the section's last key, or a new section at the end.
    auto at = lines_.end();
    bool found = false;
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (!SameName(it->section, section)) continue;
        if (it->header) found = true;
        if (found && (it->header || !it->key.empty())) at = it + 1;
    }
    if (!found) {
        lines_.push_back(Line{std::string(section), "", "", "[" + std::string(section) + "]", true});
        at = lines_.end();
    }
    lines_.insert(at, Line{std::string(section), std::string(key), std::string(value),
                           std::string(key) + "=" + std::string(value), false});
}

void IniFile::Remove(std::string_view section, std::string_view key) {
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const Line& l) {
                                    return !l.header && !l.key.empty() && SameName(l.section, section) && SameName(l.key, key);
                                }),
                 lines_.end());
}

std::string IniFile::Text() const {
    std::string out;
    for (const auto& l : lines_) out += l.raw + "\r\n";
    return out;
}

}  // namespace platform::shell
