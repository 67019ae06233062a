// What we write, the outside readers of links read field by field: lnkinfo
// (libyal's liblnk) and exiftool, on a link with every field we write and on
// a loaded link saved again with its ID list and an extra block we do not know.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell/shell_link_format.h"
#include "rbtest/run_command.h"
#include "sample_links.h"

namespace {

namespace sh = platform::shell;
using namespace shelltest;

class LinkReaders : public ::testing::Test {
protected:
    void SetUp() override { path_ = "/tmp/rblinkreaders_" + std::to_string(getpid()) + ".lnk"; }
    void TearDown() override { std::remove(path_.c_str()); }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

    // lnkinfo's "name : value" lines; names met twice keep each value.
    std::multimap<std::string, std::string> Lnkinfo() const {
        std::multimap<std::string, std::string> out;
        std::istringstream in(rbtest::CommandOutput("lnkinfo " + path_));
        for (std::string line; std::getline(in, line);) {
            const size_t colon = line.find(": ");
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            name.erase(0, name.find_first_not_of('\t'));
            name.erase(name.find_last_not_of("\t ") + 1);
            out.emplace(name, line.substr(colon + 2));
        }
        return out;
    }
    std::string LnkinfoOne(const std::string& name) const {
        const auto all = Lnkinfo();
        const auto it = all.find(name);
        return it == all.end() ? "(missing)" : it->second;
    }
    // exiftool's values of the tags, numeric, one line each in the order asked.
    std::vector<std::string> Exiftool(const std::vector<std::string>& tags) const {
        std::string command = "TZ=UTC exiftool -s3 -n";
        for (const auto& t : tags) command += " -LNK:" + t;
        std::istringstream in(rbtest::CommandOutput(command + " " + path_));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::string path_;
};

TEST_F(LinkReaders, EveryFieldOfAFullLink) {
    Write(sh::WriteShellLink(FullLink()));
    const auto l = Lnkinfo();
    const std::pair<const char*, const char*> expected[] = {
        {"Creation time", "Jun 18, 2022 04:26:40.000000000 UTC"},
        {"Access time", "Jun 18, 2022 04:26:40.000000100 UTC"},
        {"Modification time", "Jun 18, 2022 04:26:40.000000200 UTC"},
        {"File size", "4096 bytes"},
        {"Icon index", "3"},
        {"File attribute flags", "0x00000020"},
        {"Drive type", "Fixed (3)"},
        {"Drive serial number", "0x13ff47c9"},
        {"Volume label", "root"},
        {"Local path", "C:\\tmp\\Grüße\\a.txt"},
        {"Description", "a description — with UTF-8"},
        {"Relative path", ".\\a.txt"},
        {"Working directory", "C:\\tmp"},
        {"Command line arguments", "--flag \"quoted arg\""},
        {"Icon location", "C:\\icons\\app.ico"},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(l.count(name), 1u) << name;
        EXPECT_EQ(l.find(name)->second, value) << name;
    }
    // This lnkinfo prints the file size in place of the show command and the
    // hot key; exiftool reads those two, and everything once more.
    EXPECT_EQ(Exiftool({"Flags", "FileAttributes", "TargetFileSize", "IconIndex", "RunWindow", "HotKey", "DriveType",
                        "DriveSerialNumber", "VolumeLabel", "LocalBasePath", "Description", "RelativePath",
                        "WorkingDirectory", "CommandLineArguments", "IconFileName", "CreateDate", "ModifyDate"}),
              (std::vector<std::string>{"254", "32", "4096", "3", "7", "577", "3", "335497161", "root",
                                        "C:\\tmp\\Grüße\\a.txt", "a description — with UTF-8", ".\\a.txt", "C:\\tmp",
                                        "--flag \"quoted arg\"", "C:\\icons\\app.ico", "2022:06:18 04:26:40+00:00",
                                        "2022:06:18 04:26:40+00:00"}));
}

TEST_F(LinkReaders, ALoadedLinkSavedAgainKeepsItsIdListAndExtraBlock) {
    std::string bytes = Header(0x1 | 0x4);  // ID list and an ANSI description
    const std::string list = SampleIdList();
    Put16(bytes, static_cast<uint32_t>(list.size()));
    bytes += list;
    Put16(bytes, 4);
    bytes += "ansi";
    Put32(bytes, 12);
    Put32(bytes, 0xA0000099);
    Put32(bytes, 0xDEADBEEF);
    Put32(bytes, 0);
    auto link = sh::ReadShellLink(bytes);
    ASSERT_TRUE(link.has_value());
    Write(sh::WriteShellLink(*link));
    const auto l = Lnkinfo();
    std::vector<std::string> names;
    for (auto [it, end] = l.equal_range("Name"); it != end; ++it) names.push_back(it->second);
    EXPECT_EQ(names, (std::vector<std::string>{"test", "ALONGN~1.TXT"}));
    EXPECT_EQ(LnkinfoOne("Volume name"), "C:\\");
    EXPECT_EQ(LnkinfoOne("Local path"), "C:\\test\\a long name.txt");
    EXPECT_EQ(LnkinfoOne("Description"), "ansi");
    EXPECT_EQ(Exiftool({"Flags", "LocalBasePath", "Description", "TargetFileSize"}),
              (std::vector<std::string>{"135", "C:\\test\\a long name.txt", "ansi", "1234"}));
    // The block we do not know comes out as it went in.
    EXPECT_EQ(sh::ReadShellLink(sh::WriteShellLink(*link))->extraBlocks, link->extraBlocks);
}

// The shell writes no string for an empty value and leaves its flag clear;
// lnkinfo refuses a flagged string of no characters ("missing UTF-16 stream
// value"). Each string field emptied in turn: the file reads whole, the
// field is absent, and it reads back as "".
TEST_F(LinkReaders, AnEmptyStringIsLeftOutWithItsFlag) {
    using Field = std::optional<std::string> sh::ShellLinkData::*;
    const struct {
        Field field;
        uint32_t flag;
        const char* lnkinfoName;
    } cases[] = {
        {&sh::ShellLinkData::arguments, sh::kHasArguments, "Command line arguments"},
        {&sh::ShellLinkData::workingDir, sh::kHasWorkingDir, "Working directory"},
        {&sh::ShellLinkData::description, sh::kHasName, "Description"},
        {&sh::ShellLinkData::relativePath, sh::kHasRelativePath, "Relative path"},
        {&sh::ShellLinkData::iconLocation, sh::kHasIconLocation, "Icon location"},
    };
    for (const auto& c : cases) {
        sh::ShellLinkData link = FullLink();
        link.*c.field = "";
        const std::string bytes = sh::WriteShellLink(link);
        const uint32_t flags = static_cast<unsigned char>(bytes[20]) | static_cast<unsigned char>(bytes[21]) << 8;
        EXPECT_EQ(flags & c.flag, 0u) << c.lnkinfoName;
        Write(bytes);
        EXPECT_EQ(std::system(("lnkinfo " + path_ + " >/dev/null 2>&1").c_str()), 0) << c.lnkinfoName;
        const auto l = Lnkinfo();
        EXPECT_EQ(l.count(c.lnkinfoName), 0u) << c.lnkinfoName;
        EXPECT_EQ(LnkinfoOne("Local path"), "C:\\tmp\\Grüße\\a.txt") << c.lnkinfoName;
        const auto back = sh::ReadShellLink(bytes);
        ASSERT_TRUE(back.has_value()) << c.lnkinfoName;
        EXPECT_EQ(((*back).*c.field).value_or(""), "") << c.lnkinfoName;
        EXPECT_EQ(back->arguments.value_or(""), link.arguments.value_or("")) << c.lnkinfoName;
        EXPECT_EQ(back->iconLocation.value_or(""), link.iconLocation.value_or("")) << c.lnkinfoName;
    }
}

}  // namespace
