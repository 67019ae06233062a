// The mount table: any text parses to no more entries than it has lines,
// and the entries written back as mountinfo lines (escaped as the kernel
// escapes) parse to the same entries.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/volumes/volumes.h"

namespace v = platform::volumes;

namespace {

std::string Escaped(const std::string& field) {
    std::string out;
    for (unsigned char c : field) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Same(const v::MountEntry& a, const v::MountEntry& b) {
    return a.major == b.major && a.minor == b.minor && a.root == b.root && a.mountPoint == b.mountPoint &&
           a.options == b.options && a.fsType == b.fsType && a.source == b.source && a.superOptions == b.superOptions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto table = v::ParseMountInfo(text);
    size_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    Require(table.size() <= lines, "no more entries than lines");
    std::string again;
    for (const auto& e : table) {
        again += "1 0 " + std::to_string(e.major) + ":" + std::to_string(e.minor) + " " + Escaped(e.root) + " " +
                 Escaped(e.mountPoint) + " " + e.options + " - " + e.fsType + " " + Escaped(e.source);
        if (!e.superOptions.empty()) again += " " + e.superOptions;
        again += "\n";
    }
    const auto reread = v::ParseMountInfo(again);
    Require(reread.size() == table.size(), "every entry written reads back");
    for (size_t i = 0; i < table.size(); ++i) Require(Same(reread[i], table[i]), "the same entry");
    for (const auto& e : table) Require(v::MountAt(table, e.mountPoint).has_value(), "each mount point is found");
    return 0;
}
