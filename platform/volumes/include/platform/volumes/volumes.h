// Volumes as Windows reports them, from the mount table, statvfs and statfs.
// "C:" stands for the root file system "/"; every other volume is named by
// its mount point's POSIX path. Every call sets the calling thread's last
// error (platform/files) as Windows does; text comes back as UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

namespace platform::volumes {

using files::BOOL;
using files::DWORD;

// File-system flags.
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x1;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x2;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x4;
constexpr DWORD FILE_PERSISTENT_ACLS = 0x8;
constexpr DWORD FILE_FILE_COMPRESSION = 0x10;
constexpr DWORD FILE_SUPPORTS_SPARSE_FILES = 0x40;
constexpr DWORD FILE_SUPPORTS_REPARSE_POINTS = 0x80;
constexpr DWORD FILE_VOLUME_IS_COMPRESSED = 0x8000;
constexpr DWORD FILE_SUPPORTS_ENCRYPTION = 0x20000;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x80000;
constexpr DWORD FILE_SUPPORTS_HARD_LINKS = 0x400000;
constexpr DWORD FILE_SUPPORTS_EXTENDED_ATTRIBUTES = 0x800000;

// Drive types.
constexpr uint32_t DRIVE_UNKNOWN = 0;
constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_REMOVABLE = 2;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_REMOTE = 4;
constexpr uint32_t DRIVE_CDROM = 5;
constexpr uint32_t DRIVE_RAMDISK = 6;

constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_ROOT = 144;
constexpr DWORD ERROR_MORE_DATA = 234;

// The volume whose root is `root` ("C:\", "C:/", or a mount point, with or
// without its trailing slash). Any output may be null. The name is the
// file system's label where one is known ("" otherwise); the serial is the
// first word of the file system id (`stat -f`'s %i); the maximum component
// length is the file system's name limit. Fails with ERROR_PATH_NOT_FOUND
// for a missing path, ERROR_DIR_NOT_ROOT for a folder that is not a mount
// point, ERROR_INVALID_NAME for "C:" without its slash and other letters,
// ERROR_MORE_DATA when a buffer is too small.
BOOL GetVolumeInformationA(const char* root, char* nameBuffer, DWORD nameSize, DWORD* serial,
                           DWORD* maxComponentLength, DWORD* flags, char* fsNameBuffer, DWORD fsNameSize);

// Bytes of the volume holding `path` (any existing path): what the caller
// may use, the total, and the total free (root-reserved blocks included).
BOOL GetDiskFreeSpaceExA(const char* path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree);

// The mount point of the volume holding the existing `path`, with its
// trailing slash; ERROR_FILE_NOT_FOUND for a missing path, ERROR_MORE_DATA
// when the buffer is too small.
BOOL GetVolumePathNameA(const char* path, char* buffer, DWORD size);

// The kind of volume whose root is `root`; DRIVE_NO_ROOT_DIR when it is none.
uint32_t GetDriveTypeA(const char* root);

// One line of /proc/self/mountinfo.
struct MountEntry {
    uint32_t major = 0, minor = 0;
    std::string root;         // the mounted folder of the source file system
    std::string mountPoint;   // escapes (\040 ...) undone
    std::string options;      // per-mount options
    std::string fsType;
    std::string source;
    std::string superOptions;
};

// The table's lines in order; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount whose mount point is exactly `folder` (an absolute, resolved
// path): the last such line, since a later mount covers an earlier one.
std::optional<MountEntry> MountAt(const std::vector<MountEntry>& table, const std::string& folder);

// The POSIX folder a Windows-style volume root names: "C:\" and "C:/" are
// "/"; nullopt for other drive letters and for "C:" without its slash.
std::optional<std::string> RootFolder(std::string_view root);

}  // namespace platform::volumes
