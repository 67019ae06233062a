// The file calls on real files in a temporary folder: opening by disposition,
// reads and writes, the file pointer and size, errors, attributes, searches.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/files/files.h"
#include "temp_folder.h"

using namespace platform::files;

namespace {

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

HANDLE Open(const std::string& path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ,
            DWORD disposition = OPEN_EXISTING) {
    return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, 0);
}

TEST(CreateFile, DispositionsOnMissingAndExistingFiles) {
    TempFolder dir;
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        std::string after;
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {9, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir / ("f" + std::to_string(n++));
        if (c.exists) Put(path, "old");
        HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.exists;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(Get(path), c.after) << c.disposition << " " << c.exists;
    }
    EXPECT_EQ(OpenFileCount(), 0u);
}

TEST(CreateFile, RefusesFoldersMissingPathsAndBadNames) {
    TempFolder dir;
    struct Case {
        std::string name;
        DWORD error;
    } cases[] = {
        {dir.path(), ERROR_ACCESS_DENIED},
        {dir / "missing", ERROR_FILE_NOT_FOUND},
        {dir / "no/such/file", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A named pipe without a peer is refused at once, for every access; the
// alarm ends the test (as a failure) should an open wait for a peer.
TEST(CreateFile, RefusesNamedPipesWithoutWaiting) {
    TempFolder dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(20);
    for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ | GENERIC_WRITE}}) {
        EXPECT_EQ(Open(fifo, access, 0), INVALID_HANDLE_VALUE) << access;
        EXPECT_NE(GetLastError(), ERROR_SUCCESS) << access;
    }
    alarm(0);
    EXPECT_EQ(Open(fifo), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Devices still open, and read as they did.
    const HANDLE zero = Open("/dev/zero");
    ASSERT_NE(zero, INVALID_HANDLE_VALUE);
    char bytes[4] = {1, 1, 1, 1};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(zero, bytes, 4, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(bytes[3], 0);
    CloseHandle(zero);
}

TEST(CreateFile, WideNamesAreUtf16) {
    TempFolder dir;
    Put(dir / "gr\xC3\xBC\xC3\x9F\xF0\x9F\x98\x80", "wide");
    std::u16string name;
    for (char c : dir.path() + "/gr") name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    name += u"\u00FC\u00DF\U0001F600";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[8];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "wide");
    CloseHandle(h);
    const char16_t lone[] = {u'/', 0xD800, 0};
    EXPECT_EQ(CreateFileW(lone, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ReadWrite, BytesPointerAndAccess) {
    TempFolder dir;
    HANDLE h = Open(dir / "rw", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16];
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(std::string(buf, done), "world");
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));  // at the end: success, nothing
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 5u);
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);  // unmoved by the failure
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);

    HANDLE ro = Open(dir / "rw");
    EXPECT_FALSE(WriteFile(ro, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(ro));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(ro);
    HANDLE wo = Open(dir / "rw", GENERIC_WRITE, 0);
    EXPECT_FALSE(ReadFile(wo, buf, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(wo);
    EXPECT_EQ(Get(dir / "rw"), "hello world");
}

// A pin shares the handle's descriptor and file pointer, keeps the file open
// past CloseHandle (which still ends the handle), and says what the handle may do.
TEST(PinFile, SharesTheDescriptorAndOutlivesTheHandle) {
    TempFolder dir;
    const size_t open = OpenFileCount();
    HANDLE h = Open(dir / "p", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FilePin pin = PinFile(h);
    ASSERT_GE(pin.fd, 0);
    EXPECT_TRUE(pin.canRead && pin.canWrite);
    ASSERT_EQ(::write(pin.fd, "abc", 3), 3);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);  // one file pointer
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "de", 2, &done, nullptr));
    EXPECT_EQ(Get(dir / "p"), "abcde");
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(OpenFileCount(), open);
    EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));
    ASSERT_EQ(::write(pin.fd, "f", 1), 1);  // the pin still holds the file
    EXPECT_EQ(Get(dir / "p"), "abcdef");
    pin = FilePin();

    HANDLE ro = Open(dir / "p");
    FilePin readOnly = PinFile(ro);
    EXPECT_TRUE(readOnly.canRead);
    EXPECT_FALSE(readOnly.canWrite);
    CloseHandle(ro);
    EXPECT_EQ(PinFile(ro).fd, -1);
    EXPECT_EQ(PinFile(0).fd, -1);
}

TEST(ReadWrite, PastTheEndAndSetEndOfFile) {
    TempFolder dir;
    HANDLE h = Open(dir / "e", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    int64_t at = 0;
    EXPECT_TRUE(SetFilePointerEx(h, 100, &at, FILE_BEGIN));
    EXPECT_EQ(at, 100);
    int64_t size = -1;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size, 0);  // moving alone does not lengthen
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size, 100);
    EXPECT_TRUE(SetFilePointerEx(h, 10, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);
    CloseHandle(h);
    EXPECT_EQ(Get(dir / "e"), std::string(10, '\0'));
}

TEST(Handles, EveryCallFailsQuietlyOnAClosedOrUnknownHandle) {
    TempFolder dir;
    HANDLE h = Open(dir / "c", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_TRUE(CloseHandle(h));
    for (HANDLE bad : {h, HANDLE{0}, INVALID_HANDLE_VALUE, HANDLE{0x12345}}) {
        char buf[4];
        DWORD done = 9;
        int64_t v = 0;
        EXPECT_FALSE(ReadFile(bad, buf, 4, &done, nullptr));
        EXPECT_EQ(done, 0u);
        EXPECT_FALSE(WriteFile(bad, buf, 4, &done, nullptr));
        EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
        EXPECT_FALSE(SetFilePointerEx(bad, 0, &v, FILE_CURRENT));
        EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
        EXPECT_FALSE(GetFileSizeEx(bad, &v));
        EXPECT_FALSE(SetEndOfFile(bad));
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(Attributes, FromModeNameAndKind) {
    TempFolder dir;
    Put(dir / "plain", "x");
    Put(dir / ".hidden", "x");
    Put(dir / "locked", "x");
    chmod((dir / "locked").c_str(), 0444);
    struct Case {
        std::string name;
        DWORD attributes;
    } cases[] = {
        {dir / "plain", FILE_ATTRIBUTE_ARCHIVE},
        {dir / ".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {dir / "locked", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {dir.path(), FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileAttributesA(c.name.c_str()), c.attributes) << c.name;
    EXPECT_EQ(GetFileAttributesA((dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((dir / "no/file").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Attributes, CompressedSizeIsTheAllocatedPartOfTheLength) {
    TempFolder dir;
    Put(dir / "small", "abc");
    DWORD high = 9;
    EXPECT_EQ(GetCompressedFileSizeA((dir / "small").c_str(), &high), 3u);
    EXPECT_EQ(high, 0u);
    // A hole: 1 MiB long, one page written.
    const int fd = ::open((dir / "holey").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::pwrite(fd, "z", 1, 0), 1);
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ::fsync(fd);
    ::close(fd);
    const DWORD compressed = GetCompressedFileSizeA((dir / "holey").c_str(), &high);
    struct stat st;
    ::stat((dir / "holey").c_str(), &st);
    EXPECT_EQ(compressed, static_cast<DWORD>(st.st_blocks * 512));
    if (st.st_blocks * 512 >= (1 << 20)) GTEST_SKIP() << "this file system does not keep holes";
    EXPECT_LT(compressed, 1u << 20);
    EXPECT_EQ(GetCompressedFileSizeA((dir / "missing").c_str(), &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FindFiles, OneEntryOrAWildcardSearch) {
    TempFolder dir;
    Put(dir / "a.txt", "12345");
    Put(dir / "b.txt", "1");
    Put(dir / "c.dat", "");
    WIN32_FIND_DATAA found;
    HANDLE s = FindFirstFileA((dir / "a.txt").c_str(), &found);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "a.txt");
    EXPECT_EQ(found.nFileSizeLow, 5u);
    EXPECT_EQ(found.nFileSizeHigh, 0u);
    EXPECT_FALSE(FindNextFileA(s, &found));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(s));
    EXPECT_FALSE(FindClose(s));

    s = FindFirstFileA((dir / "*.txt").c_str(), &found);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    std::set<std::string> names{found.cFileName};
    while (FindNextFileA(s, &found)) names.insert(found.cFileName);
    FindClose(s);
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));

    s = FindFirstFileA(dir.path().c_str(), &found);  // the folder's own entry
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found.nFileSizeLow, 0u);
    FindClose(s);
    EXPECT_EQ(FindFirstFileA((dir / "missing").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir / "*.none").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A search handle is not a file handle.
    s = FindFirstFileA((dir / "a.txt").c_str(), &found);
    EXPECT_FALSE(CloseHandle(s));
    EXPECT_TRUE(FindClose(s));
}

}  // namespace
