// `rbhost run` on what is not a program, and on programs an editor saved
// with a byte-order mark.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rbtest/rbhost_command.h"

namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    fs::path d = fs::temp_directory_path() / ("rbrun-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

fs::path Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

TEST(RunCommand, WhatIsNotARegularFileIsRefusedWithTheReason) {
    const fs::path dir = TempDir();
    struct Case { std::string path, why; } cases[] = {
        {dir.string(), "it is a directory"},
        {"/dev/zero", "it is not a regular file"},
        {(dir / "missing.rbs").string(), "no such file"},
    };
    for (const auto& c : cases) {
        auto r = rbtest::RunRbhost("run " + c.path, true);
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_NE(r.out.find("cannot read " + c.path + ": " + c.why), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}

TEST(RunCommand, AByteOrderMarkIsNotProgramText) {
    const fs::path dir = TempDir();
    auto r = rbtest::RunRbhost("run " + Write(dir / "bom.rbs", "\xEF\xBB\xBFPrint \"marked\"\n").string(), true);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "marked\n");
    fs::remove_all(dir);
}

TEST(RunCommand, QuitKeepsItsStatusOrRefusesOneTheSystemWouldCut) {
    const fs::path dir = TempDir();
    struct Case { const char* status; int exit; } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"256", 1}, {"-1", 1}};
    for (const auto& c : cases) {
        auto r = rbtest::RunRbhost("run " + Write(dir / "quit.rbs", std::string("Quit ") + c.status + "\n").string(), true);
        EXPECT_EQ(r.status, c.exit) << c.status << ": " << r.out;
    }
    fs::remove_all(dir);
}

}  // namespace
