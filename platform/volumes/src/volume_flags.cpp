// File-system types → Windows flags, names and drive types.
#include "volume_flags.h"

#include <fstream>
#include <set>

namespace platform::volumes::detail {
namespace {

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// Reads /sys/dev/block/M:m/removable, or the whole disk's for a partition.
bool Removable(uint32_t major, uint32_t minor) {
    const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream in(base + file);
        int v = 0;
        if (in >> v) return v == 1;
    }
    return false;
}

}  // namespace

DWORD FlagsOfType(const std::string& t) {
    constexpr DWORD kPosix = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                             FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_REPARSE_POINTS | FILE_SUPPORTS_HARD_LINKS;
    if (OneOf(t, {"ext2", "ext3", "ext4", "xfs", "jfs", "reiserfs", "f2fs", "zfs"}))
        return kPosix | FILE_PERSISTENT_ACLS | FILE_SUPPORTS_EXTENDED_ATTRIBUTES;
    if (t == "btrfs") return kPosix | FILE_PERSISTENT_ACLS | FILE_SUPPORTS_EXTENDED_ATTRIBUTES | FILE_FILE_COMPRESSION;
    if (OneOf(t, {"tmpfs", "overlay", "ramfs"})) return kPosix | FILE_SUPPORTS_EXTENDED_ATTRIBUTES;
    if (OneOf(t, {"ntfs", "ntfs3"}))
        return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS | FILE_FILE_COMPRESSION |
               FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_REPARSE_POINTS | FILE_SUPPORTS_HARD_LINKS;
    if (OneOf(t, {"vfat", "exfat"})) return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    if (t == "msdos") return 0;
    if (OneOf(t, {"iso9660", "udf"})) return FILE_UNICODE_ON_DISK;
    return FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
}

std::string WindowsFileSystemName(const std::string& t) {
    if (OneOf(t, {"ntfs", "ntfs3"})) return "NTFS";
    if (OneOf(t, {"vfat", "msdos"})) return "FAT";
    if (t == "exfat") return "exFAT";
    if (t == "iso9660") return "CDFS";
    if (t == "udf") return "UDF";
    return t;
}

uint32_t DriveTypeOf(const MountEntry& m) {
    const std::string& t = m.fsType;
    if (OneOf(t, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "fuse.sshfs", "ceph", "afs"})) return DRIVE_REMOTE;
    if (OneOf(t, {"tmpfs", "ramfs"}) || m.source.rfind("/dev/zram", 0) == 0) return DRIVE_RAMDISK;
    if (OneOf(t, {"iso9660", "udf"}) && m.source.rfind("/dev/sr", 0) == 0) return DRIVE_CDROM;
    if (m.major != 0 && Removable(m.major, m.minor)) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

}  // namespace platform::volumes::detail
