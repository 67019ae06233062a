// Positions and sizes beyond 32 bits, on sparse files.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "temp_folder.h"

using namespace platform::files;

namespace {

constexpr int64_t kFiveGiB = 5LL << 30;

TEST(LargeFiles, PointerAndSizeBeyond32Bits) {
    TempFolder dir;
    const std::string path = dir / "big";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LONG high = 1;  // 4 GiB + 0x10
    EXPECT_EQ(SetFilePointer(h, 0x10, &high, FILE_BEGIN), 0x10u);
    EXPECT_EQ(high, 1);
    DWORD done = 0;
    if (!WriteFile(h, "tail", 4, &done, nullptr)) {
        CloseHandle(h);
        GTEST_SKIP() << "this file system cannot hold a file past 4 GiB (error " << GetLastError() << ")";
    }
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 0x14u);
    EXPECT_EQ(sizeHigh, 1u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);  // needs the high word
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    int64_t at = 0;
    EXPECT_TRUE(SetFilePointerEx(h, 0, &at, FILE_CURRENT));
    EXPECT_EQ(at, (1LL << 32) + 0x14);  // the failed move left the pointer alone
    EXPECT_TRUE(SetFilePointerEx(h, kFiveGiB, &at, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    int64_t size = 0;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size, kFiveGiB);
    EXPECT_TRUE(SetFilePointerEx(h, (1LL << 32) + 0x10, nullptr, FILE_BEGIN));
    char back[4];
    EXPECT_TRUE(ReadFile(h, back, 4, &done, nullptr));
    EXPECT_EQ(std::string(back, done), "tail");
    // Low word 0xFFFFFFFF is a size, not a failure: the last error says so.
    EXPECT_TRUE(SetFilePointerEx(h, 0x1FFFFFFFFLL, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(sizeHigh, 1u);
    CloseHandle(h);
    EXPECT_LT(GetCompressedFileSizeA(path.c_str(), &sizeHigh), 1u << 20);
    EXPECT_EQ(sizeHigh, 0u);
    WIN32_FIND_DATAA found;
    HANDLE s = FindFirstFileA(path.c_str(), &found);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.nFileSizeHigh, 1u);
    EXPECT_EQ(found.nFileSizeLow, 0xFFFFFFFFu);
    FindClose(s);
}

}  // namespace
