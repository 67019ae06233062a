// What hosts of 5.5, 2006.04, 2019 and 3000 see of the deliverable, through
// `rbhost inspect`: classes and extension in order, and the members each
// version keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rbtest/run_command.h"

namespace {

std::vector<std::string> Inspect(const std::string& version) {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string cmd = build + "/bin/rbhost inspect --host-version " + version + " " + build +
                            "/plugins/libZPXLargeStreamPlugin.so 2>&1";
    std::vector<std::string> lines;
    std::istringstream in(rbtest::CommandOutput(cmd));
    std::string line;
    std::getline(in, line);  // the plug-in's path
    while (std::getline(in, line)) {
        const size_t flags = line.find("  [");
        lines.push_back(flags == std::string::npos ? line : line.substr(0, flags));
    }
    return lines;
}

const std::vector<std::string> kProperties = {
    "  property Length as Int64",       "  property Position as Int64", "  property CanWrite as Boolean",
    "  property NoCache as Boolean",    "  property LittleEndian as Boolean", "  property EOF as Boolean",
    "  property Length as Double",      "  property Position as Double"};
const std::vector<std::string> kMethods = {
    "  method Allocate(count as int64, flags as integer) as int64",
    "  method Flush",
    "  method Close",
    "  method ReadBlock(count as integer) as memoryblock",
    "  method WriteBlock(data as memoryblock,count as integer)",
    "  method Read(count as integer) as string",
    "  method Write(data as string)",
    "  method ReadByte as Integer",
    "  method WriteByte(data as Integer)",
    "  method ReadLong as Integer",
    "  method WriteLong(data as Integer)",
    "  method ReadShort as Integer",
    "  method WriteShort(data as Integer)",
    "  method ReadPString as string",
    "  method WritePString(data as string)",
    "  method Allocate(count as double, flags as integer) as double"};
const std::vector<std::string> kExtension = {
    "  method CompressedFileLengthZPX as double",
    "  method PhysicalFileDataLengthZPX as double",
    "  method LogicalFileDataLengthZPX as double",
    "  method PhysicalFileResLengthZPX as double",
    "  method LogicalFileResLengthZPX as double",
    "  method PhysicalFileTotalLengthZPX as double",
    "  method LogicalFileTotalLengthZPX as double",
    "  method OpenAsLargeBinaryStreamZPX(write as Boolean) as LargeBinaryStreamZPX",
    "  method CreateLargeBinaryStreamZPX(MacType as string, MacCreator as string) as LargeBinaryStreamZPX",
    "  method IsCompressedFileZPX as boolean",
    "  method IsEncryptedFileZPX as boolean",
    "  method OpenAsResStreamZPX(write as Boolean) as ResStreamZPX",
    "  method CreateResStreamZPX(MacType as string, MacCreator as string) as ResStreamZPX",
    "  method DeleteResourceForkZPX",
    "  method DeleteDataForkZPX",
    "  method CompressedFileLengthZPX as int64",
    "  method PhysicalFileDataLengthZPX as int64",
    "  method LogicalFileDataLengthZPX as int64",
    "  method PhysicalFileResLengthZPX as int64",
    "  method LogicalFileResLengthZPX as int64",
    "  method PhysicalFileTotalLengthZPX as int64",
    "  method LogicalFileTotalLengthZPX as int64"};

std::vector<std::string> Slice(const std::vector<std::string>& all, size_t first, size_t count) {
    return {all.begin() + first, all.begin() + first + count};
}

std::vector<std::string> Expected(const std::string& version, size_t propFirst, size_t propCount, size_t methFirst,
                                  size_t methCount, size_t extFirst, size_t extCount) {
    std::vector<std::string> out{"interface version 9, host version " + version,
                                 "class LargeBinaryStreamZPX (flags 4, instance data 16 bytes)"};
    for (auto& l : Slice(kProperties, propFirst, propCount)) out.push_back(l);
    out.push_back("  property LastErrorCode as Integer");
    for (auto& l : Slice(kMethods, methFirst, methCount)) out.push_back(l);
    out.push_back("class ResStreamZPX inherits LargeBinaryStreamZPX (flags 4, instance data 0 bytes)");
    out.push_back("extension of folderitem (host class FolderItem, flags 4)");
    for (auto& l : Slice(kExtension, extFirst, extCount)) out.push_back(l);
    return out;
}

TEST(Registration, Host5_5GetsTheDoubleMembers) {
    EXPECT_EQ(Inspect("5.5"), Expected("5.5", 2, 6, 1, 15, 0, 15));
}

TEST(Registration, Host2006_04GetsTheInt64Members) {
    EXPECT_EQ(Inspect("2006.04"), Expected("2006.04", 0, 6, 0, 15, 7, 15));
}

TEST(Registration, Host2019GetsTheInt64Members) {
    EXPECT_EQ(Inspect("2019"), Expected("2019", 0, 6, 0, 15, 7, 15));
}

TEST(Registration, Host3000GetsEveryMember) {
    EXPECT_EQ(Inspect("3000"), Expected("3000", 0, 8, 0, 16, 0, 22));
}

}  // namespace
