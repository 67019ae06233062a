// The classes and global methods `rbhost inspect ZPXTidewirePlugin` lists, in
// its order, each as "class Name" or "global Declaration".
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Empty when rbhost could not be run or failed.
inline std::vector<std::string> InspectedRegistrations() {
    const std::string cmd = std::string(std::getenv("RB_BUILD_DIR")) + "/bin/rbhost inspect ZPXTidewirePlugin";
    FILE* out = ::popen(cmd.c_str(), "r");
    if (!out) return {};
    std::vector<std::string> top;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::string l(line);
        if (l.rfind("global ", 0) != 0 && l.rfind("class ", 0) != 0) continue;
        l = l.substr(0, std::min(l.find(" ["), l.find(" (")));
        while (!l.empty() && (l.back() == ' ' || l.back() == '\n')) l.pop_back();
        top.push_back(l);
    }
    if (::pclose(out) != 0) return {};
    return top;
}
