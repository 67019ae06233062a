// What WindowsShortCutZPX and WindowsInternetShortcutZPX write, outside
// readers read: the link format read independently in Python, and
// configparser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "rbtest/run_command.h"

namespace {

std::string WindowsPath(std::string posix) {
    for (char& c : posix)
        if (c == '/') c = '\\';
    return "C:" + posix;
}

// JSON's escaping of a backslash path.
std::string Json(std::string s) {
    std::string out;
    for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

TEST(ShortcutFiles, OutsideReadersReadWhatTheHostWrote) {
    char tmpl[] = "/tmp/rbshortcutsXXXXXX";
    const std::string folder = mkdtemp(tmpl);
    std::ofstream(folder + "/target.txt") << "0123456789";
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string source = std::getenv("RB_SOURCE_DIR");
    EXPECT_EQ(rbtest::CommandLine(build + "/bin/rbhost run --plugins " + build + "/plugins " + source +
                                  "/plugins/windows/tests/make_shortcuts.rbs " + folder + " 2>&1"),
              "True True\nTrue");

    const std::string lnk =
        rbtest::CommandLine("python3 " + source + "/platform/shell/tests/lnk_oracle.py " + folder + "/made.lnk");
    for (const std::string& field :
         {"\"target\": \"" + Json(WindowsPath(folder + "/target.txt")) + "\"", std::string("\"size\": 10"),
          std::string("\"show\": 7"), std::string("\"arguments\": \"-v \\\"x y\\\"\""),
          std::string("\"description\": \"made by the host\""),
          "\"working_dir\": \"" + Json(WindowsPath(folder)) + "\"",
          "\"icon_location\": \"" + Json(WindowsPath(folder + "/icon.ico")) + "\"", std::string("\"icon_index\": 5"),
          std::string("\"drive_type\": 3")})
        EXPECT_NE(lnk.find(field), std::string::npos) << field << " in " << lnk;

    const std::string url =
        rbtest::CommandLine("python3 " + source + "/platform/shell/tests/ini_oracle.py " + folder + "/made.url");
    EXPECT_EQ(url, "{\"InternetShortcut\": {\"ShowCommand\": \"3\", \"URL\": \"http://127.0.0.1:8080/page?q=1\", "
                   "\"WorkingDirectory\": \"" + Json(WindowsPath(folder)) + "\"}}");
    std::system(("rm -rf " + folder).c_str());
}

// A host program that sets no arguments and no working directory makes a
// link lnkinfo reads, and reads both back as "".
TEST(ShortcutFiles, ALinkWithoutArgumentsOrWorkingDirectoryIsReadByLnkinfo) {
    char tmpl[] = "/tmp/rbshortcutsXXXXXX";
    const std::string folder = mkdtemp(tmpl);
    std::ofstream(folder + "/target.txt") << "0123456789";
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string source = std::getenv("RB_SOURCE_DIR");
    EXPECT_EQ(rbtest::CommandLine(build + "/bin/rbhost run --plugins " + build + "/plugins " + source +
                                  "/plugins/windows/tests/bare_shortcut.rbs " + folder + " 2>&1"),
              "True\nTrue [] []");
    const std::string info = rbtest::CommandLine("lnkinfo " + folder + "/bare.lnk 2>&1; echo status $?");
    EXPECT_NE(info.find("Local path\t\t\t: " + WindowsPath(folder + "/target.txt")), std::string::npos) << info;
    EXPECT_EQ(info.find("arguments"), std::string::npos) << info;
    EXPECT_EQ(info.find("working directory"), std::string::npos) << info;
    EXPECT_EQ(info.substr(info.rfind('\n') + 1), "status 0") << info;
    std::system(("rm -rf " + folder).c_str());
}

}  // namespace
