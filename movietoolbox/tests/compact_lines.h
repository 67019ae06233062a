// ffprobe's and exiftool's line output split into fields: ffprobe's
// "-of compact" lines ("section|key=value|...") and exiftool's
// "[Group] Name : value" lines.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace mtbtest {

using Fields = std::map<std::string, std::string>;

/// One map per line of `output`, keys as ffprobe prints them ("tag:title").
inline std::vector<Fields> CompactLines(const std::string& output) {
    std::vector<Fields> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        Fields fields;
        size_t p = 0;
        while (p < line.size()) {
            size_t bar = line.find('|', p);
            if (bar == std::string::npos) bar = line.size();
            const std::string field = line.substr(p, bar - p);
            p = bar + 1;
            const size_t eq = field.find('=');
            if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
        }
        if (!fields.empty()) lines.push_back(std::move(fields));
    }
    return lines;
}

/// "[Group] Name : value" lines of `exiftool -a -G1 -s` as "Group:Name" -> value
/// (a repeated name keeps its first value).
inline Fields ExifLines(const std::string& output) {
    Fields fields;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        const size_t close = line.find(']'), colon = line.find(" : ");
        if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
        std::string name = line.substr(close + 1, colon - close - 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        fields.emplace(line.substr(1, close - 1) + ":" + name, line.substr(colon + 3));
    }
    return fields;
}

}  // namespace mtbtest
