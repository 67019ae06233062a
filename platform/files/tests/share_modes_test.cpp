// Share modes between handles of this process, between cooperating processes
// (this layer in a child) and against a process that opens the file plainly;
// and a file the caller has no right to read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "rbtest/child_process.h"
#include "rbtest/holding_child.h"
#include "platform/files/files.h"
#include "temp_folder.h"

using namespace platform::files;

using rbtest::HoldingChild;

namespace {

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE Open(const std::string& path, DWORD access, DWORD share) {
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, 0);
}

struct Pair {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

// Windows' rule: each side's access must be within the other side's share.
const Pair kPairs[] = {
    {R, SR, R, SR, true},     {R, SR, RW, SR, false},  {R, SR, R, 0, false},
    {RW, 0, R, SRW, false},   {RW, 0, W, SRW, false},  {RW, SRW, RW, SRW, true},
    {RW, SRW, R, SR, false},  {W, SW, W, SW, true},    {W, SW, R, SRW, false},
    {R, SRW, W, SRW, true},   {0, 0, RW, 0, true},     {RW, 0, 0, 0, true},
};

TEST(ShareModes, BetweenHandlesOfThisProcess) {
    TempFolder dir;
    const std::string path = dir / "shared";
    std::ofstream(path) << "x";
    for (const Pair& p : kPairs) {
        HANDLE first = Open(path, p.firstAccess, p.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(path, p.secondAccess, p.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, p.secondOpens)
            << std::hex << p.firstAccess << "/" << p.firstShare << " then " << p.secondAccess << "/" << p.secondShare;
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        } else {
            CloseHandle(second);
        }
        CloseHandle(first);
    }
    // Closing lets the next exclusive open in.
    HANDLE again = Open(path, RW, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST(ShareModes, ARefusedCreateAlwaysLeavesTheFileAlone) {
    TempFolder dir;
    const std::string path = dir / "kept";
    std::ofstream(path) << "contents";
    HANDLE reader = Open(path, R, SR);
    EXPECT_EQ(CreateFileA(path.c_str(), RW, 0, nullptr, CREATE_ALWAYS, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);
    struct stat st;
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_size, 8);
}

TEST(ShareModes, BetweenCooperatingProcesses) {
    TempFolder dir;
    const std::string path = dir / "shared";
    std::ofstream(path) << "x";
    for (const Pair& p : kPairs) {
        HoldingChild child([&] { return Open(path, p.firstAccess, p.firstShare) != INVALID_HANDLE_VALUE; });
        ASSERT_EQ(child.result(), 1);
        HANDLE second = Open(path, p.secondAccess, p.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, p.secondOpens)
            << std::hex << p.firstAccess << "/" << p.firstShare << " then " << p.secondAccess << "/" << p.secondShare;
        if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
        child.Release();
    }
    // A holder that ended (however it ended) holds nothing.
    HANDLE after = Open(path, RW, 0);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    CloseHandle(after);
}

TEST(ShareModes, AnExclusiveOpenSeesAPlainOpenElsewhere) {
    TempFolder dir;
    const std::string path = dir / "plain";
    std::ofstream(path) << "x";
    {
        HoldingChild writer([&] { return ::open(path.c_str(), O_WRONLY) >= 0; });
        ASSERT_EQ(writer.result(), 1);
        HANDLE h = Open(path, RW, 0);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            GTEST_SKIP() << "the kernel grants no lease here (leases off, or not the file's owner)";
        }
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // A reader that refuses writers sees the writer too.
        EXPECT_EQ(Open(path, R, SR), INVALID_HANDLE_VALUE);
    }
    HoldingChild reader([&] { return ::open(path.c_str(), O_RDONLY) >= 0; });
    ASSERT_EQ(reader.result(), 1);
    HANDLE shared = Open(path, R, SR);  // a plain reader does not stop a sharing reader
    EXPECT_NE(shared, INVALID_HANDLE_VALUE);
    CloseHandle(shared);
}

TEST(Permissions, AFileWithoutReadRightIsAccessDenied) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a user without rights";
    TempFolder dir;
    const std::string path = dir / "secret";
    std::ofstream(path) << "secret";
    chmod(path.c_str(), 0600);
    chmod(dir.path().c_str(), 0755);
    const int result = rbtest::ChildVerdict([&] {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 100;
        if (Open(path, R, SR) != INVALID_HANDLE_VALUE) return 1;
        if (GetLastError() != ERROR_ACCESS_DENIED) return 2;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 3;  // attributes stay readable
        return 0;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
