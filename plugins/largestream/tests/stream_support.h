// Shared by the stream tests: a temporary folder, files by path, Python's
// struct as the oracle.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "rbtest/run_command.h"

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "largestream-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& leaf) const { return path_ + "/" + leaf; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each output line of struct_oracle.py: format -> the rest of the line.
inline std::map<std::string, std::string> StructOracle(const std::string& args) {
    const std::string script = std::string(std::getenv("RB_SOURCE_DIR")) + "/plugins/largestream/tests/struct_oracle.py";
    std::map<std::string, std::string> out;
    std::istringstream lines(rbtest::CommandOutput("python3 " + script + " " + args));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return out;
}
