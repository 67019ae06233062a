// /proc/self/mountinfo: parsing and lookup by mount point; drive letters.
#include <cctype>

#include "platform/volumes/volumes.h"

namespace platform::volumes {
namespace {

// Undoes the kernel's octal escapes (\040 space, \011 tab, \012, \134).
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseDevice(std::string_view text, uint32_t& major, uint32_t& minor) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
    uint64_t parts[2] = {0, 0};
    std::string_view pieces[2] = {text.substr(0, colon), text.substr(colon + 1)};
    for (int p = 0; p < 2; ++p) {
        for (char c : pieces[p]) {
            if (c < '0' || c > '9') return false;
            parts[p] = parts[p] * 10 + static_cast<uint64_t>(c - '0');
            if (parts[p] > 0xFFFFFFFFu) return false;
        }
    }
    major = static_cast<uint32_t>(parts[0]);
    minor = static_cast<uint32_t>(parts[1]);
    return true;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const auto f = Fields(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        if (f.size() < 6 || dash + 2 >= f.size()) continue;
        MountEntry e;
        if (!ParseDevice(f[2], e.major, e.minor)) continue;
        e.root = Unescape(f[3]);
        e.mountPoint = Unescape(f[4]);
        e.options = std::string(f[5]);
        e.fsType = std::string(f[dash + 1]);
        e.source = Unescape(f[dash + 2]);
        if (dash + 3 < f.size()) e.superOptions = std::string(f[dash + 3]);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<MountEntry> MountAt(const std::vector<MountEntry>& table, const std::string& folder) {
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->mountPoint == folder) return *it;
    return std::nullopt;
}

std::optional<std::string> RootFolder(std::string_view root) {
    if (root.size() == 3 && (root[0] == 'C' || root[0] == 'c') && root[1] == ':' && (root[2] == '\\' || root[2] == '/'))
        return std::string("/");
    if (root.size() >= 2 && root[1] == ':' && std::isalpha(static_cast<unsigned char>(root[0]))) return std::nullopt;
    if (root.empty() || root[0] != '/') return std::nullopt;
    return std::string(root);
}

}  // namespace platform::volumes
