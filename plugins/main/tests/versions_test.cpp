// ZPXMainPlugin as hosts of different versions see it, each in a process of
// its own: the registration, and the reference-count word that moves with
// the version.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "rbtest/run_command.h"

namespace {

std::string Rbhost(const std::string& args) {
    const std::string cmd = std::string(std::getenv("RB_BUILD_DIR")) + "/bin/rbhost " + args + " 2>&1";
    return rbtest::CommandOutput(cmd);
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Every class, extension and global row, in the order of registration.
TEST(Versions, InspectListsTheBuiltRowsInOrder) {
    const std::string out = Rbhost("inspect ZPXMainPlugin");
    std::vector<std::string> seen;
    size_t at = 0;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = out.substr(at, end - at);
        if (line.starts_with("class ") || line.starts_with("extension ") || line.starts_with("global ")) seen.push_back(line);
    }
    const std::vector<std::string> expected = {
        "class StdoutZPX (flags 0, instance data 1 bytes)",
        "class StdinZPX (flags 0, instance data 1 bytes)",
        "class StyleDataZPX (flags 0, instance data 96 bytes)",
        "class StyleDataListZPX (flags 0, instance data 16 bytes)",
        "class TimeZoneZPX (flags 0, instance data 32 bytes)",
        "extension of folderitem (host class FolderItem, flags 4)",
        "extension of object (host class Object, flags 0)",
        "class StringMemoryBlockZPX inherits MemoryBlock (flags 0, instance data 8 bytes)",
        "global DecompileMacStyleDataZPX(text as string, styles as string) as StyleDataListZPX  [flags 0]",
        "global DecompileWinStyleDataZPX(text as string, styles as string) as StyleDataListZPX  [flags 0]",
        "global GetHash32ZPX(s as string) as integer  [flags 0]",
        "global NewInstanceZPX(ClassName as string) as object  [flags 0]",
        "global GetEncodingOfStringZPX(s as string) as integer  [flags 0]",
        "global SetEncodingOfStringZPX(s as string, encoding as integer)  [flags 0]",
        "global StringFromOSTypeZPX(int as integer) as string  [flags 0]",
        "global OSTypeFromStringZPX(str as string) as integer  [flags 0]",
        "global StringToMemoryBlockZPX(s as string) as memoryblock  [flags 0]",
        "global StringToMemoryBlockByReferenceZPX(s as string) as memoryblock  [flags 0]",
        "global MemoryBlockToStringZPX(s as memoryblock) as string  [flags 0]",
        "global MemoryBlockToStringWithLengthZPX(s as memoryblock,len as integer) as string  [flags 0]",
        "global CloneStringZPX(s as string) as string  [flags 0]",
        "global CloneMemoryBlockZPX(s as memoryblock) as memoryblock  [flags 0]",
        "global CloneMemoryBlockWithLengthZPX(s as memoryblock,len as integer) as memoryblock  [flags 0]",
        "global ReturnErrPtrZPX as Integer  [flags 0]",
        "global ReturnOutPtrZPX as Integer  [flags 0]",
        "global ReturnInPtrZPX as Integer  [flags 0]",
        "global BitwiseXORStringBytesZPX(s as string, v as integer) as string  [flags 0]",
        "global DelayZPX(time as double)  [flags 0]",
        "global DelayZPX(time as double, mode as integer)  [flags 0]",
        "global SetSoundVolumeZPX(percent as double)  [flags 0]",
        "global GetSoundVolumeZPX as double  [flags 0]",
        "global SetSoundVolumeLeftZPX(percent as double)  [flags 0]",
        "global GetSoundVolumeLeftZPX as double  [flags 0]",
        "global SetSoundVolumeRightZPX(percent as double)  [flags 0]",
        "global GetSoundVolumeRightZPX as double  [flags 0]",
        "global SetSoundMuteZPX(mute as boolean)  [flags 0]",
        "global GetSoundMuteZPX as boolean  [flags 0]",
        "global ShowCursorZPX  [flags 0]",
        "global HideCursorZPX  [flags 0]",
        "global ObscureCursorZPX  [flags 0]",
        "global FlashMenuBarZPX  [flags 0]",
        "global GetDoubleClickIntervalZPX as integer  [flags 0]",
        "global NewFolderItemFSSpecZPX(fsspec as memoryblock) as FolderItem  [flags 0]",
        "global NewFolderItemFSRefZPX(fsref as memoryblock) as FolderItem  [flags 0]",
        "global NewFolderItemFSRefNameZPX(fsref as memoryblock,name as string) as FolderItem  [flags 0]",
        "global GetObjectMemoryAddressZPX(o as object) as integer  [flags 0]",
        "global GetStringMemoryAddressZPX(s as string) as integer  [flags 0]",
        "global GetObjectLockCountZPX(o as object) as integer  [flags 0]",
        "global GetStringLockCountZPX(s as string) as integer  [flags 0]",
        "global NewStringMemoryBlockZPX(data as string) as StringMemoryBlockZPX  [flags 0]",
    };
    EXPECT_EQ(seen, expected) << out;
}

TEST(Versions, RegistrationInEveryBand) {
    for (const char* version : {"4.5", "5.0", "5.8", "5.9", "2006.03", "2019.02"}) {
        const std::string out = Rbhost(std::string("inspect --host-version ") + version + " ZPXMainPlugin");
        EXPECT_TRUE(Has(out, "class StyleDataZPX")) << version << out;
        EXPECT_TRUE(Has(out, "  method Style(index as integer) as StyleDataZPX  [flags 0]")) << version;
        EXPECT_TRUE(Has(out, "  method ReferenceCountZPX as Integer  [flags 0]")) << version;
        EXPECT_TRUE(Has(out, "class StringMemoryBlockZPX inherits MemoryBlock")) << version;
        EXPECT_TRUE(Has(out, "global NewStringMemoryBlockZPX(data as string) as StringMemoryBlockZPX  [flags 0]")) << version;
        EXPECT_TRUE(Has(out, "global DelayZPX(time as double, mode as integer)  [flags 0]")) << version;
        EXPECT_TRUE(Has(out, "class StdoutZPX")) << version;
        EXPECT_TRUE(Has(out, "extension of folderitem (host class FolderItem, flags 4)")) << version;
    }
}

// A program that prints an object's count as the plug-in reads it, before
// and while a second reference is held.
TEST(Versions, ObjectCountsReadRightInEveryBand) {
    const std::string program = std::string(std::getenv("RB_BUILD_DIR")) + "/main_versions_counts.rbs";
    std::ofstream(program) << "#plugin \"ZPXMainPlugin\"\n"
                              "Dim m As New MemoryBlock(4)\n"
                              "Dim a As Integer = GetObjectLockCountZPX(m)\n"
                              "Dim c As Integer = m.ReferenceCountZPX\n"
                              "Dim other As MemoryBlock = m\n"
                              "Print Str(GetObjectLockCountZPX(m) - a) + \" \" + Str(m.ReferenceCountZPX - c)\n"
                              "Dim s As String = \"abc\"\n"
                              "Dim b As Integer = GetStringLockCountZPX(s)\n"
                              "Dim t As String = s\n"
                              "Print Str(GetStringLockCountZPX(s) - b)\n"
                              "Dim n As StringMemoryBlockZPX = NewStringMemoryBlockZPX(s)\n"
                              "Print Str(GetStringLockCountZPX(s) - b) + \" \" + Str(n.Byte(1))\n";
    for (const char* version : {"4.9", "5.0", "5.3", "5.4", "2019.02"}) {
        const std::string out = Rbhost(std::string("run --host-version ") + version + " " + program);
        EXPECT_EQ(out, "1 1\n1\n2 98\n") << version;
    }
}

}  // namespace
