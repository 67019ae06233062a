// LargeBinaryStreamZPX and the folderitem extension through the host:
// opening what cannot be opened, quiet failures after Close and on a stream
// made with New, strings and memory blocks at the boundary, share modes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "stream_support.h"
#include "rbtest/child_process.h"

namespace {

using rbhost::Type;
using rbhost::Value;

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        return o;
    }());
    static bool loaded = (rt.loadPlugin("ZPXLargeStreamPlugin"), true);
    (void)loaded;
    return rt;
}

Value Item(const std::string& path) { return Host().callGlobal("GetFolderItem", {Value::Text(path)}); }

Value Call(const Value& self, const char* name, std::vector<Value> args = {}) {
    return Host().callMethod(self, name, args);
}

Value OpenStream(const std::string& path, bool write) {
    return Call(Item(path), "OpenAsLargeBinaryStreamZPX", {Value::Boolean(write)});
}

Value CreateStream(const std::string& path) {
    return Call(Item(path), "CreateLargeBinaryStreamZPX", {Value::Text("TEXT"), Value::Text("ttxt")});
}

TEST(Opening, WhatCannotBeOpenedGivesNil) {
    TempFolder dir;
    EXPECT_TRUE(OpenStream(dir / "missing", false).isNil());
    EXPECT_TRUE(OpenStream(dir / "missing", true).isNil());
    EXPECT_TRUE(OpenStream(dir.path(), false).isNil());
    EXPECT_TRUE(CreateStream(dir / "no/such/folder/file").isNil());
    EXPECT_TRUE(CreateStream(dir.path()).isNil());
    PutFile(dir / "f", "abc");
    Value s = OpenStream(dir / "f", false);
    ASSERT_FALSE(s.isNil());
    EXPECT_FALSE(Host().getProperty(s, "CanWrite").asBoolean());
    EXPECT_EQ(Host().getProperty(s, "Length").asInt64(), 3);
}

TEST(Opening, AFileWithoutReadRightGivesNil) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a user without rights";
    TempFolder dir;
    PutFile(dir / "secret", "secret");
    chmod((dir / "secret").c_str(), 0600);
    chmod(dir.path().c_str(), 0755);
    PutFile(dir / "open", "open");
    chmod((dir / "open").c_str(), 0644);
    Host();
    EXPECT_EQ(rbtest::ChildVerdict([&] {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 100;
        if (!OpenStream(dir / "secret", false).isNil()) return 1;
        if (!OpenStream(dir / "open", true).isNil()) return 2;  // readable, not writable
        if (OpenStream(dir / "open", false).isNil()) return 3;
        return 0;
    }), 0);
}

// Opening a named pipe must neither block (no writer ever comes) nor give a
// stream; the child is killed by its alarm if the open hangs.
TEST(Opening, ANamedPipeIsRefusedWithoutBlocking) {
    TempFolder dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Host();
    for (bool write : {false, true}) {
        EXPECT_EQ(rbtest::ChildVerdict([&] {
            alarm(20);
            return OpenStream(fifo, write).isNil() ? 0 : 1;
        }), 0) << "write " << write << ": 1 opened, -1 hung or crashed";
    }
    EXPECT_TRUE(CreateStream(fifo).isNil());
}

// A folder item made without a path (as NewInstanceZPX makes one) opens
// nothing.
TEST(Opening, AFolderItemWithoutAPathGivesNil) {
    Value bare = Host().newObject("FolderItem");
    ASSERT_FALSE(bare.isNil());
    EXPECT_TRUE(Call(bare, "OpenAsLargeBinaryStreamZPX", {Value::Boolean(false)}).isNil());
    EXPECT_TRUE(Call(bare, "OpenAsLargeBinaryStreamZPX", {Value::Boolean(true)}).isNil());
    EXPECT_TRUE(Call(bare, "CreateLargeBinaryStreamZPX", {Value::Text(""), Value::Text("")}).isNil());
}

// Every member on a stream without a file: reads give nil or 0, EOF is true,
// writes and moves do nothing.
void ExpectInert(const Value& s, const std::string& why) {
    rbhost::Runtime& h = Host();
    EXPECT_EQ(h.getProperty(s, "Length").asInt64(), 0) << why;
    EXPECT_EQ(h.getProperty(s, "Position").asInt64(), 0) << why;
    EXPECT_TRUE(h.getProperty(s, "EOF").asBoolean()) << why;
    h.setProperty(s, "Length", Value::Int64(10));
    h.setProperty(s, "Position", Value::Int64(5));
    EXPECT_EQ(h.getProperty(s, "Position").asInt64(), 0) << why;
    for (const char* read : {"ReadByte", "ReadShort", "ReadLong"}) EXPECT_EQ(Call(s, read).asInteger(), 0) << why << read;
    EXPECT_TRUE(Call(s, "Read", {Value::Integer(4)}).asStr().isNil()) << why;
    EXPECT_TRUE(Call(s, "ReadPString").asStr().isNil()) << why;
    EXPECT_TRUE(Call(s, "ReadBlock", {Value::Integer(4)}).isNil()) << why;
    Call(s, "Write", {Value::Text("x")});
    Call(s, "WriteByte", {Value::Integer(1)});
    Call(s, "WriteShort", {Value::Integer(1)});
    Call(s, "WriteLong", {Value::Integer(1)});
    Call(s, "WritePString", {Value::Text("x")});
    Call(s, "WriteBlock", {Host().newObject("MemoryBlock", {Value::Integer(4)}), Value::Integer(4)});
    Call(s, "Flush");
    Call(s, "Close");
    EXPECT_EQ(Call(s, "Allocate", {Value::Int64(100), Value::Integer(0)}).asInt64(), 0) << why;
}

TEST(QuietFailures, AfterCloseEveryCallFailsQuietly) {
    TempFolder dir;
    Value s = CreateStream(dir / "c");
    ASSERT_FALSE(s.isNil());
    EXPECT_TRUE(Host().getProperty(s, "CanWrite").asBoolean());
    Call(s, "Write", {Value::Text("data")});
    Call(s, "Close");
    ExpectInert(s, "closed");
    EXPECT_EQ(GetFile(dir / "c"), "data");
    Value again = OpenStream(dir / "c", true);  // the close let go of the file
    EXPECT_FALSE(again.isNil());
}

TEST(QuietFailures, AStreamMadeWithNewHasNoFile) {
    Value s = Host().newObject("LargeBinaryStreamZPX");
    ASSERT_FALSE(s.isNil());
    EXPECT_FALSE(Host().getProperty(s, "CanWrite").asBoolean());
    EXPECT_FALSE(Host().getProperty(s, "LittleEndian").asBoolean());
    ExpectInert(s, "made with New");
}

TEST(Boundary, StringsAndMemoryBlocks) {
    TempFolder dir;
    Value s = CreateStream(dir / "b");
    ASSERT_FALSE(s.isNil());
    Value block = Host().newObject("MemoryBlock", {Value::Integer(4)});
    std::vector<Value> offset{Value::Integer(0)};
    Host().callSetter(block, "Long", offset, Value::Integer(0x64636261));
    Call(s, "WriteBlock", {block, Value::Integer(100)});  // at most the block's size
    Call(s, "WriteBlock", {block, Value::Integer(2)});
    Call(s, "WriteBlock", {Value(), Value::Integer(2)});
    Call(s, "Write", {Value::String(rbhost::Str())});
    Call(s, "Write", {Value::Bytes(std::string("\x00\xff", 2))});
    Call(s, "WritePString", {Value::Text(std::string(300, 'p'))});
    EXPECT_EQ(GetFile(dir / "b"), std::string("abcdab\x00\xff", 8) + "\xff" + std::string(255, 'p'));
    Host().setProperty(s, "Position", Value::Int64(0));
    for (int32_t bad : {0, -1}) EXPECT_TRUE(Call(s, "Read", {Value::Integer(bad)}).asStr().isNil()) << bad;
    Value four = Call(s, "Read", {Value::Integer(4)});
    EXPECT_EQ(four.bytes(), "abcd");
    EXPECT_EQ(four.asStr().encoding(), 0xFFFFu);
    Value mb = Call(s, "ReadBlock", {Value::Integer(2)});
    ASSERT_FALSE(mb.isNil());
    EXPECT_EQ(Host().getProperty(mb, "Size").asInteger(), 2);
    Host().setProperty(s, "Position", Value::Int64(8));
    EXPECT_EQ(Call(s, "ReadPString").bytes(), std::string(255, 'p'));
    EXPECT_TRUE(Call(s, "Read", {Value::Integer(1)}).asStr().isNil());  // at the end
    EXPECT_TRUE(Call(s, "ReadBlock", {Value::Integer(1)}).isNil());
}

TEST(Boundary, ByteOrderFollowsLittleEndian) {
    TempFolder dir;
    Value s = CreateStream(dir / "o");
    Call(s, "WriteShort", {Value::Integer(0x1234)});
    Host().setProperty(s, "LittleEndian", Value::Boolean(true));
    Call(s, "WriteShort", {Value::Integer(0x1234)});
    Call(s, "WriteLong", {Value::Integer(256)});
    EXPECT_EQ(GetFile(dir / "o"), std::string("\x12\x34\x34\x12\x00\x01\x00\x00", 8));
    Host().setProperty(s, "LittleEndian", Value::Boolean(false));
    Host().setProperty(s, "Position", Value::Int64(4));
    EXPECT_EQ(Call(s, "ReadLong").asInteger(), 0x00010000);
}

TEST(ShareModes, AWriteStreamKeepsOthersOut) {
    TempFolder dir;
    Value w = CreateStream(dir / "s");
    ASSERT_FALSE(w.isNil());
    EXPECT_TRUE(OpenStream(dir / "s", false).isNil());
    EXPECT_TRUE(OpenStream(dir / "s", true).isNil());
    EXPECT_TRUE(CreateStream(dir / "s").isNil());
    Call(w, "Close");
    Value r1 = OpenStream(dir / "s", false);
    Value r2 = OpenStream(dir / "s", false);  // readers share
    EXPECT_FALSE(r1.isNil());
    EXPECT_FALSE(r2.isNil());
    EXPECT_TRUE(OpenStream(dir / "s", true).isNil());
}

TEST(FolderItem, LengthsOfFilesFoldersAndMissingItems) {
    TempFolder dir;
    PutFile(dir / "f", std::string(1000, 'x'));
    struct Case {
        std::string path;
        int64_t length;
    } cases[] = {{dir / "f", 1000}, {dir.path(), 0}, {dir / "missing", 0}};
    for (const Case& c : cases) {
        Value item = Item(c.path);
        for (const char* m : {"PhysicalFileDataLengthZPX", "LogicalFileDataLengthZPX", "PhysicalFileTotalLengthZPX",
                              "LogicalFileTotalLengthZPX"}) {
            Value v = Call(item, m);
            EXPECT_EQ(v.type(), Type::Int64) << m;
            EXPECT_EQ(v.asInt64(), c.length) << m << " " << c.path;
        }
        EXPECT_EQ(Call(item, "PhysicalFileResLengthZPX").asInt64(), 0);
        EXPECT_EQ(Call(item, "LogicalFileResLengthZPX").asInt64(), 0);
        EXPECT_LE(Call(item, "CompressedFileLengthZPX").asInt64(), c.length);
        EXPECT_FALSE(Call(item, "IsCompressedFileZPX").asBoolean());
        EXPECT_FALSE(Call(item, "IsEncryptedFileZPX").asBoolean());
        EXPECT_TRUE(Call(item, "OpenAsResStreamZPX", {Value::Boolean(true)}).isNil());
        EXPECT_TRUE(Call(item, "CreateResStreamZPX", {Value::Text(""), Value::Text("")}).isNil());
        Call(item, "DeleteResourceForkZPX");
        Call(item, "DeleteDataForkZPX");
    }
    EXPECT_EQ(GetFile(dir / "f"), std::string(1000, 'x'));  // the fork methods touch nothing
}

}  // namespace
