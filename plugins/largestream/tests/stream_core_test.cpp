// FileStream without a host: every reader and writer against Python's struct,
// the read-ahead block against a plain model of the file, pascal strings, and
// sparse files past 4 GiB.
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/member_selection.h"
#include "platform/files/files.h"
#include "stream_support.h"

namespace {

using namespace largestream;
namespace files = platform::files;

std::unique_ptr<FileStream> Open(const std::string& path, bool write, files::DWORD disposition = files::OPEN_EXISTING) {
    const files::HANDLE h = files::CreateFileA(path.c_str(), write ? files::GENERIC_READ | files::GENERIC_WRITE : files::GENERIC_READ,
                                               write ? 0 : files::FILE_SHARE_READ, nullptr, disposition, 0, 0);
    return h == files::INVALID_HANDLE_VALUE ? nullptr : std::make_unique<FileStream>(h);
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

const std::vector<int64_t> kValues = {0, 1, -1, 127, 128, 255, 256, -128, -129, 0x1234, 32767, -32768, 65535,
                                      65536, 0x12345678, 2147483647, -2147483647 - 1, 0x7FFF8001, -305419896};

TEST(StructOracle, WritersMatchPythonPackInBothOrders) {
    TempFolder dir;
    std::string args = "pack";
    for (int64_t v : kValues) args += " " + std::to_string(v);
    auto oracle = StructOracle(args);
    ASSERT_EQ(oracle.size(), 5u) << "python3 did not answer";
    struct Writer {
        const char* format;
        bool (*write)(FileStream&, int32_t);
    } writers[] = {
        {"B", [](FileStream& s, int32_t v) { return s.WriteByte(v); }},
        {">h", [](FileStream& s, int32_t v) { return s.WriteShort(v, false); }},
        {"<h", [](FileStream& s, int32_t v) { return s.WriteShort(v, true); }},
        {">i", [](FileStream& s, int32_t v) { return s.WriteLong(v, false); }},
        {"<i", [](FileStream& s, int32_t v) { return s.WriteLong(v, true); }},
    };
    for (const Writer& w : writers) {
        const std::string path = dir / "w";
        {
            auto s = Open(path, true, files::CREATE_ALWAYS);
            ASSERT_TRUE(s);
            for (int64_t v : kValues) EXPECT_TRUE(w.write(*s, static_cast<int32_t>(v)));
        }
        EXPECT_EQ(Hex(GetFile(path)), oracle[w.format]) << w.format;
    }
}

TEST(StructOracle, ReadersMatchPythonUnpackInBothOrders) {
    TempFolder dir;
    const std::string path = dir / "r";
    std::string bytes;
    std::mt19937 rng(12);
    for (int i = 0; i < 61; ++i) bytes.push_back(static_cast<char>(rng()));
    bytes += std::string("\x80\x00\x7f\xff\xff\xff\x00\x01", 8);
    PutFile(path, bytes);
    auto oracle = StructOracle("unpack " + path);
    ASSERT_EQ(oracle.size(), 5u) << "python3 did not answer";
    struct Reader {
        const char* format;
        size_t size;
        int32_t (*read)(FileStream&);
    } readers[] = {
        {"B", 1, [](FileStream& s) { return s.ReadByte(); }},
        {">h", 2, [](FileStream& s) { return s.ReadShort(false); }},
        {"<h", 2, [](FileStream& s) { return s.ReadShort(true); }},
        {">i", 4, [](FileStream& s) { return s.ReadLong(false); }},
        {"<i", 4, [](FileStream& s) { return s.ReadLong(true); }},
    };
    auto s = Open(path, false);
    ASSERT_TRUE(s);
    for (const Reader& r : readers) {
        std::string got;
        for (size_t at = 0; at + r.size <= bytes.size(); ++at) {
            ASSERT_TRUE(s->SetPosition(static_cast<int64_t>(at)));
            got += (got.empty() ? "" : " ") + std::to_string(r.read(*s));
        }
        EXPECT_EQ(got, oracle[r.format]) << r.format;
    }
    // Short reads at the end give 0 and still move past what was there.
    ASSERT_TRUE(s->SetPosition(static_cast<int64_t>(bytes.size()) - 3));
    EXPECT_EQ(s->ReadLong(false), 0);
    EXPECT_EQ(s->Position(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(s->ReadByte(), 0);
    EXPECT_TRUE(s->AtEnd());
}

TEST(PascalStrings, LengthByteCases) {
    TempFolder dir;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
        int64_t positionAfter;
    } cases[] = {
        {std::string("\x03" "abcde", 6), "abc", 4},
        {std::string("\x00" "abc", 4), std::nullopt, 1},
        {std::string("\x05" "ab", 3), "ab", 3},  // fewer than announced
        {std::string("\x05", 1), std::nullopt, 1},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        PutFile(dir / "p", c.bytes);
        auto s = Open(dir / "p", false);
        EXPECT_EQ(s->ReadPString(), c.text) << Hex(c.bytes);
        EXPECT_EQ(s->Position(), c.positionAfter) << Hex(c.bytes);
    }
    auto w = Open(dir / "p", true, files::CREATE_ALWAYS);
    const std::string longText(300, 'x');
    EXPECT_TRUE(w->WritePString(255, longText.data(), longText.size()));
    EXPECT_TRUE(w->WritePString(2, "hi", 2));
    w.reset();
    EXPECT_EQ(GetFile(dir / "p"), "\xff" + std::string(255, 'x') + "\x02hi");
}

// Random reads, writes, moves and cuts against a string that holds the file
// as it must be: the read-ahead block must never show.
TEST(ReadAhead, InvisibleToPositionsLengthsAndTheFile) {
    TempFolder dir;
    const std::string path = dir / "model";
    std::mt19937 rng(7);
    std::string model(200000, '\0');
    for (char& c : model) c = static_cast<char>(rng());
    PutFile(path, model);
    auto s = Open(path, true);
    int64_t pos = 0;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 6);
        if (op <= 1) {
            const size_t n = rng() % 3 == 0 ? rng() % 100000 : rng() % 9;
            const std::string got = s->Read(n);
            const std::string want = pos < static_cast<int64_t>(model.size()) ? model.substr(pos, n) : "";
            ASSERT_EQ(got, want) << "step " << step;
            pos += static_cast<int64_t>(got.size());
        } else if (op == 2) {
            std::string bytes(rng() % 20 + 1, static_cast<char>(step));
            ASSERT_TRUE(s->Write(bytes.data(), bytes.size()));
            if (model.size() < pos + bytes.size()) model.resize(pos + bytes.size(), '\0');
            model.replace(pos, bytes.size(), bytes);
            pos += static_cast<int64_t>(bytes.size());
            ASSERT_EQ(GetFile(path), model) << "step " << step;  // on disk after the call
        } else if (op == 3) {
            pos = static_cast<int64_t>(rng() % (model.size() + 50));
            ASSERT_TRUE(s->SetPosition(pos));
        } else if (op == 4 && rng() % 10 == 0) {
            const size_t n = rng() % (model.size() + 100);
            ASSERT_TRUE(s->SetLength(static_cast<int64_t>(n)));
            model.resize(n, '\0');
        } else {
            ASSERT_EQ(s->AtEnd(), pos >= static_cast<int64_t>(model.size()));
        }
        ASSERT_EQ(s->Position(), pos) << "step " << step;
        ASSERT_EQ(s->Length(), static_cast<int64_t>(model.size())) << "step " << step;
    }
}

// A position the file cannot take is not dropped: the stream stays there
// (its position unreadable, reads and writes failing) until it is moved again.
TEST(Positions, AnUnreachablePositionFailsTheWritesAfterIt) {
    TempFolder dir;
    const std::string path = dir / "u";
    for (int64_t bad : {INT64_MAX, int64_t{-1}}) {
        PutFile(path, "ABCDEFGH");
        auto s = Open(path, true);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->SetPosition(3));
        ASSERT_EQ(s->ReadByte(), 'D');  // with a read-ahead block in play
        s->SetPosition(bad);
        EXPECT_FALSE(s->Write("XY", 2)) << bad;
        EXPECT_FALSE(s->WriteLong(1, false)) << bad;
        EXPECT_EQ(s->Read(4), "") << bad;
        EXPECT_TRUE(s->AtEnd()) << bad;
        EXPECT_EQ(GetFile(path), "ABCDEFGH") << bad;
        EXPECT_NE(s->LastError(), 0u) << bad;
        ASSERT_TRUE(s->SetPosition(3));  // moving again recovers
        EXPECT_TRUE(s->Write("XY", 2));
        EXPECT_EQ(s->LastError(), 0u);
        EXPECT_EQ(GetFile(path), "ABCXYFGH") << bad;
    }
}

TEST(Ends, AtEndAtOrPastTheLength) {
    TempFolder dir;
    PutFile(dir / "e", "12345");
    auto s = Open(dir / "e", false);
    ASSERT_TRUE(s);
    for (int64_t at : {0, 4, 5, 6, 1000}) {
        ASSERT_TRUE(s->SetPosition(at));
        EXPECT_EQ(s->AtEnd(), at >= 5) << at;
    }
}

int64_t CoarseClock() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Another process cuts the file while the stream holds a read-ahead block
// over the bytes it removed: Read serves none of them at once, the typed
// reads once the coarse clock has ticked.
TEST(ReadAhead, ATruncationByAnotherProcessIsSeen) {
    TempFolder dir;
    const std::string path = dir / "t";
    PutFile(path, std::string(100, 'a') + std::string(100, 'b'));
    for (bool typed : {false, true}) {
        auto s = Open(path, false);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->Read(10), std::string(10, 'a'));
        const int64_t filled = CoarseClock();
        const pid_t child = fork();
        if (child == 0) _exit(::truncate(path.c_str(), 10) == 0 ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
        if (typed) {
            while (CoarseClock() == filled) sched_yield();
            EXPECT_EQ(s->ReadLong(false), 0);
        } else {
            EXPECT_EQ(s->Read(100), "");
        }
        EXPECT_TRUE(s->AtEnd());
        PutFile(path, std::string(100, 'a') + std::string(100, 'b'));
    }
}

// Each typed write is in the file for every other reader the moment it
// returns, wherever the stream stood (after a read-ahead, after a move), and
// a write the file refuses still says why and writes nothing.
TEST(Writes, EveryCallIsInTheFileAtOnce) {
    TempFolder dir;
    const std::string path = dir / "w";
    auto s = Open(path, true, files::CREATE_ALWAYS);
    ASSERT_TRUE(s);
    std::string model;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(s->WriteLong(0x41424300 + i % 26, false));
        model += std::string("ABC") + char(i % 26);
        ASSERT_EQ(GetFile(path), model) << i;
    }
    ASSERT_TRUE(s->SetPosition(2));
    EXPECT_EQ(s->ReadShort(false), 0x4300);  // fills a read-ahead block
    ASSERT_TRUE(s->WriteByte('z'));          // lands at 4, after what was read
    model[4] = 'z';
    EXPECT_EQ(GetFile(path), model);
    EXPECT_EQ(s->Position(), 5);
    ASSERT_TRUE(s->SetPosition(1198));
    ASSERT_TRUE(s->WriteLong(0x31323334, true));
    model.replace(1198, 2, "43");
    model += "21";
    EXPECT_EQ(GetFile(path), model);
    EXPECT_EQ(s->LastError(), 0u);
}

TEST(Writes, RefusedWritesSayWhy) {
    TempFolder dir;
    const std::string path = dir / "r";
    PutFile(path, "abcd");
    const size_t open = files::OpenFileCount();
    {
        auto s = Open(path, false);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->WriteLong(1, false));
        EXPECT_EQ(s->LastError(), files::ERROR_ACCESS_DENIED);
        EXPECT_EQ(GetFile(path), "abcd");
    }
    EXPECT_EQ(files::OpenFileCount(), open);  // nothing kept open past the stream
    auto full = Open("/dev/full", true);
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(full->WriteLong(1, false));
    EXPECT_EQ(full->LastError(), files::ERROR_DISK_FULL);
    EXPECT_TRUE(full->WriteLong(1, false) == false && full->LastError() == files::ERROR_DISK_FULL);
}

TEST(LargeFiles, SparseFilePast4GiB) {
    TempFolder dir;
    const std::string path = dir / "big";
    auto s = Open(path, true, files::CREATE_ALWAYS);
    ASSERT_TRUE(s);
    constexpr int64_t kThreeGB = 3221225472;
    if (!s->SetLength(kThreeGB)) GTEST_SKIP() << "this file system cannot hold a 3 GB file";
    EXPECT_EQ(s->Length(), kThreeGB);
    for (int64_t at : {int64_t{3000000000}, (int64_t{1} << 31) + 5, (int64_t{1} << 32) + 7, int64_t{6} << 30}) {
        ASSERT_TRUE(s->SetPosition(at));
        EXPECT_EQ(s->Position(), at);
        EXPECT_EQ(s->AtEnd(), at >= kThreeGB) << at;  // at or past the end
    }
    ASSERT_TRUE(s->SetPosition((int64_t{1} << 32) + 7));
    if (!s->WriteLong(0x0A0B0C0D, false)) GTEST_SKIP() << "this file system cannot hold a file past 4 GiB";
    EXPECT_EQ(s->Length(), (int64_t{1} << 32) + 11);
    EXPECT_TRUE(s->AtEnd());
    ASSERT_TRUE(s->SetPosition((int64_t{1} << 31) - 2));
    EXPECT_EQ(s->ReadLong(false), 0);  // the hole reads as zeros
    ASSERT_TRUE(s->SetPosition((int64_t{1} << 32) + 7));
    EXPECT_EQ(s->ReadLong(true), 0x0D0C0B0A);
    // Length set below the position: the position stays.
    ASSERT_TRUE(s->SetPosition(int64_t{5} << 30));
    ASSERT_TRUE(s->SetLength(10));
    EXPECT_EQ(s->Position(), int64_t{5} << 30);
    EXPECT_EQ(s->Length(), 10);
    EXPECT_TRUE(s->AtEnd());
    EXPECT_EQ(s->Read(16), "");
    // An unreachable length changes nothing.
    EXPECT_FALSE(s->SetLength(-1));
    EXPECT_EQ(s->Length(), 10);
    EXPECT_EQ(s->Position(), int64_t{5} << 30);
}

TEST(MemberSelection, ByHostVersion) {
    struct Case {
        double version;
        MemberSelection expected;
    } cases[] = {
        {5.5, {{2, 6}, {1, 15}, {0, 15}}},
        {2006.03, {{2, 6}, {1, 15}, {0, 15}}},
        {2006.04, {{0, 6}, {0, 15}, {7, 15}}},
        {2019.02, {{0, 6}, {0, 15}, {7, 15}}},
        {2999.99, {{0, 6}, {0, 15}, {7, 15}}},
        {3000.0, {{0, 8}, {0, 16}, {0, 22}}},
        {0.0, {{2, 6}, {1, 15}, {0, 15}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectMembers(c.version), c.expected) << c.version;
    EXPECT_EQ(VersionNumber(5.5), 550);
    EXPECT_EQ(VersionNumber(2006.04), 200604);
}

}  // namespace
