// The Windows file calls, realised on POSIX 64-bit I/O. Handles come from the
// shared table (platform/handles, Kind::File; searches are Kind::FileSearch);
// every call sets the calling thread's last error (GetLastError) the way
// Windows does. Names are UTF-8 (the ANSI code page here is 65001); the wide
// calls take zero-terminated UTF-16. Paths are POSIX paths.
//
// Share modes are enforced between handles of this process exactly as Windows
// does, and between cooperating processes through open-file-description
// locks; README.md says what that covers and what it cannot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::files {

using HANDLE = uint32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using WCHAR = char16_t;

constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;

// Share modes.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x800;
constexpr DWORD FILE_ATTRIBUTE_ENCRYPTED = 0x4000;

// Pointer moves.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Error codes this layer reports.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

constexpr DWORD MAX_PATH = 260;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// The record FindFirstFileA fills; 320 bytes, as on Windows.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// The calling thread's last error.
DWORD GetLastError();
void SetLastError(DWORD code);

// Opens or creates a file. securityAttributes and templateFile are ignored.
// INVALID_HANDLE_VALUE on failure. A directory is refused with
// ERROR_ACCESS_DENIED; CREATE_ALWAYS and OPEN_ALWAYS report
// ERROR_ALREADY_EXISTS with the handle when the file was there.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, const void* securityAttributes,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileW(const WCHAR* name, DWORD access, DWORD shareMode, const void* securityAttributes,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Closes a file handle (the kernel-object kinds this layer knows).
BOOL CloseHandle(HANDLE handle);

// Synchronous reads and writes at the file pointer; overlapped must be null.
// A read at or past the end succeeds with 0 bytes.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done, void* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done, void* overlapped);

// Moves the file pointer; positions past the end are allowed, before the start
// fail with ERROR_NEGATIVE_SEEK. With distanceHigh null the distance is a
// signed 32-bit value and a new position beyond 32 bits fails.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE handle, int64_t distance, int64_t* newPosition, DWORD method);

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh);
BOOL GetFileSizeEx(HANDLE handle, int64_t* size);

// The file ends at the file pointer (longer or shorter).
BOOL SetEndOfFile(HANDLE handle);

// Attributes from the mode, the name and the inode flags (compressed,
// encrypted, immutable as read-only).
DWORD GetFileAttributesA(const char* name);

// Bytes the file occupies: the allocated blocks, at most its length, so a
// sparse file reports less than its length.
DWORD GetCompressedFileSizeA(const char* name, DWORD* sizeHigh);

// Searches a folder for names matching the last component (* and ?), or
// finds the one named entry. The handle is closed with FindClose.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

// Handles of files open now (for leak checks).
size_t OpenFileCount();

// For the owner of a handle that makes many small calls on it: the open
// file's descriptor and access, held open for as long as the pin lives, so
// the calls need not look the handle up each time. Calls made on the
// descriptor set no last error: a caller goes back to the handle's calls for
// anything that did not simply work. fd is -1 for an unknown handle.
struct FilePin {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    std::shared_ptr<const void> keep;
};
FilePin PinFile(HANDLE handle);

}  // namespace platform::files
