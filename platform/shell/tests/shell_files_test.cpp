// Shell links and Internet shortcuts as files: what we write, an outside
// reader reads (the format read independently in Python; configparser);
// links built by hand from the format's documentation read back; truncated
// and hostile links read as nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shell/shell_link_format.h"
#include "platform/shell/url_file_format.h"
#include "rbtest/run_command.h"
#include "sample_links.h"

namespace {

namespace sh = platform::shell;
using namespace shelltest;

std::string TempFile(const std::string& bytes, const char* suffix) {
    const std::string path = "/tmp/rbshell_" + std::to_string(getpid()) + "_" + std::to_string(rand()) + suffix;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Oracle(const char* script, const std::string& path) {
    return rbtest::CommandLine(std::string("python3 ") + std::getenv("RB_SOURCE_DIR") + "/platform/shell/tests/" +
                               script + " " + path);
}

TEST(ShellLink, WhatWeWriteReadsBackWhole) {
    const auto l = FullLink();
    const auto r = sh::ReadShellLink(sh::WriteShellLink(l));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->target, l.target);
    EXPECT_EQ(r->driveSerial, l.driveSerial);
    EXPECT_EQ(r->volumeLabel, l.volumeLabel);
    EXPECT_EQ(r->description, l.description);
    EXPECT_EQ(r->relativePath, l.relativePath);
    EXPECT_EQ(r->workingDir, l.workingDir);
    EXPECT_EQ(r->arguments, l.arguments);
    EXPECT_EQ(r->iconLocation, l.iconLocation);
    EXPECT_EQ(r->showCommand, 7u);
    EXPECT_EQ(r->hotKey, 0x0241);
    EXPECT_EQ(r->writeTime, l.writeTime);
    EXPECT_EQ(r->fileSize, 4096u);
    EXPECT_EQ(r->iconIndex, 3);
}

TEST(ShellLink, AnOutsideReaderReadsEveryFieldWeWrite) {
    const std::string path = TempFile(sh::WriteShellLink(FullLink()), ".lnk");
    const std::string json = Oracle("lnk_oracle.py", path);
    std::remove(path.c_str());
    EXPECT_EQ(json,
              "{\"access\": 133000000000000001, \"arguments\": \"--flag \\\"quoted arg\\\"\", \"attributes\": 32, "
              "\"creation\": 133000000000000000, \"description\": \"a description \\u2014 with UTF-8\", "
              "\"drive_type\": 3, \"extra\": [], \"flags\": 254, \"hotkey\": 577, \"icon_index\": 3, "
              "\"icon_location\": \"C:\\\\icons\\\\app.ico\", \"label\": \"root\", \"relative_path\": \".\\\\a.txt\", "
              "\"serial\": 335497161, \"show\": 7, \"size\": 4096, \"target\": \"C:\\\\tmp\\\\Gr\\u00fc\\u00dfe\\\\a.txt\", "
              "\"working_dir\": \"C:\\\\tmp\", \"write\": 133000000000000002}");
}

TEST(ShellLink, AnIdListOnlyLinkResolvesToItsPath) {
    const std::string list = SampleIdList();
    std::string bytes = Header(0x1);
    Put16(bytes, static_cast<uint32_t>(list.size()));
    bytes += list;
    Put32(bytes, 0);
    const auto r = sh::ReadShellLink(bytes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->target, "C:\\test\\a long name.txt");
    EXPECT_EQ(sh::PosixFromWindowsPath(r->target), "/test/a long name.txt");
    // Saved again, the ID list goes along unchanged.
    EXPECT_EQ(sh::ReadShellLink(sh::WriteShellLink(*r))->idList, r->idList);
}

TEST(ShellLink, AnsiStringsAndAnUnknownExtraBlock) {
    std::string bytes = Header(0x4 | 0x20, 5);  // name and arguments, not Unicode
    for (const std::string s : {"ansi description", "-x"}) {
        Put16(bytes, static_cast<uint32_t>(s.size()));
        bytes += s;
    }
    std::string block;
    Put32(block, 12);
    Put32(block, 0xA0000099);
    Put32(block, 0xDEADBEEF);
    bytes += block;
    Put32(bytes, 0);
    const auto r = sh::ReadShellLink(bytes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->description, "ansi description");
    EXPECT_EQ(r->arguments, "-x");
    EXPECT_FALSE(r->workingDir.has_value());
    EXPECT_EQ(r->showCommand, 1u);  // 5 is no show command a link keeps
    ASSERT_EQ(r->extraBlocks.size(), 1u);
    const auto again = sh::ReadShellLink(sh::WriteShellLink(*r));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->extraBlocks, r->extraBlocks);
    EXPECT_EQ(again->description, "ansi description");
}

TEST(ShellLink, TruncatedAndHostileLinksReadAsNothing) {
    const std::string good = sh::WriteShellLink(FullLink());
    // Every cut before the string data ends.
    for (size_t n = 0; n + 4 < good.size(); ++n)
        EXPECT_FALSE(sh::ReadShellLink(good.substr(0, n)).has_value()) << n;
    struct Damage {
        size_t at;
        uint32_t value;
    } damages[] = {
        {0, 0x4D},          // header size
        {4, 0},             // class identifier
        {0x4C, 0xFFFFFFF0}, // link info size past the end
        {0x4C + 12, 0xFFFF0000},  // volume offset outside the link info
        {0x4C + 28, 0x7FFFFFFF},  // Unicode path offset outside
    };
    for (const auto& d : damages) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) bad[d.at + i] = static_cast<char>(d.value >> (8 * i));
        EXPECT_FALSE(sh::ReadShellLink(bad).has_value()) << d.at;
    }
    EXPECT_FALSE(sh::ReadShellLink(Header(0x1) + std::string("\xFF\xFF", 2)).has_value());
}

TEST(ShellLink, DriveCIsTheRootFileSystem) {
    EXPECT_EQ(sh::WindowsFromPosixPath("/tmp/a b"), "C:\\tmp\\a b");
    EXPECT_EQ(sh::WindowsFromPosixPath("/"), "C:\\");
    EXPECT_EQ(sh::PosixFromWindowsPath("C:\\tmp\\x"), "/tmp/x");
    EXPECT_EQ(sh::PosixFromWindowsPath("c:\\"), "/");
    EXPECT_FALSE(sh::PosixFromWindowsPath("D:\\x").has_value());
    EXPECT_FALSE(sh::PosixFromWindowsPath("\\\\server\\share").has_value());
}

TEST(InternetShortcut, ConfigparserReadsWhatWeWriteAndUnknownContentSurvives) {
    auto ini = sh::IniFile::Parse(
        "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n; a comment\r\n[InternetShortcut]\r\n"
        "URL=http://old.example/\r\nIDList=\r\n");
    ini.Set(sh::kInternetShortcutSection, "URL", "http://127.0.0.1:8080/a?b=c&d=%20");
    ini.Set(sh::kInternetShortcutSection, "WorkingDirectory", "C:\\tmp");
    ini.Set(sh::kInternetShortcutSection, "ShowCommand", "7");
    ini.Set("InternetShortcut", "IconFile", "C:\\icons\\a.ico");
    ini.Set("internetshortcut", "IconIndex", "2");
    const std::string text = ini.Text();
    EXPECT_NE(text.find("; a comment\r\n"), std::string::npos);
    const std::string path = TempFile(text, ".url");
    const std::string json = Oracle("ini_oracle.py", path);
    std::remove(path.c_str());
    EXPECT_EQ(json,
              "{\"InternetShortcut\": {\"IDList\": \"\", \"IconFile\": \"C:\\\\icons\\\\a.ico\", \"IconIndex\": \"2\", "
              "\"ShowCommand\": \"7\", \"URL\": \"http://127.0.0.1:8080/a?b=c&d=%20\", \"WorkingDirectory\": "
              "\"C:\\\\tmp\"}, \"{000214A0-0000-0000-C000-000000000046}\": {\"Prop3\": \"19,11\"}}");
    const auto again = sh::IniFile::Parse(text);
    EXPECT_EQ(again.Get("InternetShortcut", "url"), "http://127.0.0.1:8080/a?b=c&d=%20");
    EXPECT_EQ(again.Get("{000214A0-0000-0000-C000-000000000046}", "Prop3"), "19,11");
}

TEST(InternetShortcut, ANewFileGetsItsSection) {
    auto ini = sh::IniFile::Parse("");
    ini.Set(sh::kInternetShortcutSection, "URL", "file:///tmp/x");
    EXPECT_EQ(ini.Text(), "[InternetShortcut]\r\nURL=file:///tmp/x\r\n");
    ini.Remove(sh::kInternetShortcutSection, "URL");
    EXPECT_FALSE(ini.Get(sh::kInternetShortcutSection, "URL").has_value());
}

}  // namespace
